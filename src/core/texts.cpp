/*
 * Cuts a string to a length without splitting a grapheme.
 */
#include "texts.h"

#include <QTextBoundaryFinder>

namespace quillet {

QString leftOnCharacterBoundary(const QString &text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    if (maxLength <= 0)
        return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(maxLength);
    // Inside a grapheme, step back to its start: with a surrogate pair at units 1 and 2 and
    // maxLength 2, end becomes 1.
    qsizetype end = graphemes.isAtBoundary() ? maxLength : graphemes.toPreviousBoundary();
    if (end < 0)
        end = 0;
    return text.left(end);
}

} // namespace quillet
