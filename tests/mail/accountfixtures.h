#pragma once
// Mail accounts for tests: a secret store that stands in for the desktop's, and the
// record of an account whose servers and user names follow from its name.

#include "secretstore.h"

#include <QVariantMap>

namespace mailtest {

// Stands in for the desktop secret store: same interface, kept in memory.
class DesktopStoreStandIn : public quillet::MemorySecretStore {
public:
    bool persistent() const override { return true; }
};

inline QVariantMap account(const QString &name, const QString &email, int popPort = 110,
                           int smtpPort = 25, const QString &type = QStringLiteral("Simple Login"))
{
    return {{QStringLiteral("AccountName"), name},
            {QStringLiteral("POPServer"), QStringLiteral("pop.") + name + QStringLiteral(".test")},
            {QStringLiteral("POPPort"), popPort},
            {QStringLiteral("POPAccount"), QStringLiteral("pu-") + name},
            {QStringLiteral("EMailAddress"), email},
            {QStringLiteral("SMTPServer"), QStringLiteral("smtp.") + name + QStringLiteral(".test")},
            {QStringLiteral("SMTPPort"), smtpPort},
            {QStringLiteral("SMTPType"), type},
            {QStringLiteral("SMTPAccount"), QStringLiteral("su-") + name}};
}

// A port as the port columns hold it (16 bits, signed).
inline int port16(int port) { return int(qint16(quint16(port))); }

} // namespace mailtest
