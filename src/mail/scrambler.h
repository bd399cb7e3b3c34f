#pragma once
// The substitution that mail passwords pass through where they travel as account text
// (the "EMail" stream sent to peers, and account files of older copies): each character
// of the 92-character alphabet is replaced by its partner, one for one; anything outside
// the alphabet is dropped. It has no key: it hides nothing from anyone who has the
// tables, so nothing secret is kept in this form on disk (see docs/mail-passwords.md).

#include <QString>
#include <QStringList>

namespace quillet {

// The two tables as AppState holds them (ALPHA_ARR, ALPHCNV_ARR): 93 one-character entries each, entry 0 empty.
// Entry i of the plain table and entry i of the substituted table form a pair.
QStringList plainPasswordAlphabet();
QStringList substitutedPasswordAlphabet();

// Replaces every character found in `from` (entries 1 to 92, first match) by the entry at
// the same place in `to`; characters not found are dropped.
QString substitutePassword(const QString &text, const QStringList &from, const QStringList &to);

} // namespace quillet
