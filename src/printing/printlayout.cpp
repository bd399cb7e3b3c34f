#include "printlayout.h"

#include "clientdataset.h"
#include "datetimetext.h"

#include "texts.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <QRegularExpression>

namespace quillet {

namespace {

// Report geometry in ten-thousandths of an inch.
constexpr int kPageX = 83000;
constexpr int kPageY = 108000;
constexpr int kNewPageBelow = kPageY - 15000; // 9.30 in
constexpr int kLeft = 4000;
constexpr int kLine = 2000;
constexpr int kNoteLine = 2200;

double inches(int tenThousandths)
{
    return tenThousandths / 10000.0;
}

QString trimmed(const QVariant &v)
{
    return v.toString().trimmed();
}

bool isSet(const QVariant &v)
{
    return v.isValid() && !v.isNull();
}

} // namespace

// ---- page model ---------------------------------------------------------------------------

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
    if (size.width() < (PageX - kModelSlack) * perInch || size.height() < (PageY - kModelSlack) * perInch)
        factor = qMin(size.width() / PageX, size.height() / PageY);
    WkXRes = factor;
    WkYRes = factor;
    const QRect area = m_sink.printableArea();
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
    if (y + height > m_printable.bottom())
        y = m_printable.bottom() - height;
    const QString shown = fitted(x, text, right);
    if (shown.isEmpty())
        return x;
    PrintText(unitsX(x), unitsY(y), shown);
    return x + WkTxtWidth / WkXRes;
}

QStringList PrintPage::wrap(const QString &line, double width) const
{
    const auto fits = [&](const QString &t) { return textWidth(t) <= width; };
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
            const int taken = qMax(1, int(piece.size()));
            out << current.left(taken);
            current = current.mid(taken);
        }
    }
    if (!current.isEmpty() || out.isEmpty())
        out << current;
    return out;
}

void PrintPage::rule(double x, double y, double right)
{
    x = qMax(x, m_printable.left());
    right = qMin(right, m_printable.right());
    if (right > x)
        m_sink.drawLine(QPoint(unitsX(x), unitsY(y)), QPoint(unitsX(right), unitsY(y)));
}

// ---- field reports ------------------------------------------------------------------------

ReportDef reportDef(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Addresses: return {QStringLiteral("Name and Address Report"), 13500};
    case ReportKind::Schedules: return {QStringLiteral("Schedule Report"), 10500};
    case ReportKind::Notes: return {QStringLiteral("Clipboard Notes Report"), 14000};
    }
    return {};
}

QStringList reportCaptions(ReportKind kind, const QStringList &columnNames)
{
    static const QHash<QString, QString> contacts = {
        {"LastName", "Last Name"}, {"FirstName", "First Name"}, {"MiddleName", "Middle Name"},
        {"Salutation", "Salutation"}, {"Address", "Address"}, {"City", "City"},
        {"StateProv", "State/Prov."}, {"ZipCode", "Zip Code"}, {"Phone1", "Telephone 1"},
        {"Phone2", "Telephone 2"}, {"Email1", "EMail 1"}, {"Email2", "EMail 2"}};
    static const QHash<QString, QString> appointments = {
        {"Date", "Date"}, {"DispDate", "Date"}, {"BTime", "Begin Time"},
        {"ETime", "End Time"}, {"EventDescription", "Description"}, {"Event", "Event"}};
    static const QHash<QString, QString> notes = {
        {"NoteName", "Note Name"}, {"NoteDescription", "Description"}, {"Note", "Note"},
        {"URL1", "URL 1"}, {"URL2", "URL 2"}, {"URL3", "URL 3"}};
    const QHash<QString, QString> &table = kind == ReportKind::Addresses   ? contacts
                                           : kind == ReportKind::Schedules ? appointments
                                                                           : notes;
    QStringList captions;
    for (const QString &name : columnNames)
        captions << table.value(name);
    return captions;
}

