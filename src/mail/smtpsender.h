#pragma once
// Sends one message over SMTP with libcurl: implicit TLS when asked, otherwise a plain
// connection that is upgraded with STARTTLS when the server offers it. Certificates are
// verified against the system store plus an optional extra CA file. Failures throw
// MailError with curl's text; the password never appears in one.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillet {

class SmtpSender {
public:
    // Whether to log in (AUTH). Kept between sends, like a client component's setting.
    bool authenticate = true;
    QString userName;
    QString password;
    QString host;
    quint16 port = 25;
    // TLS from the first byte (the caller sets it for port 465); otherwise STARTTLS when
    // the server offers it.
    bool implicitTls = false;
    QString caFile;
    int timeoutMs = 30000;

    // Sends raw (a whole MIME message) from `from` to every address of `recipients`.
    void send(const QString &from, const QStringList &recipients, const QByteArray &raw) const;
};

} // namespace quillet
