/*
 * Implements PrintPage over a PageSink and the two helpers that read contacts and split text.
 * begin must run before any other call, since it fixes the units-per-inch factor and the printable
 * rectangle in inches. Every later measuring, fitting and drawing call converts through that
 * factor and keeps within that rectangle. fitted and fitText shorten text through the sink's
 * eliding, and wrap breaks lines by their measured width.
 */
#include "printpage.h"

#include "clientdataset.h"
#include "texts.h"

#include <QRegularExpression>

#include <cmath>

namespace quillet {

namespace {
// A sheet up to this much smaller than the page model (A4 is 0.03 in narrower) still takes
// the model at its true size: what would stand in the missing strip is kept inside the
// printable area anyway.
constexpr double kModelSlack = 0.10;
} // namespace

PrintPage::PrintPage(PageSink &sink, int fontFactor) : m_sink(sink), m_fontFactor(fontFactor) {}

void PrintPage::begin(const QString &title)
{
    m_sink.beginDoc(title);
    const QSize size = m_sink.pageSize();
    const double perInch = m_sink.unitsPerInch();
    double factor = perInch;
    // Example: at 100 units per inch, a page 800 units wide is under 820, so the factor becomes
    // the smaller of 800 / 8.30 ≈ 96.4 and height / 10.80, the same across and down.
    if (size.width() < (PageX - kModelSlack) * perInch || size.height() < (PageY - kModelSlack) * perInch)
        factor = qMin(size.width() / PageX, size.height() / PageY);
    WkXRes = factor;
    WkYRes = factor;
    const QRect area = m_sink.printableArea();
    // The device's printable area, converted to inches, is cut to the model page, so nothing is
    // placed beyond 8.30 x 10.80 even on larger paper.
    m_printable = QRectF(area.left() / factor, area.top() / factor, area.width() / factor,
                         area.height() / factor) &
                  QRectF(0, 0, PageX, PageY);
}

void PrintPage::setFontSize(int points)
{
    m_fontSize = points * m_fontFactor;
    m_sink.setFontSize(m_fontSize);
}

int PrintPage::unitsX(double inches) const
{
    return qRound(inches * WkXRes);
}

int PrintPage::unitsY(double inches) const
{
    return qRound(inches * WkYRes);
}

void PrintPage::PrintText(int x, int y, const QString &text)
{
    const QSize size = m_sink.textSize(text);
    // The size is measured and kept even for empty text; fitText reads the width right after
    // drawing.
    WkTxtWidth = size.width();
    WkTxtHeight = size.height();
    if (!text.isEmpty())
        m_sink.drawText(QPoint(x, y), text);
}

double PrintPage::textWidth(const QString &text) const
{
    return m_sink.textSize(text).width() / WkXRes;
}

double PrintPage::lineHeight() const
{
    return m_sink.textSize(QStringLiteral("Ag")).height() / WkYRes;
}

QString PrintPage::fitted(double x, const QString &text, double right) const
{
    x = qMax(x, m_printable.left());
    right = qMin(right, m_printable.right());
    // Whole units only, so that rounding the position cannot push the end past right.
    return m_sink.elidedText(text, int((right - x) * WkXRes) - 1);
}

QString PrintPage::elided(const QString &text, double width) const
{
    return m_sink.elidedText(text, int(width * WkXRes) - 1);
}

double PrintPage::fitText(double x, double y, const QString &text, double right)
{
    x = qMax(x, m_printable.left());
    const double height = lineHeight();
    y = qMax(y, m_printable.top());
    // A line that would pass the bottom edge is moved up to end on it rather than be cut off.
    if (y + height > m_printable.bottom())
        y = m_printable.bottom() - height;
    const QString shown = fitted(x, text, right);
    // Nothing fits: x is returned, so the caller's next position does not advance.
    if (shown.isEmpty())
        return x;
    PrintText(unitsX(x), unitsY(y), shown);
    return x + WkTxtWidth / WkXRes;
}

QStringList PrintPage::wrap(const QString &line, double width) const
{
    const auto fits = [&](const QString &t) { return textWidth(t) <= width; };
    // A line that fits is returned as it is, blanks included.
    if (fits(line))
        return {line};
    QStringList out;
    QString current;
    for (const QString &word : line.split(QLatin1Char(' '))) {
        const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (fits(candidate)) {
            current = candidate;
            continue;
        }
        if (!current.isEmpty())
            out << current;
        current = word;
        // A word wider than the line is broken where it must, never inside a character.
        while (!fits(current)) {
            int n = int(current.size()) - 1;
            while (n > 1 && !fits(leftOnCharacterBoundary(current, n)))
                --n;
            const QString piece = leftOnCharacterBoundary(current, qMax(1, n));
            // At least one character is taken each pass, so the loop ends even when one character
            // is wider than width.
            const int taken = qMax(1, int(piece.size()));
            out << current.left(taken);
            current = current.mid(taken);
        }
    }
    // An input whose last piece is empty still gives one piece, so the result is never empty.
    if (!current.isEmpty() || out.isEmpty())
        out << current;
    return out;
}

void PrintPage::rule(double x, double y, double right)
{
    x = qMax(x, m_printable.left());
    right = qMin(right, m_printable.right());
    // Nothing is drawn when the clamped span is empty or reversed.
    if (right > x)
        m_sink.drawLine(QPoint(unitsX(x), unitsY(y)), QPoint(unitsX(right), unitsY(y)));
}

// ---- contacts -------------------------------------------------------------------------------

ContactFields ContactFields::fromRecord(const ClientDataSet &contacts)
{
    ContactFields c;
    // Columns are read by position; columns 0 and 3 are not read.
    c.lastName = contacts.value(1);
    c.firstName = contacts.value(2);
    c.salutation = contacts.value(4);
    c.address = contacts.value(5);
    c.address2 = contacts.value(6);
    c.city = contacts.value(7);
    c.state = contacts.value(8);
    c.zip = contacts.value(9);
    return c;
}

QStringList bodyLines(const QString &body)
{
    if (body.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = body.split(breaks);
    // "a\nb\n" splits to "a", "b", "" and drops the last; a lone "\n" gives one empty line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace quillet