namespace {

// Ten-thousandths of an inch, rounded up: a measured height never comes out short.
int tenThousandths(double inchesValue)
{
    return int(std::ceil(inchesValue * 10000 - 1e-6));
}

// What one record prints, with y counted from the record's first line.
struct Piece {
    int x = 0;
    int y = 0;
    int height = 0;
    QString text;
    QImage image;
    QRect imageRect; // ten-thousandths of an inch, y from the record's first line
};

class ReportWriter {
public:
    ReportWriter(PrintPage &page, const ReportDef &def, const QList<int> &columns,
                 const QStringList &captions, const QDateTime &now)
        : page(page), def(def), columns(columns), captions(captions), now(now)
    {
    }

    // Measures, once the job has begun.
    void prepare()
    {
        page.setFontSize(10);
        textHeight = tenThousandths(page.lineHeight());
        rowStep = qMax(kLine, textHeight);
        noteStep = qMax(kNoteLine, textHeight);
        right = int(page.printable().right() * 10000);
        // The lowest line keeps the same distance to the foot of the page as the header
        // keeps to its top.
        bottom = qMin(int(page.printable().bottom() * 10000), kPageY - 2000);
    }

    int slotRight(int x) const { return qMin(x + def.step - kSlotGap, right); }

    void header()
    {
        page.setFontSize(15);
        const double titleWidth = page.textWidth(def.title);
        const double titleLeft = qMax(2.0, (PrintPage::PageX - titleWidth) / 2.0);
        const double titleHeight = page.lineHeight();

        page.setFontSize(10);
        const double h = page.lineHeight();
        // 0.20 in from the top, or lower when the printer cannot print so high up.
        const double top = qMax(0.20, page.printable().top());
        const double timeY = qMax(top + 0.12, top + h);
        page.fitText(0.30, top, QStringLiteral("Date"), 0.85);
        page.fitText(0.90, top, DateTimeText::dateText(now.date()), titleLeft - 0.10);
        page.fitText(0.30, timeY, QStringLiteral("Time"), 0.85);
        page.fitText(0.90, timeY, DateTimeText::locale().toString(now.time(), DateTimeText::timeFormat()),
                     titleLeft - 0.10);
        page.fitText(7.01, top, QStringLiteral("Page No"), 7.75);
        page.fitText(7.80, top, QString::number(result.PAGENO), PrintPage::PageX);
        ++result.PAGENO;

        page.setFontSize(15);
        page.fitText(titleLeft, top, def.title, 6.91);
        page.WkTxtWidth = page.unitsX(titleWidth);
        page.WkTxtHeight = page.unitsY(titleHeight);

        // The captions in one size small enough for each to fit its slot, where one does.
        int captionSize = 15;
        const auto allFit = [&] {
            int x = kLeft;
            for (int pos : columns) {
                if (page.textWidth(captions.value(pos)) > (slotRight(x) - x - 1) / 10000.0)
                    return false;
                x += def.step;
                if (x > kPageX)
                    x = kLeft;
            }
            return true;
        };
        while (captionSize > 9 && !allFit())
            page.setFontSize(--captionSize);
        const int captionHeight = tenThousandths(page.lineHeight());
        const int captionStep = qMax(kLine, captionHeight);

        int x = kLeft;
        int y = qMax(5800, qMax(tenThousandths(top + titleHeight), tenThousandths(timeY + h)));
        bool lineUsed = false;
        for (int pos : columns) {
            const QString caption = captions.value(pos);
            if (!caption.isEmpty()) {
                page.fitText(inches(x), inches(y), caption, inches(slotRight(x)));
                lineUsed = true;
            }
            x += def.step;
            if (x > kPageX) {
                x = kLeft;
                y += captionStep;
                lineUsed = false;
            }
        }
        y += lineUsed ? captionHeight + 200 : 600;
        page.rule(inches(kLeft), inches(y), inches(kPageX - kLeft));
        result.PRINT_Y = y;
        page.setFontSize(10);
    }

