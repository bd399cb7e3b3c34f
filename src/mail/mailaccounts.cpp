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
    const struct {
        int column;
        const QString &current;
        PasswordKind kind;
    } steps[] = {{acPOPPassword, state.POP_PASSWORD, PasswordKind::Pop},
                 {acSMTPPassword, state.SMTP_PASSWORD, PasswordKind::Smtp}};
    for (const auto &step : steps) {
        const QString column = ds.text(step.column);
        QString plain;
        if (!column.isEmpty())
            // A password the record brought with it (from a peer) stays its own.
            plain = unconvertPassword(state, column);
        else if (!step.current.trimmed().isEmpty())
            // The current account's password, as held (not trimmed).
            plain = step.current;
        if (!plain.isEmpty())
            passwordStore().write(passwordKey(name, step.kind), plain);
        if (!ds.isNull(step.column))
            ds.setValue(step.column, QVariant());
    }
}

void loadAccount(ClientDataSet &t, AppState &state, const QString &accountName,
                 const AccountPasswordLookup &password)
{
    state.SMTP_AUTHTYPE = 1;
    if (!t.locate(QStringLiteral("AccountName"), {accountName}))
        return;
    state.POP_SERVER = t.text(acPOPServer);
    state.POP_PORT = t.isNull(acPOPPort) ? 0 : t.value(acPOPPort).toInt();
    state.POP_USER = t.text(acPOPAccount);
    const QString name = t.text(acAccountName);
    const QString pop = password(name, false, t.text(acPOPPassword));
    if (!pop.isEmpty())
        state.POP_PASSWORD = pop;
    state.SMTP_SERVER = t.text(acSMTPServer);
    state.SMTP_PORT = t.isNull(acSMTPPort) ? 0 : t.value(acSMTPPort).toInt();
    state.SMTP_USER = t.text(acSMTPAccount);
    const QString smtp = password(name, true, t.text(acSMTPPassword));
    if (!smtp.isEmpty())
        state.SMTP_PASSWORD = smtp;
    const QString type = t.text(acSMTPType);
    if (type == QLatin1String("None"))
        state.SMTP_AUTHTYPE = 0;
    else if (type == QLatin1String("Simple Login"))
        state.SMTP_AUTHTYPE = 1;
    state.FROM_EMAIL = t.text(acEMailAddress);
}

} // namespace quillet
