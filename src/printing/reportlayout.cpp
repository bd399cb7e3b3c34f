#include "reportlayout.h"

#include "clientdataset.h"
#include "datetimetext.h"

#include <QHash>

#include <algorithm>
#include <cmath>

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

} // namespace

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

} // namespace quillet
