#pragma once
// What the parts of the share page's Google areas have in common: the captions of the
// connect buttons, where the lists keep their IDs, the ticked rows of the share lists and
// the check of the Google settings before a sign-in.

#include "googleauth.h"
#include "googleservice.h"
#include "secondcursor.h"

#include <QString>
#include <QVariantList>
#include <functional>

class QTreeWidget;
class QWidget;

namespace quillet::google::parts {

inline const QString Connect = QStringLiteral("Connect Google");
inline const QString Disconnect = QStringLiteral("DisConnect Google");
constexpr int IdRole = Qt::UserRole; // the share lists' record ID, the Google lists' own IDs

// Sets a flag for the life of the scope.
struct FlagOn {
    bool &flag;
    explicit FlagOn(bool &f) : flag(f) { flag = true; }
    ~FlagOn() { flag = false; }
    FlagOn(const FlagOn &) = delete;
    FlagOn &operator=(const FlagOn &) = delete;
};

// The record with this ID as a map, from a second cursor; empty when there is none.
QVariantMap recordOf(SecondCursor &cursor, const QVariant &id);

// The IDs of the ticked top-level items of a share list, in order.
QVariantList tickedIds(const QTreeWidget *tree);

// The settings are read from Quillet.ini at every connect. Without a client the button
// says what is missing (tooltip and message), and false is returned.
bool settingsReady(const AppSettings &settings, QWidget *window, QWidget *button);

// The service takes the settings as they are now, and the browser of its sign-in.
void applySettings(const AppSettings &settings, GoogleService &service, const GoogleAuth::Browser &browser);

// Asks Google whether it takes the service's current access token, then runs `then`
// once with the answer (while `context` lives).
void testTokensThen(QObject *context, GoogleService &service, std::function<void(bool)> then);

} // namespace quillet::google::parts