    // One chosen column of the current record: where it stands and what it prints.
    struct Slot {
        enum Kind { Text, Note, Picture };
        Kind kind = Text;
        int x = 0;             // its caption's x
        int line = 0;          // which line of the row (as its caption)
        bool printed = false;  // prints something on the row's line
        QStringList lines;     // Text and Note
        QImage picture;        // Picture
    };

    // `endsLine`: the last column fills its line, so the record ends with an empty line
    // (as the captions do).
    QList<Slot> slotsOf(const ClientDataSet &table, bool &endsLine) const
    {
        endsLine = false;
        QList<Slot> result;
        const QList<FieldDef> &fields = table.fields();
        int x = kLeft;
        int line = 0;
        for (int pos : columns) {
            Slot slot;
            slot.x = x;
            slot.line = line;
            if (pos >= 0 && pos < fields.size() && !table.isNull(pos)) {
                const FieldDef &field = fields.at(pos);
                if (isNotes && field.name == QLatin1String("Note")) {
                    slot.kind = Slot::Note;
                    slot.lines = bodyLines(table.value(pos).toString());
                } else if (field.type == FieldType::Blob) {
                    // Only the note report prints pictures.
                    slot.kind = Slot::Picture;
                    if (isNotes)
                        slot.picture = QImage::fromData(table.value(pos).toByteArray());
                } else {
                    slot.lines = bodyLines(table.text(pos));
                }
                slot.printed = slot.kind != Slot::Picture &&
                               std::any_of(slot.lines.cbegin(), slot.lines.cend(),
                                           [](const QString &l) { return !l.trimmed().isEmpty(); });
            }
            result << slot;
            x += def.step;
            endsLine = x > kPageX;
            if (endsLine) {
                x = kLeft;
                ++line;
            }
        }
        return result;
    }

    // Lays the current record out from its first line (y 0); `next` gets the y where the
    // next record's first line may stand.
    //
    // Every column stands under its caption. A value may use the room up to the next value
    // printed on its line (or the right margin); only there is it cut short. A value of
    // several lines prints them below each other in that room, wrapped. A note's text
    // hangs below its column from the row's line when nothing is printed to its right, and
    // otherwise starts below the line; a note's picture comes below what the line printed.
    // The next line of the row starts below all of that.
    QList<Piece> layout(const ClientDataSet &table, int &next)
    {
        QList<Piece> pieces;
        bool endsLine = false;
        const QList<Slot> cells = slotsOf(table, endsLine);
        const auto roomOf = [&](int i) {
            for (int j = i + 1; j < cells.size() && cells.at(j).line == cells.at(i).line; ++j)
                if (cells.at(j).printed && !(cells.at(j).kind == Slot::Note && hangsBelow(cells, j)))
                    return qMin(cells.at(j).x - kSlotGap, right);
            return right;
        };
        int y = 0;          // the line of the row being laid out
        int below = rowStep; // nothing printed so far reaches further down than this
        const auto text = [&](int px, int py, const QString &t, int step) {
            pieces << Piece{px, py, textHeight, t, {}, {}};
            below = qMax(below, py + step);
        };
        for (int i = 0; i < cells.size();) {
            // One line of the row: its values, then what hangs below it.
            const int line = cells.at(i).line;
            QList<int> blocks;
            int j = i;
            for (; j < cells.size() && cells.at(j).line == line; ++j) {
                const Slot &slot = cells.at(j);
                if (slot.kind == Slot::Picture) {
                    if (!slot.picture.isNull())
                        blocks << j;
                    continue;
                }
                if (!slot.printed)
                    continue;
                if (slot.kind == Slot::Note && hangsBelow(cells, j)) {
                    blocks << j;
                    continue;
                }
                const int room = roomOf(j);
                const int step = slot.kind == Slot::Note ? noteStep : rowStep;
                if (slot.lines.size() == 1) {
                    text(slot.x, y, page.fitted(inches(slot.x), slot.lines.constFirst(), inches(room)), step);
                    continue;
                }
                int k = 0;
                for (const QString &l : slot.lines)
                    for (const QString &piece : page.wrap(l, inches(room - slot.x - 100)))
                        text(slot.x, y + step * k++, page.fitted(inches(slot.x), piece, inches(room)), step);
            }
            for (int b : blocks) {
                const Slot &slot = cells.at(b);
                if (slot.kind == Slot::Note) {
                    int k = 0;
                    const int top = below;
                    for (const QString &l : slot.lines)
                        for (const QString &piece : page.wrap(l, inches(right - slot.x - 100)))
                            text(slot.x, top + noteStep * k++, page.fitted(inches(slot.x), piece, inches(right)), noteStep);
                } else {
                    const int top = below;
                    const int left = qMax(12600, int(page.printable().left() * 10000));
                    pieces << Piece{left, top, 19000, {}, slot.picture, QRect(left, top, 19000, 19000)};
                    below = top + 19000 + rowStep; // a line step below the picture
                }
            }
            i = j;
            if (i < cells.size() || endsLine)
                y = qMax(y + rowStep, below);
        }
        next = qMax(y + rowStep, below);
        return pieces;
    }

