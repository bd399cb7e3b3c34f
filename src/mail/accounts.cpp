// Making a mail account current.

#include "mailvars.h"
#include "pemmo1.h"

QString POP_SERVER;
qint32 POP_PORT = 0;
QString POP_USER;
QString POP_PASSWORD;
QString SMTP_SERVER;
qint32 SMTP_PORT = 0;
QString SMTP_USER;
QString SMTP_PASSWORD;
qint32 SMTP_AUTHTYPE = 0;

void TPemmo1::GetConfigRecord(const QString &accountName)
{
    SKIP_FLG = true;
    SMTP_AUTHTYPE = 1;
    quillet::ClientDataSet *t = ClientDataSet4;
    if (t->locate(QStringLiteral("AccountName"), {accountName})) {
        POP_SERVER = t->text(1);
        POP_PORT = t->isNull(2) ? 0 : t->value(2).toInt();
        POP_USER = t->text(3);
        SMTP_SERVER = t->text(6);
        SMTP_PORT = t->isNull(7) ? 0 : t->value(7).toInt();
        SMTP_USER = t->text(9);
        const QString type = t->text(8);
        if (type == QLatin1String("None"))
            SMTP_AUTHTYPE = 0;
        else if (type == QLatin1String("Simple Login"))
            SMTP_AUTHTYPE = 1;
        FROM_EMAIL = t->text(5);
        // The stored passwords are unscrambled into POP_PASSWORD / SMTP_PASSWORD once the
        // password scrambler is in; until then they stay as they were.
    }
    SKIP_FLG = false;
}

// Builds the password substitution tables; filled in with the scrambler.
void TPemmo1::InitArr() {}

// Receiving mail comes with the POP3 client.
void TPemmo1::StartReceive() {}
