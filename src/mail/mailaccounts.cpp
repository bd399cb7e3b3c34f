#include "mailaccounts.h"

#include "clientdataset.h"
#include "passwordstore.h"
#include "scrambler.h"

namespace quillet {

namespace {
PasswordKind kindOf(bool smtp) { return smtp ? PasswordKind::Smtp : PasswordKind::Pop; }
} // namespace

QString convertPassword(const AppState &state, const QString &text)
{
    return substitutePassword(text, state.ALPHA_ARR, state.ALPHCNV_ARR);
}

QString unconvertPassword(const AppState &state, const QString &text)
{
    return substitutePassword(text, state.ALPHCNV_ARR, state.ALPHA_ARR);
}

QString accountPassword(const AppState &state, const QString &accountName, bool smtp,
                        const QString &column)
{
    const QString stored = passwordStore().read(passwordKey(accountName, kindOf(smtp)));
    if (!stored.isEmpty())
        return stored;
    return unconvertPassword(state, column);
}

QString scrambledAccountPassword(const AppState &state, const QString &accountName, bool smtp)
{
    return convertPassword(state, passwordStore().read(passwordKey(accountName, kindOf(smtp))));
}

void storeAccountPasswords(ClientDataSet &ds, const AppState &state)
{
    const QString name = ds.text(acAccountName);
    const bool inserting = ds.state() == DataSetState::Insert;
    const struct {
        int column;
        int server;
        PasswordKind kind;
    } steps[] = {{acPOPPassword, acPOPServer, PasswordKind::Pop},
                 {acSMTPPassword, acSMTPServer, PasswordKind::Smtp}};
    for (const auto &step : steps) {
        const QString key = passwordKey(name, step.kind);
        const QString column = ds.text(step.column);
        if (!column.isEmpty()) {
            // A password the record brought with it (from a peer) is its own.
            passwordStore().write(key, unconvertPassword(state, column));
        } else if (inserting) {
            // A new record has no password yet; whatever an earlier account of that name
            // left behind is not its own.
            passwordStore().remove(key);
        } else {
            // A stored password belongs to the server it was given for: when the record
            // now names another server, it is dropped.
            const QString before = ds.postedValue(step.server).toString().trimmed();
            const QString now = ds.text(step.server).trimmed();
            if (before.compare(now, Qt::CaseInsensitive) != 0)
                passwordStore().remove(key);
        }
        if (!ds.isNull(step.column))
            ds.setValue(step.column, QVariant());
    }
}

bool loadAccount(ClientDataSet &t, AppState &state, const QString &accountName,
                 const AccountPasswordLookup &password)
{
    state.SMTP_AUTHTYPE = 1;
    if (!t.locate(QStringLiteral("AccountName"), {accountName}))
        return false;
    state.POP_SERVER = t.text(acPOPServer);
    state.POP_PORT = t.isNull(acPOPPort) ? 0 : t.value(acPOPPort).toInt();
    state.POP_USER = t.text(acPOPAccount);
    const QString name = t.text(acAccountName);
    // An account without a stored password has none: the user is asked when it is used.
    state.POP_PASSWORD = password(name, false, t.text(acPOPPassword));
    state.SMTP_SERVER = t.text(acSMTPServer);
    state.SMTP_PORT = t.isNull(acSMTPPort) ? 0 : t.value(acSMTPPort).toInt();
    state.SMTP_USER = t.text(acSMTPAccount);
    state.SMTP_PASSWORD = password(name, true, t.text(acSMTPPassword));
    const QString type = t.text(acSMTPType);
    if (type == QLatin1String("None"))
        state.SMTP_AUTHTYPE = 0;
    else if (type == QLatin1String("Simple Login"))
        state.SMTP_AUTHTYPE = 1;
    state.FROM_EMAIL = t.text(acEMailAddress);
    return true;
}

} // namespace quillet