    // A note starts below its line when a value is printed to its right on that line.
    static bool hangsBelow(const QList<Slot> &cells, int i)
    {
        for (int j = i + 1; j < cells.size() && cells.at(j).line == cells.at(i).line; ++j)
            if (cells.at(j).printed)
                return true;
        return false;
    }

    // Prints the current record with its first line at y (page position); a line that
    // would run past the foot of the page goes to the next page, under its header.
    // Returns the y of the record's last line.
    int place(const ClientDataSet &table, int y)
    {
        int next = 0;
        QList<Piece> pieces = layout(table, next);
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Piece &a, const Piece &b) { return a.y < b.y; });
        int offset = y;
        // A record that does not fit below but would fit a page of its own goes to the
        // next page whole, rather than leaving its last lines alone at the top of it.
        int extent = 0;
        for (const Piece &p : pieces)
            extent = qMax(extent, p.y + p.height);
        const int pageFirstLine = result.PRINT_Y + rowStep;
        if (offset + extent > bottom && offset > pageFirstLine && pageFirstLine + extent <= bottom) {
            page.newPage();
            header();
            offset = result.PRINT_Y + rowStep;
        }
        for (int i = 0; i < pieces.size();) {
            // The pieces of one line go together.
            int j = i;
            int height = 0;
            while (j < pieces.size() && pieces.at(j).y == pieces.at(i).y)
                height = qMax(height, pieces.at(j++).height);
            const int firstLine = result.PRINT_Y + rowStep;
            if (offset + pieces.at(i).y + height > bottom && offset + pieces.at(i).y > firstLine) {
                page.newPage();
                header();
                offset = result.PRINT_Y + rowStep - pieces.at(i).y;
            }
            for (int k = i; k < j; ++k) {
                const Piece &p = pieces.at(k);
                if (p.image.isNull()) {
                    page.fitText(inches(p.x), inches(offset + p.y), p.text, inches(right));
                } else {
                    const QRect target(QPoint(page.unitsX(inches(p.imageRect.left())),
                                              page.unitsY(inches(offset + p.imageRect.top()))),
                                       QPoint(page.unitsX(inches(p.imageRect.left() + 19000)) - 1,
                                              page.unitsY(inches(offset + p.imageRect.top() + 19000)) - 1));
                    page.sink().drawImage(target, p.image);
                }
            }
            i = j;
        }
        // The next record starts one line step below the record's last line.
        return offset + next - rowStep;
    }

    static constexpr int kSlotGap = 800; // blank kept between neighbouring columns

    PrintPage &page;
    ReportDef def;
    const QList<int> &columns;
    const QStringList &captions;
    QDateTime now;
    ReportResult result;
    bool isNotes = false;
    int textHeight = 0;
    int rowStep = kLine;
    int noteStep = kNoteLine;
    int right = kPageX;
    int bottom = kPageY;
};

} // namespace

