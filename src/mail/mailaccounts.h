#pragma once
// The current mail account and where account passwords are kept, without any window:
// making an account of the accounts table current, the scrambled form of passwords that
// travels as account text, and moving passwords between a posted record and the secret
// store.
//
// The plain passwords live in the secret store under the account's name. The password
// columns of EMailCfg.cds are always left empty by a post; text found in them can only be
// the scrambled form an account received from a peer brought with it (or a file written
// by an older copy), which is moved into the secret store at the record's next post.

#include "appstate.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace quillet {

class ClientDataSet;
class MailPasswords;

// Column positions in EMailCfg.cds.
enum AccountColumn {
    acAccountName = 0,
    acPOPServer = 1,
    acPOPPort = 2,
    acPOPAccount = 3,
    acPOPPassword = 4,
    acEMailAddress = 5,
    acSMTPServer = 6,
    acSMTPPort = 7,
    acSMTPType = 8,
    acSMTPAccount = 9,
    acSMTPPassword = 10,
};

// Ports are 0 to 65535. The port columns hold 16 bits: a port above 32767 is kept as its
// 16-bit pattern and read back unsigned.
int portOfColumn(const QVariant &value);
QVariant portColumnValue(int port);
// A port typed or received as text: a whole decimal number from 0 to 65535, blanks
// around it allowed; nothing otherwise.
std::optional<int> portFromText(const QString &text);

// Scrambled form of a password (and back), through the state's two alphabets. A
// character outside the alphabet (a blank, an accented letter, a backslash) is written as
// a backslash and its four-digit hexadecimal UTF-16 code, so every password comes back
// whole; a password made only of alphabet characters has the form older copies read.
QString convertPassword(const AppState &state, const QString &text);
QString unconvertPassword(const AppState &state, const QString &text);

// An account's plain password (smtp: false POP3, true SMTP): from the program's password
// store, or unscrambled from a password column that still holds one; empty when none. Throws
// std::runtime_error when the secret store refuses.
QString accountPassword(MailPasswords &passwords, const AppState &state, const QString &accountName,
                        bool smtp, const QString &column);
// The scrambled form peers expect in an account's password line.
QString scrambledAccountPassword(MailPasswords &passwords, const AppState &state, const QString &accountName,
                                 bool smtp);

// The accounts before-post step. A record's stored passwords are only ever its own: a
// password the record brought with it (a received account) goes to the program's password
// store under its name; a new record without one has none stored; an existing record whose
// POP or SMTP server changed loses the password stored for the old server. Nothing is
// taken from the current account. The password columns of the record are emptied.
void storeAccountPasswords(ClientDataSet &ds, const AppState &state, MailPasswords &passwords);

// Passwords an accounts file of an older copy holds (scrambled, in the password columns)
// go to the secret store now, so the file's next write no longer holds them: each such
// record is posted through the before-post step above. Only in browse state (a pending
// edit is never posted by this); the current record stays current.
void movePasswordsOutOfFile(ClientDataSet &accounts);

// Makes the account named exactly `accountName` current: its servers, ports, user names,
// authentication choice and sender address go into the state. SMTP_AUTHTYPE becomes 1
// first, so an unknown name changes only that. An account without a saved password has
// an empty one (the user is asked for it when it is needed). `password` gives an account's plain password as
// accountPassword() does. True when the account was found.
using AccountPasswordLookup =
    std::function<QString(const QString &accountName, bool smtp, const QString &column)>;
bool loadAccount(ClientDataSet &accounts, AppState &state, const QString &accountName,
                 const AccountPasswordLookup &password);

} // namespace quillet
