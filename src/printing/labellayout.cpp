#include "labellayout.h"

#include <algorithm>
#include <cmath>

namespace quillet {

using contactfield::isSet;
using contactfield::trimmed;

namespace {

// The parts that are set, trimmed, joined with sep.
QString joinSet(const QList<QString> &parts, const QString &sep)
{
    QStringList set;
    for (const QString &part : parts)
        if (!part.isEmpty())
            set << part;
    return set.join(sep);
}

QString labelName(const ContactFields &c)
{
    // Without a last name the label shows the salutation only.
    if (!isSet(c.lastName) || trimmed(c.lastName).isEmpty())
        return trimmed(c.salutation);
    return joinSet({trimmed(c.salutation), trimmed(c.firstName), trimmed(c.lastName)}, QStringLiteral(" "));
}

QString stateZip(const ContactFields &c)
{
    return joinSet({trimmed(c.state), trimmed(c.zip)}, QStringLiteral(" "));
}

const QString kPlaceSep = QStringLiteral(", ");

} // namespace

QStringList labelLines(const ContactFields &c)
{
    return {labelName(c), trimmed(c.address),
            joinSet({trimmed(c.address2), trimmed(c.city), stateZip(c)}, kPlaceSep)};
}

QStringList labelLinesToFit(const PrintPage &page, const ContactFields &c, double width, int maxLines)
{
    QStringList lines = labelLines(c);
    const auto fits = [&](const QString &t) { return page.textWidth(t) <= width; };
    if (fits(lines.at(2)))
        return lines;
    const QString address2 = trimmed(c.address2);
    const QString city = trimmed(c.city);
    const QString tail = stateZip(c);
    // The part cut short to the room that rest leaves it on the line; empty when not even
    // a few letters of it would show.
    const auto shortened = [&](const QString &part, const QString &rest) {
        const double room = width - page.textWidth(rest.isEmpty() ? rest : kPlaceSep + rest);
        const QString cut = page.elided(part, room);
        return cut.size() >= qMin(part.size(), qsizetype(4)) ? cut : QString();
    };
    // City (shortened as needed), state and postal code; when not even state and postal
    // code fit together, the postal code alone.
    const auto cityLine = [&] {
        const QString line = joinSet({shortened(city, tail), tail}, kPlaceSep);
        if (fits(line))
            return line;
        return fits(tail) || !fits(trimmed(c.zip)) ? tail : trimmed(c.zip);
    };
    // The second address line on a line of its own when the label has room for it.
    if (!address2.isEmpty() && maxLines >= 4) {
        lines[2] = address2;
        lines << cityLine();
        return lines;
    }
    // Otherwise the second address line is shortened first, then the city.
    if (!address2.isEmpty()) {
        const QString rest = joinSet({city, tail}, kPlaceSep);
        const QString place = joinSet({shortened(address2, rest), rest}, kPlaceSep);
        if (place != rest && fits(place)) {
            lines[2] = place;
            return lines;
        }
    }
    lines[2] = cityLine();
    return lines;
}

QPointF labelOrigin(const LabelSettings &s, int c, int r)
{
    const double w = PrintPage::PageX / qMax(1, s.columns);
    const double h = PrintPage::PageY / qMax(1, s.rows);
    return QPointF((s.labelLeft + s.lineLeft) / 25.4 + (c - 1) * w + c * s.columnSpace / 25.4,
                   (s.labelTop + s.lineTop) / 25.4 + (r - 1) * h + r * s.rowSpace / 25.4);
}

QRectF labelRect(const LabelSettings &s, int c, int r)
{
    const QPointF origin = labelOrigin(s, c, r);
    return QRectF(origin.x() - s.lineLeft / 25.4, origin.y() - s.lineTop / 25.4,
                  PrintPage::PageX / qMax(1, s.columns), PrintPage::PageY / qMax(1, s.rows));
}

namespace {

// Where the text of the label in column c and row r may go, inches: from its first line to
// the label's right and bottom edge, within the printable area (empty when none).
QRectF labelTextArea(const LabelSettings &s, int c, int r, const QRectF &printable)
{
    const QRectF label = labelRect(s, c, r);
    const QRectF text(labelOrigin(s, c, r), label.bottomRight());
    return text.isValid() ? (text & printable) : QRectF();
}

// Before any measurement on a device: a line of the font takes about 1.25 em, and a few
// letters about 2 em (an em is the font size, 1/72 in a point).
double estimatedLineHeight(int fontSize) { return 1.25 * fontSize / 72.0; }
double readableWidth(int fontSize) { return 2.0 * fontSize / 72.0; }

} // namespace

QString labelGridProblem(const LabelSettings &settings, const QRectF &printable)
{
    const QRectF area = printable.isNull() ? QRectF(0, 0, PrintPage::PageX, PrintPage::PageY) : printable;
    bool height = false;
    bool width = false;
    for (int r = 1; r <= qMax(1, settings.rows) && !height; ++r)
        height = labelTextArea(settings, 1, r, area).height() >= estimatedLineHeight(settings.fontSize);
    for (int c = 1; c <= qMax(1, settings.columns) && !width; ++c)
        width = labelTextArea(settings, c, 1, area).width() >= readableWidth(settings.fontSize);
    if (height && width)
        return {};
    return QStringLiteral("The labels are too small for one readable line at font size %1: "
                          "choose fewer label rows or columns, smaller distances or a smaller font.")
        .arg(settings.fontSize);
}

void printLabels(PrintPage &page, const LabelSettings &settings,
                 const QList<ContactFields> &contacts)
{
    if (contacts.isEmpty() || !labelGridProblem(settings).isEmpty())
        return;
    page.begin(QStringLiteral("Print Labels - Quillet"));
    const QRectF area = page.printable();
    const int columns = qMax(1, settings.columns);
    const int rows = qMax(1, settings.rows);
    const auto textArea = [&](int c, int r) { return labelTextArea(settings, c, r, area); };

    // The chosen font size; lines a line height apart at least, and spread up to 0.40 in
    // apart as far as the lowest label that is used has room. A label that cannot hold
    // the sheet's lines is left blank and the contact takes the next; lines that do not
    // fit any label are left out whole.
    page.setFontSize(settings.fontSize);
    const double h = page.lineHeight();
    const auto linesIn = [&](double height, double pitch) {
        return height + 1e-9 < h ? 0 : int((height - h) / pitch + 1e-9) + 1;
    };
    int lines = 0;
    for (int r = 1; r <= rows; ++r)
        lines = qMax(lines, qMin(3, linesIn(textArea(1, r).height(), h)));
    QList<int> usedRows;
    double lowest = PrintPage::PageY;
    for (int r = 1; r <= rows; ++r) {
        const double height = textArea(1, r).height();
        if (lines > 0 && linesIn(height, h) >= lines) {
            usedRows << r;
            lowest = qMin(lowest, height);
        }
    }
    const double pitch = lines > 1 ? qBound(h, (lowest - h) / (lines - 1), qMax(h, 0.40)) : h;
    QList<int> usedColumns;
    const double minimumWidth = qMax(page.textWidth(QStringLiteral("MMMM")), readableWidth(settings.fontSize));
    for (int c = 1; c <= columns; ++c)
        if (textArea(c, 1).width() >= minimumWidth)
            usedColumns << c;
    if (usedRows.isEmpty() || usedColumns.isEmpty()) {
        page.end(); // cannot happen once the grid passed its check; nothing is drawn
        return;
    }

    int c = 0;
    int r = 0;
    bool pageFull = false;
    for (const ContactFields &contact : contacts) {
        if (pageFull) {
            page.newPage();
            pageFull = false;
        }
        const QRectF text = textArea(usedColumns.at(c), usedRows.at(r));
        const int room = linesIn(text.height(), pitch);
        const QStringList all = labelLinesToFit(page, contact, text.width(), room);
        for (int i = 0; i < qMin(int(all.size()), room); ++i)
            page.fitText(text.left(), text.top() + pitch * i, all.at(i), text.right());
        if (++c >= usedColumns.size()) {
            c = 0;
            if (++r >= usedRows.size()) {
                r = 0;
                pageFull = true;
            }
        }
    }
    page.end();
}

} // namespace quillet