ReportResult printReport(PrintPage &page, ReportKind kind, ClientDataSet &table,
                         const QList<int> &columns, const QStringList &captions,
                         const QDateTime &now)
{
    ReportWriter writer(page, reportDef(kind), columns, captions, now);
    writer.isNotes = kind == ReportKind::Notes;
    if (table.recordCount() == 0)
        return writer.result;
    table.first(); // posts an edit under way: should that fail, no job has begun
    const int count = table.recordCount();
    int y = kPageY; // the first record starts the first page
    page.begin(writer.def.title);
    writer.prepare();
    for (int row = 0; row < count; ++row) {
        if (row > 0)
            table.next();
        if (y > kNewPageBelow) {
            if (y != kPageY)
                page.newPage();
            writer.header();
            y = writer.result.PRINT_Y;
        }
        y = writer.place(table, y + writer.rowStep);
    }
    page.end();
    return writer.result;
}

// ---- contacts -------------------------------------------------------------------------------

ContactFields ContactFields::fromRecord(const ClientDataSet &contacts)
{
    ContactFields c;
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

// ---- form letters ---------------------------------------------------------------------------

QString addresseeName(const ContactFields &c, int format)
{
    QList<QVariant> parts;
    switch (format) {
    case 0: parts = {c.salutation, c.lastName, c.firstName}; break;
    case 1: parts = {c.salutation, c.firstName, c.lastName}; break;
    case 2: parts = {c.salutation, c.lastName}; break;
    default: return {};
    }
    // A part that is not set is left out with its blank.
    QStringList name;
    for (const QVariant &part : parts)
        if (!trimmed(part).isEmpty())
            name << trimmed(part);
    return name.join(QLatin1Char(' '));
}

QStringList bodyLines(const QString &body)
{
    if (body.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = body.split(breaks);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

// The letter laid out page by page; y runs down the current page, in inches.
class LetterWriter {
public:
    LetterWriter(PrintPage &page, const LetterContent &letter) : page(page), letter(letter)
    {
        // The letter's first line 0.20 in below its top, and never above the printable area.
        top = qMax(letter.topInches, page.printable().top() - 0.20);
        step = qMax(0.20, page.lineHeight());
        right = qMin(PrintPage::PageX - kMargin, page.printable().right());
        bottom = qMin(PrintPage::PageY - kMargin, page.printable().bottom());
    }

    void print(const ContactFields &contact)
    {
        const double h = page.lineHeight();
        const double space = page.textWidth(QStringLiteral(" "));
        // The salutation line and the closing keep to the body's right margin; the return
        // address may reach as close to the edge as the report header (0.20 in).
        const double returnRight = qMin(PrintPage::PageX - 0.20, page.printable().right());
        const double pageRight = right;

        // Return address: at 6.00 in, moved left as far as its longest line needs.
        const QString city = letter.returnCity.trimmed();
        const QString state = letter.returnState.trimmed();
        const QString zip = letter.returnZip.trimmed();
        const auto placeLine3 = [&](double x0, QList<double> &xs) {
            // City, state and zip at their places, each after the one before.
            double end = x0;
            const QList<QPair<double, QString>> parts = {{0.0, city}, {1.0, state}, {1.5, zip}};
            xs.clear();
            for (const auto &[offset, part] : parts) {
                const double x = qMax(x0 + offset, end > x0 ? end + space : end);
                xs << x;
                if (!part.isEmpty())
                    end = x + page.textWidth(part);
            }
            return end;
        };
        QList<double> xs;
        double blockX = 6.00;
        const double widest = qMax(qMax(page.textWidth(letter.returnLastName.trimmed()),
                                        page.textWidth(letter.returnFirstName.trimmed())),
                                   placeLine3(blockX, xs) - blockX);
        if (blockX + widest > returnRight - 0.005)
            blockX = qMax(kReturnLeftmost, returnRight - widest - 0.01);
        placeLine3(blockX, xs);

        page.fitText(0.50, top + 0.20, DateTimeText::dateText(letter.date), blockX - 0.10);
        page.fitText(blockX, top + 0.20, letter.returnLastName.trimmed(), returnRight);
        page.fitText(blockX, top + 0.20 + step, letter.returnFirstName.trimmed(), returnRight);
        const double line3 = top + 0.20 + 2 * step;
        page.fitText(xs.at(0), line3, city, state.isEmpty() && zip.isEmpty() ? returnRight : xs.at(1) - space / 2);
        page.fitText(xs.at(1), line3, state, zip.isEmpty() ? returnRight : xs.at(2) - space / 2);
        page.fitText(xs.at(2), line3, zip, returnRight);

        // Greeting and name, one blank apart, and the punctuation right after the last
        // of them; a part that is empty is left out with its blank.
        const double salutationY = qMax(top + 1.40, line3 + step);
        const QString greeting = letter.greeting.trimmed();
        const QString name = addresseeName(contact, letter.salutationFormat);
        const QString punctuation = greeting.isEmpty() && name.isEmpty() ? QString() : letter.punctuation.trimmed();
        const double punctuationWidth = page.textWidth(punctuation);
        double end = 0.50;
        if (!greeting.isEmpty())
            end = page.fitText(0.50, salutationY, greeting, pageRight - (name.isEmpty() ? punctuationWidth : 0));
        if (!name.isEmpty())
            end = page.fitText(greeting.isEmpty() ? 0.50 : end + space, salutationY, name, pageRight - punctuationWidth);
        if (!punctuation.isEmpty())
            page.fitText(end, salutationY, punctuation, pageRight);

        // Body lines wrapped at the right margin; a full stop or comma the line ends in
        // stands right after the text before it.
        y = qMax(top + 1.60, salutationY + step);
        for (const QString &line : bodyLines(letter.body)) {
            const QStringList pieces = page.wrap(line, right - 0.50);
            for (int i = 0; i < pieces.size(); ++i) {
                QString piece = pieces.at(i);
                QString mark;
                if (i == pieces.size() - 1 &&
                    (piece.endsWith(QLatin1Char('.')) || piece.endsWith(QLatin1Char(',')))) {
                    mark = piece.right(1);
                    piece.chop(1);
                }
                room(h);
                const double textEnd = page.fitText(0.50, y, piece, right);
                if (!mark.isEmpty())
                    page.fitText(piece.isEmpty() ? 0.50 : textEnd, y, mark, pageRight);
                y += step;
            }
        }

        // The closing with its comma right after it and, 0.30 in lower, the signature, on
        // one page. No closing, no comma.
        room(0.30 + h);
        const QString closing = letter.closing.trimmed();
        if (!closing.isEmpty()) {
            const double commaWidth = page.textWidth(QStringLiteral(","));
            end = page.fitText(6.00, y, closing, pageRight - commaWidth);
            page.fitText(end, y, QStringLiteral(","), pageRight);
        }
        page.fitText(6.00, y + 0.30, letter.signature.trimmed(), pageRight);
    }

private:
    // A new page when what comes next, `height` high, does not fit above the foot.
    void room(double height)
    {
        if (y + height > bottom + 1e-9) {
            page.newPage();
            y = top + 0.20;
        }
    }

    static constexpr double kMargin = 0.50;           // body margin right and at the foot
    static constexpr double kReturnLeftmost = 3.50;   // the return address moves no further left

    PrintPage &page;
    const LetterContent &letter;
    double top = 1.0;
    double step = 0.20;
    double right = 7.80;
    double bottom = 10.30;
    double y = 0;
};

} // namespace

void printLetters(PrintPage &page, const LetterContent &letter,
                  const QList<ContactFields> &addressees)
{
    if (addressees.isEmpty())
        return;
    page.begin(QStringLiteral("Print Form letters - Quillet"));
    page.setFontSize(12);
    LetterWriter writer(page, letter);
    bool first = true;
    for (const ContactFields &contact : addressees) {
        if (!first)
            page.newPage();
        first = false;
        writer.print(contact);
    }
    page.end();
}

// ---- address labels -----------------------------------------------------------------------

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
