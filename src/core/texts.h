#pragma once
// Small text helpers shared by the subsystems.

#include <QString>

namespace quillet {

// The longest start of `text` that is at most `maxLength` UTF-16 units long and ends on a
// character boundary: a surrogate pair, or a character with its combining marks or an
// emoji sequence, is never split. The whole text when it is short enough.
QString leftOnCharacterBoundary(const QString &text, int maxLength);

} // namespace quillet
