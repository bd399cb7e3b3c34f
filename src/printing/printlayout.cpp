#include "printlayout.h"

#include "clientdataset.h"
#include "datetimetext.h"

#include <QHash>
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

// A value on one printed line.
QString oneLine(QString text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.replace(breaks, QStringLiteral(" "));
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

PrintPage::PrintPage(PageSink &sink, int fontFactor) : m_sink(sink), m_fontFactor(fontFactor) {}

void PrintPage::begin(const QString &title)
{
    m_sink.beginDoc(title);
    const QSize size = m_sink.pageSize();
    WkXRes = size.width() / PageX;
    WkYRes = size.height() / PageY;
}

void PrintPage::setFontSize(int points)
{
    m_sink.setFontSize(points * m_fontFactor);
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

class ReportWriter {
public:
    ReportWriter(PrintPage &page, const ReportDef &def, const QList<int> &columns,
                 const QStringList &captions, const QDateTime &now)
        : page(page), def(def), columns(columns), captions(captions), now(now)
    {
    }

    void header()
    {
        page.setFontSize(10);
        page.textAt(0.30, 0.20, QStringLiteral("Date"));
        page.textAt(0.90, 0.20, DateTimeText::dateText(now.date()));
        page.textAt(0.30, 0.32, QStringLiteral("Time"));
        page.textAt(0.90, 0.32,
                    DateTimeText::locale().toString(now.time(), DateTimeText::timeFormat()));
        page.textAt(7.01, 0.20, QStringLiteral("Page No"));
        page.textAt(7.80, 0.20, QString::number(result.PAGENO));
        ++result.PAGENO;

        page.setFontSize(15);
        const QSize titleSize = page.sink().textSize(def.title);
        page.PrintText(qRound((PrintPage::PageX * page.WkXRes - titleSize.width()) / 2.0),
                       page.unitsY(0.20), def.title);

        int x = kLeft;
        int y = 5800;
        for (int pos : columns) {
            page.textAt(inches(x), inches(y), captions.value(pos));
            x += def.step;
            if (x > kPageX) {
                x = kLeft;
                y += kLine;
            }
        }
        y += 600;
        page.textAt(inches(kLeft), inches(y), QString(154, QLatin1Char('-')));
        result.PRINT_Y = y;
        page.setFontSize(10);
    }

    // Prints the current record from y (the line above it); returns the y of its last line.
    int record(const ClientDataSet &table, int y)
    {
        int x = kLeft;
        y += kLine;
        int bottom = y;
        const QList<FieldDef> &fields = table.fields();
        for (int pos : columns) {
            if (pos >= 0 && pos < fields.size() && !table.isNull(pos)) {
                const FieldDef &field = fields.at(pos);
                if (isNotes && field.name == QLatin1String("Note")) {
                    const QStringList lines = bodyLines(table.value(pos).toString());
                    for (int k = 0; k < lines.size(); ++k)
                        page.textAt(inches(x), inches(y + kNoteLine * k), lines.at(k));
                    if (!lines.isEmpty())
                        bottom = qMax(bottom, y + kNoteLine * int(lines.size() - 1));
                } else if (field.type == FieldType::Blob) {
                    // Only the note report prints pictures, below the row.
                    const QImage picture =
                        isNotes ? QImage::fromData(table.value(pos).toByteArray()) : QImage();
                    if (!picture.isNull()) {
                        const int top = y + kLine;
                        const int left = page.unitsX(1.26);
                        const int topUnits = page.unitsY(inches(top));
                        const QRect target(QPoint(left, topUnits),
                                           QPoint(left + qRound(1.90 * page.WkXRes) - 1,
                                                  topUnits + qRound(1.90 * page.WkYRes) - 1));
                        page.sink().drawImage(target, picture);
                        bottom = qMax(bottom, top + 20000);
                    }
                } else {
                    page.textAt(inches(x), inches(y), oneLine(table.text(pos)));
                }
            }
            x += def.step;
            if (x > kPageX) {
                x = kLeft;
                y = bottom + kLine;
                bottom = y;
            }
        }
        return bottom;
    }

    PrintPage &page;
    ReportDef def;
    const QList<int> &columns;
    const QStringList &captions;
    QDateTime now;
    ReportResult result;
    bool isNotes = false;
};

} // namespace

ReportResult printReport(PrintPage &page, ReportKind kind, ClientDataSet &table,
                         const QList<int> &columns, const QStringList &captions,
                         const QDateTime &now)
{
    ReportWriter writer(page, reportDef(kind), columns, captions, now);
    writer.isNotes = kind == ReportKind::Notes;
    int y = kPageY; // the first record starts the first page
    page.begin(writer.def.title);
    page.setFontSize(10);
    table.first();
    const int count = table.recordCount();
    for (int row = 0; row < count; ++row) {
        if (row > 0)
            table.next();
        if (y > kNewPageBelow) {
            if (y != kPageY)
                page.newPage();
            writer.header();
            y = writer.result.PRINT_Y;
        }
        y = writer.record(table, y);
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
    const QString blank = QStringLiteral(" ");
    switch (format) {
    case 0:
        if (isSet(c.salutation) && isSet(c.lastName) && isSet(c.firstName))
            return trimmed(c.salutation) + blank + trimmed(c.lastName) + blank + trimmed(c.firstName);
        break;
    case 1:
        if (isSet(c.salutation) && isSet(c.lastName) && isSet(c.firstName))
            return trimmed(c.salutation) + blank + trimmed(c.firstName) + blank + trimmed(c.lastName);
        break;
    case 2:
        if (isSet(c.salutation) && isSet(c.lastName))
            return trimmed(c.salutation) + blank + trimmed(c.lastName);
        break;
    default: break;
    }
    return {};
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

void printLetters(PrintPage &page, const LetterContent &letter,
                  const QList<ContactFields> &addressees)
{
    page.begin(QStringLiteral("Print Form letters - Quillet"));
    page.setFontSize(12);
    const int top = qRound(letter.topInches * 10000);
    const auto at = [&](int x, int y, const QString &text) {
        page.textAt(inches(x), inches(top + y), text);
    };
    const QStringList lines = bodyLines(letter.body);
    const int n = int(lines.size());
    bool first = true;
    for (const ContactFields &contact : addressees) {
        if (!first)
            page.newPage();
        first = false;
        at(5000, 2000, DateTimeText::dateText(letter.date));
        at(60000, 2000, letter.returnLastName.trimmed());
        at(60000, 4000, letter.returnFirstName.trimmed());
        at(60000, 6000, letter.returnCity.trimmed());
        at(70000, 6000, letter.returnState.trimmed());
        at(75000, 6000, letter.returnZip.trimmed());
        at(5000, 14000, letter.greeting.trimmed());
        at(16000, 14000, addresseeName(contact, letter.salutationFormat));
        at(30000, 14000, letter.punctuation);
        for (int k = 0; k < n; ++k) {
            QString line = lines.at(k);
            QString mark;
            if (line.endsWith(QLatin1Char('.')) || line.endsWith(QLatin1Char(','))) {
                mark = line.right(1);
                line.chop(1);
            }
            const int y = 16000 + 2000 * k;
            at(5000, y, line);
            if (!mark.isEmpty())
                at(int(line.size()) * 1000 + 5000, y, mark);
        }
        at(60000, 16000 + 2000 * n, letter.closing.trimmed());
        at(70000, 16000 + 2000 * n, QStringLiteral(","));
        at(60000, 19000 + 2000 * n, letter.signature.trimmed());
    }
    page.end();
}

// ---- address labels -----------------------------------------------------------------------

QStringList labelLines(const ContactFields &c)
{
    QString name = c.salutation.toString();
    if (isSet(c.lastName))
        name += QStringLiteral(" ") + trimmed(c.firstName) + QStringLiteral(" ") + trimmed(c.lastName);

    QStringList stateZip;
    for (const QVariant &v : {c.state, c.zip})
        if (!trimmed(v).isEmpty())
            stateZip << trimmed(v);
    QStringList place;
    for (const QString &part : {trimmed(c.address2), trimmed(c.city), stateZip.join(QLatin1Char(' '))})
        if (!part.isEmpty())
            place << part;
    return {name, trimmed(c.address), place.join(QStringLiteral(", "))};
}

QPointF labelOrigin(const LabelSettings &s, int c, int r)
{
    const double w = PrintPage::PageX / qMax(1, s.columns);
    const double h = PrintPage::PageY / qMax(1, s.rows);
    return QPointF((s.labelLeft + s.lineLeft) / 25.4 + (c - 1) * w + c * s.columnSpace / 25.4,
                   (s.labelTop + s.lineTop) / 25.4 + (r - 1) * h + r * s.rowSpace / 25.4);
}

void printLabels(PrintPage &page, const LabelSettings &settings,
                 const QList<ContactFields> &contacts)
{
    page.begin(QStringLiteral("Print Labels - Quillet"));
    page.setFontSize(settings.fontSize);
    const int columns = qMax(1, settings.columns);
    const int rows = qMax(1, settings.rows);
    int c = 1;
    int r = 1;
    bool pageFull = false;
    for (const ContactFields &contact : contacts) {
        if (pageFull) {
            page.newPage();
            pageFull = false;
        }
        const QPointF origin = labelOrigin(settings, c, r);
        const QStringList lines = labelLines(contact);
        for (int i = 0; i < lines.size(); ++i)
            page.textAt(origin.x(), origin.y() + 0.40 * i, lines.at(i));
        if (++c > columns) {
            c = 1;
            if (++r > rows) {
                r = 1;
                pageFull = true;
            }
        }
    }
    page.end();
}

} // namespace quillet
