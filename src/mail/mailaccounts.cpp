/*
 * Moves mail-account data between the accounts table, the program state and the secret store. The
 * port helpers map the 16-bit port columns to 0..65535 and parse typed ports. convertPassword and
 * unconvertPassword scramble passwords one character at a time for account text.
 * storeAccountPasswords decides what the store keeps for a posted record, and
 * movePasswordsOutOfFile drives records through such posts. loadAccount copies the located record
 * into the state and takes its passwords through a lookup the caller supplies.
 */
#include "mailaccounts.h"

#include "clientdataset.h"
#include "passwordstore.h"
#include "scrambler.h"

#include <algorithm>
#include <cctype>

namespace quillet {

namespace {
PasswordKind kindOf(bool smtp) { return smtp ? PasswordKind::Smtp : PasswordKind::Pop; }
} // namespace

// Reads the stored 16 bits as unsigned: a column holding -25536 gives 40000, and 995 stays 995.
// portColumnValue below is the reverse, so 40000 is written as -25536.
int portOfColumn(const QVariant &value) { return int(quint16(qint16(value.toInt()))); }

QVariant portColumnValue(int port) { return int(qint16(quint16(port))); }

std::optional<int> portFromText(const QString &text)
{
    bool ok = false;
    // Decimal only, after trimming: " 995 " gives 995, while "70000", "-1", "" or "99x" give
    // nothing.
    const int port = text.trimmed().toInt(&ok, 10);
    if (!ok || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

QString convertPassword(const AppState &state, const QString &text)
{
    QString result;
    for (const QChar ch : text) {
        const QString partner = substitutePassword(QString(ch), state.ALPHA_ARR, state.ALPHCNV_ARR);
        if (!partner.isEmpty())
            result += partner;
        else // outside the alphabet: kept whole as an escape
            result += QLatin1Char('\\') + QStringLiteral("%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    return result;
}

QString unconvertPassword(const AppState &state, const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape needs the backslash and four more characters. A backslash too near the end is
        // treated as an ordinary character.
        if (text.at(i) == QLatin1Char('\\') && i + 4 < text.size()) {
            const QStringView digits = QStringView(text).mid(i + 1, 4);
            // Only ASCII code units reach std::isxdigit, which must not get values outside the
            // unsigned char range. Any non-hex digit makes the backslash ordinary.
            const bool ok = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); });
            if (ok) {
                const uint code = digits.toUInt(nullptr, 16);
                // The four digits give one UTF-16 code unit, and the loop then skips past them.
                result += QChar(char16_t(code));
                i += 4;
                continue;
            }
        }
        result += substitutePassword(QString(text.at(i)), state.ALPHCNV_ARR, state.ALPHA_ARR);
    }
    return result;
}

QString accountPassword(const AppState &state, const QString &accountName, bool smtp,
                        const QString &column)
{
    // The secret store wins. The column is read only when nothing is stored for this account name
    // and kind.
    const QString stored = passwordStore().read(passwordKey(state.settings, accountName, kindOf(smtp)));
    if (!stored.isEmpty())
        return stored;
    return unconvertPassword(state, column);
}

QString scrambledAccountPassword(const AppState &state, const QString &accountName, bool smtp)
{
    // Only the secret store is read, never the column. An empty stored password scrambles to an
    // empty string.
    return convertPassword(state, passwordStore().read(passwordKey(state.settings, accountName, kindOf(smtp))));
}

void storeAccountPasswords(ClientDataSet &ds, const AppState &state)
{
    const QString name = ds.text(acAccountName);
    // A record in insert state has never been posted, so nothing stored under its name can be its
    // own.
    const bool inserting = ds.state() == DataSetState::Insert;
    const struct {
        int column;
        int server;
        PasswordKind kind;
    } steps[] = {{acPOPPassword, acPOPServer, PasswordKind::Pop},
                 {acSMTPPassword, acSMTPServer, PasswordKind::Smtp}};
    for (const auto &step : steps) {
        const QString key = passwordKey(state.settings, name, step.kind);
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
            // Both server names are trimmed and compared without case, so "Pop.Host " against
            // "pop.host" keeps the password.
            if (before.compare(now, Qt::CaseInsensitive) != 0)
                passwordStore().remove(key);
        }
        // The column is always null after this step, so the next file write holds no password. A
        // column that is already null is left untouched.
        if (!ds.isNull(step.column))
            ds.setValue(step.column, QVariant());
    }
}

void movePasswordsOutOfFile(ClientDataSet &t)
{
    // Skipped during a pending edit or insert, because the edit and post here would also post the
    // user's pending changes.
    if (!t.active() || t.state() != DataSetState::Browse)
        return;
    const int current = t.recNo();
    bool moved = false;
    for (int row = 0; row < t.recordCount(); ++row) {
        if (t.valueAt(row, acPOPPassword).toString().isEmpty()
            && t.valueAt(row, acSMTPPassword).toString().isEmpty())
            continue;
        t.moveTo(row);
        // An edit followed at once by a post runs the before-post step, which moves the columns
        // into the secret store and empties them.
        t.edit();
        try {
            t.post();
        } catch (...) {
            t.cancel(); // the file keeps the password; the account still logs in
            throw;
        }
        moved = true;
    }
    // The row is restored only when a row was posted. A recNo below zero means there was no
    // current row to return to.
    if (moved && current >= 0)
        t.moveTo(current);
}

bool loadAccount(ClientDataSet &t, AppState &state, const QString &accountName,
                 const AccountPasswordLookup &password)
{
    state.SMTP_AUTHTYPE = 1;
    // Exact match on AccountName. When it fails, every other state field keeps the previous
    // account's values.
    if (!t.locate(QStringLiteral("AccountName"), {accountName}))
        return false;
    state.POP_SERVER = t.text(acPOPServer);
    state.POP_PORT = t.isNull(acPOPPort) ? 0 : portOfColumn(t.value(acPOPPort));
    state.POP_USER = t.text(acPOPAccount);
    const QString name = t.text(acAccountName);
    // An account without a stored password has none: the user is asked when it is used.
    state.POP_PASSWORD = password(name, false, t.text(acPOPPassword));
    state.SMTP_SERVER = t.text(acSMTPServer);
    state.SMTP_PORT = t.isNull(acSMTPPort) ? 0 : portOfColumn(t.value(acSMTPPort));
    state.SMTP_USER = t.text(acSMTPAccount);
    state.SMTP_PASSWORD = password(name, true, t.text(acSMTPPassword));
    const QString type = t.text(acSMTPType);
    // Any other type text leaves the 1 set at the start.
    if (type == QLatin1String("None"))
        state.SMTP_AUTHTYPE = 0;
    else if (type == QLatin1String("Simple Login"))
        state.SMTP_AUTHTYPE = 1;
    state.FROM_EMAIL = t.text(acEMailAddress);
    return true;
}

} // namespace quillet
