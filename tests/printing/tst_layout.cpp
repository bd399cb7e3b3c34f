// Page layouts of the reports, letters and labels, recorded without a printer. The
// recorder's page is 1000 units per inch, so positions read as thousandths of an inch.

#include "tablefixtures.h"
#include "clientdataset.h"
#include "datetimetext.h"
#include "pagesink.h"
#include "printlayout.h"
#include "tablelayouts.h"

#include <QBuffer>
#include <QtTest>

using quillet::ClientDataSet;
using quillet::ContactFields;
using quillet::RecordingPageSink;
using quillet::ReportKind;

namespace {

std::unique_ptr<ClientDataSet> table(const QList<quillet::FieldDef> &defs,
                                     const QList<QVariantMap> &records)
{
    return quillettest::memoryTable(defs, records);
}

QList<QVariantMap> contacts(int count)
{
    QList<QVariantMap> records;
    for (int i = 0; i < count; ++i)
        records << QVariantMap{{"LastName", QStringLiteral("Last%1").arg(i, 3, 10, QLatin1Char('0'))},
                               {"FirstName", QStringLiteral("First%1").arg(i)},
                               {"City", QStringLiteral("City%1").arg(i)}};
    return records;
}

QList<int> positions(const ClientDataSet &t, const QStringList &names)
{
    QList<int> result;
    for (const QString &n : names)
        result << t.fieldIndex(n);
    return result;
}

QStringList columnNames(const QList<quillet::FieldDef> &defs, int dropLast)
{
    QStringList names;
    for (int i = 0; i < defs.size() - dropLast; ++i)
        names << defs.at(i).name;
    return names;
}

ContactFields contact(const QVariant &salutation, const QVariant &last, const QVariant &first)
{
    ContactFields c;
    c.salutation = salutation;
    c.lastName = last;
    c.firstName = first;
    return c;
}

QList<ContactFields> someContacts(int count)
{
    QList<ContactFields> list;
    for (int i = 0; i < count; ++i)
        list << contact("Mr", QStringLiteral("L%1").arg(i), QStringLiteral("F%1").arg(i));
    return list;
}

const QVariant unset;

const RecordingPageSink::Item *ruleOf(const RecordingPageSink &sink, int page = 0)
{
    for (const auto &item : sink.items)
        if (item.isLine && item.page == page)
            return &item;
    return nullptr;
}

// The y of the first row below the header of the page (0.20 in below the rule).
int firstRowY(const RecordingPageSink &sink, int page = 0)
{
    const auto *rule = ruleOf(sink, page);
    return rule ? rule->pos.y() + 200 : -1;
}

// "" when no two items of a page overlap and all lie inside `area`.
QString overlapsOrOutside(const RecordingPageSink &sink, const QRect &area)
{
    for (int i = 0; i < sink.items.size(); ++i) {
        const auto &a = sink.items.at(i);
        if (a.isLine)
            continue;
        if (!area.contains(a.box()))
            return QStringLiteral("outside: '%1' at %2,%3").arg(a.text).arg(a.pos.x()).arg(a.pos.y());
        for (int j = i + 1; j < sink.items.size(); ++j) {
            const auto &b = sink.items.at(j);
            if (!b.isLine && b.page == a.page && a.box().intersects(b.box()))
                return QStringLiteral("'%1' over '%2'").arg(a.text, b.text);
        }
    }
    return {};
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quillet::DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // ---- reports ------------------------------------------------------------------------
    void reportPagination_data();
    void reportPagination();
    void emptyTableBeginsAndEndsWithoutContent();
    void captionsAndColumnsFollowTheStep_data();
    void captionsAndColumnsFollowTheStep();
    void unsetValueKeepsItsSlot();
    void allAddressColumnsTakeFourLines();
    void noteLinesAndPictureStackBelowTheRow();
    void headerCarriesDateTimeAndTitle();
    void valuesKeepToTheirSlots();
    void valueUsesTheRoomUpToTheNextValue_data();
    void valueUsesTheRoomUpToTheNextValue();
    void noteColumnsStayUnderTheirCaptions();
    void recordGoesOnOnTheNextPage();
    void recordMovesWholeToTheNextPage();
    void pageModelScale_data();
    void pageModelScale();

    // ---- letters --------------------------------------------------------------------------
    void addresseeName_data();
    void addresseeName();
    void bodyLinePunctuation_data();
    void bodyLinePunctuation();
    void letterPagesAndPositions();
    void longReturnAddressAndGreetingDoNotOverprint();
    void longBodyWrapsAndGoesOnOverPages();

    // ---- labels ---------------------------------------------------------------------------
    void labelGridFromSettings();
    void labelPages_data();
    void labelPages();
    void labelLines_data();
    void labelLines();
    void placeLineKeepsStateAndPostalCode_data();
    void placeLineKeepsStateAndPostalCode();
    void startOffsetsCountOnce();
    void largeFontNeverOverprints();
    void unreadableLabelGridIsRefused();
};

void LayoutTest::reportPagination_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastRowY");
    // The captions shrink to size 14 to fit their slots: the rule stands below them at
    // 0.81 in, the first row at 1.01 in, and a page holds 43 records.
    QTest::newRow("one") << 1 << 1 << 1010;
    QTest::newRow("43 fill a page") << 43 << 1 << 9410;
    QTest::newRow("44th starts page 2") << 44 << 2 << 1010;
    QTest::newRow("87 on three pages") << 87 << 3 << 1010;
}

void LayoutTest::reportPagination()
{
    QFETCH(int, records);
    QFETCH(int, pages);
    QFETCH(int, lastRowY);
    auto t = table(layouts::contacts(), contacts(records));
    const QStringList names = columnNames(layouts::contacts(), 3);
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    const auto result = quillet::printReport(page, ReportKind::Addresses, *t, positions(*t, {"LastName"}),
                                             quillet::reportCaptions(ReportKind::Addresses, names),
                                             QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    QCOMPARE(sink.pages, pages);
    QVERIFY(sink.ended);
    QCOMPARE(result.PAGENO, pages + 1);
    QCOMPARE(result.PRINT_Y, 8100);
    QCOMPARE(sink.find("Last Name")->fontSize, 14);
    const QString last = QStringLiteral("Last%1").arg(records - 1, 3, 10, QLatin1Char('0'));
    const auto *item = sink.find(last, pages - 1);
    QVERIFY(item);
    QCOMPARE(item->pos, QPoint(400, lastRowY));
    // Every page has its own header with its number.
    for (int p = 0; p < pages; ++p)
        QVERIFY(sink.find(QString::number(p + 1), p));
    // The report walks the table and leaves it on its last record.
    QCOMPARE(t->recNo(), records - 1);
}

void LayoutTest::emptyTableBeginsAndEndsWithoutContent()
{
    // Nothing to print: no job, so no blank page.
    auto t = table(layouts::notes(), {});
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printReport(page, ReportKind::Notes, *t, {1}, {}, QDateTime::currentDateTime());
    QVERIFY(!sink.begun);
    QCOMPARE(sink.pages, 0);
    QVERIFY(sink.items.isEmpty());
}

void LayoutTest::captionsAndColumnsFollowTheStep_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("columnCount");
    QTest::addColumn<QList<int>>("captionX");
    QTest::addColumn<int>("ruleY");
    QTest::addColumn<int>("secondRecordY");
    // Columns that fill a line exactly leave an empty caption line and an empty row line.
    // The rule stands 0.02 in below the captions (0.225 in high at size 15), or 0.06 in
    // below an empty caption line.
    QTest::newRow("addresses 2") << int(ReportKind::Addresses) << 2 << QList<int>{400, 1750} << 825 << 1225;
    QTest::newRow("addresses 6") << int(ReportKind::Addresses) << 6
                                 << QList<int>{400, 1750, 3100, 4450, 5800, 7150} << 865 << 1465;
    QTest::newRow("addresses 7") << int(ReportKind::Addresses) << 7
                                 << QList<int>{400, 1750, 3100, 4450, 5800, 7150, 400} << 1050 << 1650;
    QTest::newRow("schedules 8") << int(ReportKind::Schedules) << 8
                                 << QList<int>{400, 1450, 2500, 3550, 4600, 5650, 6700, 7750} << 865 << 1465;
    QTest::newRow("notes 3") << int(ReportKind::Notes) << 3 << QList<int>{400, 1800, 3200} << 825 << 1225;
}

void LayoutTest::captionsAndColumnsFollowTheStep()
{
    QFETCH(int, kind);
    QFETCH(int, columnCount);
    QFETCH(QList<int>, captionX);
    QFETCH(int, ruleY);
    QFETCH(int, secondRecordY);
    const auto k = ReportKind(kind);
    // Columns without Note/Picture rules, filled with text in every record.
    QList<quillet::FieldDef> defs;
    QVariantMap record;
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        defs << quillet::FieldDef{QStringLiteral("C%1").arg(i), quillet::FieldType::String, 20};
        names << defs.last().name;
        record[defs.last().name] = QStringLiteral("v%1").arg(i);
    }
    QStringList captions;
    for (int i = 0; i < 10; ++i)
        captions << QStringLiteral("K%1").arg(i); // short enough for the narrowest slot
    auto t = table(defs, {record, record});
    QList<int> chosen;
    for (int i = 0; i < columnCount; ++i)
        chosen << i;
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printReport(page, k, *t, chosen, captions, QDateTime::currentDateTime());
    QCOMPARE(sink.title, quillet::reportDef(k).title);
    for (int i = 0; i < columnCount; ++i) {
        const auto *cap = sink.find(captions.at(i));
        QVERIFY(cap);
        QCOMPARE(cap->pos.x(), captionX.at(i));
        QCOMPARE(cap->fontSize, 15);
    }
    const auto *rule = ruleOf(sink);
    QVERIFY(rule);
    QCOMPARE(rule->pos, QPoint(400, ruleY));
    QCOMPARE(rule->imageRect.right(), 7900); // as far in from the right as from the left
    // Values of the first record at the caption positions; the second record below.
    QList<RecordingPageSink::Item> v0;
    for (const auto &item : sink.items)
        if (item.text == QLatin1String("v0"))
            v0 << item;
    QCOMPARE(v0.size(), 2);
    QCOMPARE(v0.at(0).pos, QPoint(400, ruleY + 200));
    QCOMPARE(v0.at(0).fontSize, 10);
    QCOMPARE(v0.at(1).pos.y(), secondRecordY);
}

void LayoutTest::unsetValueKeepsItsSlot()
{
    auto t = table(layouts::contacts(), {{{"LastName", "Smith"}, {"City", "Paris"}}});
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    const QStringList names = columnNames(layouts::contacts(), 3);
    quillet::printReport(page, ReportKind::Addresses, *t, positions(*t, {"ID", "LastName", "FirstName", "City"}),
                         quillet::reportCaptions(ReportKind::Addresses, names), QDateTime::currentDateTime());
    // The record number under an empty caption (the other "1" is the page number).
    bool idPrinted = false;
    for (const auto &item : sink.items)
        idPrinted = idPrinted || (item.text == QLatin1String("1") && item.pos == QPoint(400, firstRowY(sink)));
    QVERIFY(idPrinted);
    QCOMPARE(sink.find("Smith")->pos.x(), 1750);
    QCOMPARE(sink.find("Paris")->pos.x(), 4450);
    QVERIFY(sink.find("First Name"));
    QCOMPARE(sink.find("City")->pos.x(), 4450);
}

void LayoutTest::allAddressColumnsTakeFourLines()
{
    auto t = table(layouts::contacts(), contacts(3));
    const QStringList names = columnNames(layouts::contacts(), 3);
    QCOMPARE(names.size(), 18);
    QList<int> all;
    for (int i = 0; i < 18; ++i)
        all << i;
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printReport(page, ReportKind::Addresses, *t, all,
                         quillet::reportCaptions(ReportKind::Addresses, names), QDateTime::currentDateTime());
    const int y0 = sink.find("Last000")->pos.y();
    QCOMPARE(sink.find("Last001")->pos.y(), y0 + 800);
    QCOMPARE(sink.find("Last002")->pos.y(), y0 + 1600);
    // City is the 8th column: second line, second slot.
    QCOMPARE(sink.find("City1")->pos, QPoint(1750, y0 + 800 + 200));
}

// A small picture as a note's picture column holds it.
static QByteArray redSquarePng()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void LayoutTest::noteLinesAndPictureStackBelowTheRow()
{
    const QByteArray png = redSquarePng();
    auto t = table(layouts::notes(),
                   {{{"NoteName", "first"}, {"Note", "one\ntwo\nthree"}, {"URL1", "u1"}, {"Picture1", png}},
                    {{"NoteName", "second"}, {"Note", "solo"}}});
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    const QStringList names = columnNames(layouts::notes(), 1);
    quillet::printReport(page, ReportKind::Notes, *t, positions(*t, {"NoteName", "Note", "URL1", "Picture1"}),
                         quillet::reportCaptions(ReportKind::Notes, names), QDateTime::currentDateTime());
    const int y = sink.find("first")->pos.y();
    QCOMPARE(y, firstRowY(sink));
    // URL1 is printed to the right of the note on the row's line: the note's lines hang
    // below the Note column, 0.22 in apart, and URL1 stays under its caption.
    QCOMPARE(sink.find("u1")->pos, QPoint(3200, y));
    QCOMPARE(sink.find("one")->pos, QPoint(1800, y + 200));
    QCOMPARE(sink.find("two")->pos, QPoint(1800, y + 420));
    QCOMPARE(sink.find("three")->pos, QPoint(1800, y + 640));
    QList<RecordingPageSink::Item> images;
    for (const auto &item : sink.items)
        if (item.isImage)
            images << item;
    QCOMPARE(images.size(), 1); // the second note has no picture
    // The picture below everything the row printed; the next note a line step below it.
    QCOMPARE(images.first().imageRect, QRect(1260, y + 860, 1900, 1900));
    QCOMPARE(sink.find("second")->pos.y(), y + 860 + 1900 + 200);
    // A note with nothing printed to its right starts on the row's line.
    QCOMPARE(sink.find("solo")->pos, QPoint(1800, sink.find("second")->pos.y()));
    QCOMPARE(overlapsOrOutside(sink, QRect(0, 0, 8300, 10800)), QString());
}

void LayoutTest::headerCarriesDateTimeAndTitle()
{
    auto t = table(layouts::appointments(), {{{"Date", "3/4/2026"}, {"Event", "a\nb"}}});
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    const QStringList names = columnNames(layouts::appointments(), 1);
    quillet::printReport(page, ReportKind::Schedules, *t, positions(*t, {"Date", "Event"}),
                         quillet::reportCaptions(ReportKind::Schedules, names),
                         QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    QCOMPARE(sink.find("Date")->pos, QPoint(300, 200));
    QCOMPARE(sink.find("3/4/2026", 0)->pos, QPoint(900, 200));
    // Time one text height below Date (0.15 in at size 10), not into it.
    QCOMPARE(sink.find("Time")->pos, QPoint(300, 350));
    QVERIFY(sink.find("9:05:07 AM"));
    QCOMPARE(sink.find("Page No")->pos, QPoint(7010, 200));
    QCOMPARE(sink.find("1")->pos, QPoint(7800, 200));
    // Title centred: 15 characters at size 15 measure 2250 units.
    QCOMPARE(sink.find("Schedule Report")->pos, QPoint((8300 - 2250) / 2, 200));
    // The appointment text of two lines prints them below each other in its own slot.
    QCOMPARE(sink.find("a")->pos.x(), 1450);
    QCOMPARE(sink.find("b")->pos, sink.find("a")->pos + QPoint(0, 200));
}

void LayoutTest::valuesKeepToTheirSlots()
{
    auto t = table(layouts::contacts(),
                   {{{"LastName", "Featherstonehaugh-Montgomery"},
                     {"Email1", "bartholomew.featherstonehaugh@example-university.ac.uk"},
                     {"Email2", "b@x.org"},
                     {"Comments", "First line of the comment\nSecond\nThird"},
                     {"LastUpdated", "stamp"}}});
    const QStringList names = columnNames(layouts::contacts(), 3);
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printReport(page, ReportKind::Addresses, *t,
                         positions(*t, {"LastName", "Email1", "Email2", "Comments", "LastUpdated", "Phone2"}),
                         quillet::reportCaptions(ReportKind::Addresses, names), QDateTime::currentDateTime());
    QCOMPARE(overlapsOrOutside(sink, QRect(0, 0, 8300, 10800)), QString());
    const int y = firstRowY(sink);
    // A one-line value is cut short with an ellipsis before its slot ends (0.08 in early).
    bool elided = false;
    for (const auto &item : sink.items)
        if (item.text.startsWith("bartholomew")) {
            elided = item.text.endsWith(QChar(0x2026));
            QVERIFY(item.box().right() <= 1750 + 1350 - 80);
        }
    QVERIFY(elided);
    QVERIFY(sink.find("b@x.org"));
    // The memo's lines stay in its slot, one below the other, a long one wrapped in it.
    QCOMPARE(sink.find("First line")->pos, QPoint(4450, y));
    QCOMPARE(sink.find("of the")->pos, QPoint(4450, y + 200));
    QCOMPARE(sink.find("comment")->pos, QPoint(4450, y + 400));
    QCOMPARE(sink.find("Second")->pos, QPoint(4450, y + 600));
    QCOMPARE(sink.find("Third")->pos, QPoint(4450, y + 800));
    QCOMPARE(sink.find("stamp")->pos, QPoint(5800, y));
    // Captions: all fit, "Telephone 2" ends inside the page's printable area.
    QVERIFY(sink.find("Telephone 2")->box().right() <= 8300);
}

void LayoutTest::recordGoesOnOnTheNextPage()
{
    // A note of 45 lines (a record longer than a page) that starts low on a page goes on
    // on the next one, under the header; nothing is drawn below the foot margin (10.60 in).
    QStringList lines;
    for (int i = 1; i <= 45; ++i)
        lines << QStringLiteral("line%1").arg(i);
    QList<QVariantMap> records;
    for (int i = 0; i < 30; ++i)
        records << QVariantMap{{"NoteName", QStringLiteral("n%1").arg(i)}};
    records << QVariantMap{{"NoteName", "long"}, {"Note", lines.join('\n')}, {"URL1", "after"}};
    auto t = table(layouts::notes(), records);
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    const QStringList names = columnNames(layouts::notes(), 1);
    quillet::printReport(page, ReportKind::Notes, *t, positions(*t, {"NoteName", "Note", "URL1"}),
                         quillet::reportCaptions(ReportKind::Notes, names), QDateTime::currentDateTime());
    QCOMPARE(sink.pages, 2);
    QCOMPARE(overlapsOrOutside(sink, QRect(0, 0, 8300, 10600)), QString());
    const auto *first = sink.find("line1");
    QCOMPARE(first->page, 0);
    const auto *last = sink.find("line45");
    QCOMPARE(last->page, 1);
    QVERIFY(sink.find("2", 1)); // the second page's header
    QVERIFY(ruleOf(sink, 1));
    // URL1 on the record's line; the note goes on in its own steps below the second
    // page's header.
    QCOMPARE(sink.find("after")->pos.y(), sink.find("long")->pos.y());
    int k = 1;
    while (sink.find(QStringLiteral("line%1").arg(k + 1), 0))
        ++k;
    QVERIFY(k > 5);
    QCOMPARE(sink.find(QStringLiteral("line%1").arg(k + 1))->pos.y(), firstRowY(sink, 1));
    QCOMPARE(last->pos.y(), firstRowY(sink, 1) + 220 * (44 - k));
}

void LayoutTest::pageModelScale_data()
{
    QTest::addColumn<QSize>("paper"); // thousandths of an inch
    QTest::addColumn<double>("perInch");
    QTest::newRow("model") << QSize(8300, 10800) << 1000.0;
    QTest::newRow("A4: true inches") << QSize(8268, 11693) << 1000.0;
    QTest::newRow("Letter: true inches") << QSize(8500, 11000) << 1000.0;
    QTest::newRow("A5: shrunk evenly") << QSize(5827, 8268) << 5827 / 8.30;
}

void LayoutTest::pageModelScale()
{
    QFETCH(QSize, paper);
    QFETCH(double, perInch);
    // A printer that cannot print the outer 0.25 in of the sheet.
    const QRect printable(250, 250, paper.width() - 500, paper.height() - 500);
    RecordingPageSink sink(paper, printable);
    quillet::PrintPage page(sink);
    quillet::printLabels(page, quillet::LabelSettings(), someContacts(27));
    QCOMPARE(page.WkXRes, perInch);
    QCOMPARE(page.WkYRes, perInch);
    // Every line within the printable area, none over another.
    QCOMPARE(overlapsOrOutside(sink, printable), QString());
    QCOMPARE(sink.items.size(), 27); // the names (no street or place set)
    if (perInch == 1000.0) {
        // Labels on their grid; those within the printer's margin move inside it.
        QCOMPARE(sink.find("Mr F1 L1")->pos, QPoint(2924, 250));
        QCOMPARE(sink.find("Mr F4 L4")->pos, QPoint(2924, 1357));
    }

    // A report and a letter on the same printer keep inside its margins too, each line
    // clear of the next.
    auto t = table(layouts::contacts(), contacts(60));
    RecordingPageSink reportSink(paper, printable);
    quillet::PrintPage reportPage(reportSink);
    quillet::printReport(reportPage, ReportKind::Addresses, *t, positions(*t, {"LastName", "FirstName", "City"}),
                         quillet::reportCaptions(ReportKind::Addresses, columnNames(layouts::contacts(), 3)),
                         QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    QCOMPARE(overlapsOrOutside(reportSink, printable), QString());
    quillet::LetterContent letter;
    letter.date = QDate(2026, 3, 4);
    letter.returnLastName = "Sender";
    letter.returnFirstName = "Sam";
    letter.returnCity = "Dover";
    letter.greeting = "Dear";
    letter.body = "Hello.";
    letter.closing = "Regards";
    letter.topInches = 0;
    RecordingPageSink letterSink(paper, printable);
    quillet::PrintPage letterPage(letterSink);
    quillet::printLetters(letterPage, letter, {contact("Mr", "A", "B")});
    QCOMPARE(overlapsOrOutside(letterSink, printable), QString());
}

// ---- letters ---------------------------------------------------------------------------

void LayoutTest::addresseeName_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QVariant>("salutation");
    QTest::addColumn<QVariant>("last");
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << QVariant(" Mr ") << QVariant("Smith ") << QVariant(" John") << "Mr Smith John";
    QTest::newRow("1") << 1 << QVariant("Mr") << QVariant("Smith") << QVariant("John") << "Mr John Smith";
    QTest::newRow("2") << 2 << QVariant("Dr") << QVariant("Who") << unset << "Dr Who";
    // A part that is not set (or blank) is left out with its blank.
    QTest::newRow("0 without first name") << 0 << QVariant("Mr") << QVariant("Smith") << unset << "Mr Smith";
    QTest::newRow("1 without salutation") << 1 << unset << QVariant("Smith") << QVariant("John") << "John Smith";
    QTest::newRow("1 blank salutation") << 1 << QVariant("  ") << QVariant("Smith") << QVariant("John") << "John Smith";
    QTest::newRow("2 without salutation") << 2 << unset << QVariant("Smith") << QVariant("John") << "Smith";
    QTest::newRow("nothing set") << 1 << unset << unset << unset << "";
    QTest::newRow("no format") << -1 << QVariant("Mr") << QVariant("Smith") << QVariant("John") << "";
}

void LayoutTest::addresseeName()
{
    QFETCH(int, format);
    QFETCH(QVariant, salutation);
    QFETCH(QVariant, last);
    QFETCH(QVariant, first);
    QFETCH(QString, name);
    QCOMPARE(quillet::addresseeName(contact(salutation, last, first), format), name);
}

void LayoutTest::bodyLinePunctuation_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<int>("markX");
    // The mark right after the measured text: 120 units a character at size 12.
    QTest::newRow("full stop") << "Hello there." << "Hello there" << "." << 500 + 11 * 120;
    QTest::newRow("13 chars") << "Twelve chars." << "Twelve chars" << "." << 500 + 12 * 120;
    QTest::newRow("comma") << "Hi," << "Hi" << "," << 500 + 2 * 120;
    QTest::newRow("semicolon") << "Wait;" << "Wait;" << "" << 0;
    QTest::newRow("plain") << "No mark" << "No mark" << "" << 0;
}

void LayoutTest::bodyLinePunctuation()
{
    QFETCH(QString, line);
    QFETCH(QString, printed);
    QFETCH(QString, mark);
    QFETCH(int, markX);
    quillet::LetterContent letter;
    letter.body = QStringLiteral("First\n") + line;
    letter.topInches = 1.0;
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printLetters(page, letter, {contact("Mr", "A", "B")});
    const auto *text = sink.find(printed);
    QVERIFY(text);
    QCOMPARE(text->pos, QPoint(500, 1000 + 1800));
    if (!mark.isEmpty())
        QCOMPARE(sink.find(mark)->pos, QPoint(markX, 1000 + 1800));
    QCOMPARE(text->fontSize, 12);
}

void LayoutTest::letterPagesAndPositions()
{
    quillet::LetterContent letter;
    letter.date = QDate(2026, 12, 24);
    letter.returnLastName = " Sender ";
    letter.returnFirstName = "Sam";
    letter.returnCity = "Dover";
    letter.returnState = "IL";
    letter.returnZip = "6270";
    letter.greeting = "Dear";
    letter.salutationFormat = 1;
    letter.punctuation = ":";
    letter.closing = "Regards ";
    letter.signature = "Sam Sender";
    letter.topInches = 0.0;

    // An empty body: closing at top + 1.60, signature at top + 1.90.
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printLetters(page, letter,
                          {contact("Mr", "Smith", "John"), contact("Ms", "Jones", "Ann"), contact(unset, "X", "Y")});
    QCOMPARE(sink.title, QStringLiteral("Print Form letters - Quillet"));
    QCOMPARE(sink.pages, 3);
    QCOMPARE(sink.find("12/24/2026", 0)->pos, QPoint(500, 200));
    QCOMPARE(sink.find("Sender", 0)->pos, QPoint(6000, 200));
    QCOMPARE(sink.find("Sam", 0)->pos, QPoint(6000, 400));
    QCOMPARE(sink.find("Dover", 0)->pos, QPoint(6000, 600));
    QCOMPARE(sink.find("IL", 0)->pos, QPoint(7000, 600));
    QCOMPARE(sink.find("6270", 0)->pos, QPoint(7500, 600));
    // Greeting, one blank (120 units at size 12), the name, and the punctuation right
    // after it; the closing's comma right after the closing.
    QCOMPARE(sink.find("Dear", 0)->pos, QPoint(500, 1400));
    QCOMPARE(sink.find("Mr John Smith", 0)->pos, QPoint(500 + 5 * 120, 1400));
    QCOMPARE(sink.find("Ms Ann Jones", 1)->pos, QPoint(500 + 5 * 120, 1400));
    QCOMPARE(sink.find(":", 0)->pos, QPoint(500 + 5 * 120 + 13 * 120, 1400));
    QCOMPARE(sink.find("Regards", 0)->pos, QPoint(6000, 1600));
    QCOMPARE(sink.find(",", 0)->pos, QPoint(6000 + 7 * 120, 1600));
    QCOMPARE(sink.find("Sam Sender", 0)->pos, QPoint(6000, 1900));
    // Without a salutation the name is what is set; the colon follows it.
    QCOMPARE(sink.find("Y X", 2)->pos, QPoint(500 + 5 * 120, 1400));
    QCOMPARE(sink.find(":", 2)->pos, QPoint(500 + 8 * 120, 1400));

    // No greeting and no name: no punctuation either; no closing, no comma.
    letter.greeting.clear();
    letter.closing.clear();
    RecordingPageSink bare;
    quillet::PrintPage barePage(bare);
    quillet::printLetters(barePage, letter, {contact(unset, unset, unset)});
    QVERIFY(!bare.find(":"));
    QVERIFY(!bare.find(","));
    QVERIFY(bare.find("Sam Sender"));
    letter.greeting = "Dear";
    letter.closing = "Regards ";

    // Body lines move the closing down; a final line break adds no line.
    letter.body = "One\nTwo\n";
    letter.topInches = 1.5;
    RecordingPageSink sink2;
    quillet::PrintPage page2(sink2);
    quillet::printLetters(page2, letter, {contact("Mr", "Smith", "John")});
    QCOMPARE(sink2.pages, 1);
    QCOMPARE(sink2.find("Two")->pos, QPoint(500, 1500 + 1600 + 200));
    QCOMPARE(sink2.find("Regards")->pos, QPoint(6000, 1500 + 1600 + 400));
    QCOMPARE(sink2.find("Sam Sender")->pos, QPoint(6000, 1500 + 1900 + 400));

    // No addressee: no job, no page.
    RecordingPageSink sink3;
    quillet::PrintPage page3(sink3);
    quillet::printLetters(page3, letter, {});
    QVERIFY(!sink3.begun);
    QVERIFY(sink3.items.isEmpty());
}

void LayoutTest::longReturnAddressAndGreetingDoNotOverprint()
{
    quillet::LetterContent letter;
    letter.returnLastName = "Featherstonehaugh";
    letter.returnFirstName = "Bartholomew";
    letter.returnCity = "Llanfairpwllgwyngyll";
    letter.returnState = "Gwynedd";
    letter.returnZip = "LL61 5UJ";
    letter.greeting = "To Whom it may concern";
    letter.salutationFormat = 1;
    letter.punctuation = ":";
    letter.closing = "Best Regards and many thanks";
    letter.signature = "Bartholomew Featherstonehaugh-Montgomery";
    letter.body = "Hello.";
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printLetters(page, letter, {contact("Professor", "Featherstonehaugh-Montgomery", "Bartholomew")});
    QCOMPARE(overlapsOrOutside(sink, QRect(0, 0, 8300, 10800)), QString());
    // City, state and zip after each other on the return address's third line.
    const auto *city = sink.find("Llanfairpwllgwyngyll");
    QVERIFY(city);
    bool state = false;
    bool zip = false;
    for (const auto &item : sink.items) {
        state = state || item.text.startsWith("Gwyn");
        zip = zip || item.text.startsWith("LL");
    }
    QVERIFY(state && zip);
    QVERIFY(sink.find("To Whom it may concern"));
    QVERIFY(sink.find(":"));
}

void LayoutTest::longBodyWrapsAndGoesOnOverPages()
{
    quillet::LetterContent letter;
    QStringList body;
    for (int i = 1; i <= 60; ++i)
        body << QStringLiteral("Line %1.").arg(i);
    body[0] = QString("word ").repeated(30) + "end.";
    letter.body = body.join('\n');
    letter.closing = "Regards";
    letter.signature = "Sam";
    letter.topInches = 1.0;
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printLetters(page, letter, {contact("Mr", "A", "B"), contact("Mr", "C", "D")});
    QCOMPARE(overlapsOrOutside(sink, QRect(0, 0, 7800, 10300)), QString());
    QCOMPARE(sink.pages, 4);
    // The long first line wraps at 7.80 in: its end and its full stop on the next line.
    // 60 characters a line at size 12: twelve words, twelve, and the rest.
    QCOMPARE(sink.find(QString("word ").repeated(11) + "word")->pos, QPoint(500, 2600));
    QCOMPARE(sink.find("word word word word word word end")->pos, QPoint(500, 3000));
    QCOMPARE(sink.find(".")->pos, QPoint(500 + 33 * 120, 3000));
    // Page 2 of each letter goes on from the top and ends with closing and signature.
    QCOMPARE(sink.find("Line 60", 1)->page, 1);
    QCOMPARE(sink.find("Regards", 1)->pos.y(), sink.find("Line 60", 1)->pos.y() + 200);
    QCOMPARE(sink.find("Sam", 1)->pos.y(), sink.find("Line 60", 1)->pos.y() + 500);
    QVERIFY(sink.find("Line 60", 3));
    const auto items = sink.itemsOnPage(1);
    QCOMPARE(items.first().pos.y(), 1200); // top + 0.20
}


// ---- labels ----------------------------------------------------------------------------

void LayoutTest::labelGridFromSettings()
{
    const quillet::LabelSettings defaults;
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printLabels(page, defaults, someContacts(27));
    QCOMPARE(sink.title, QStringLiteral("Print Labels - Quillet"));
    QCOMPARE(sink.find("Mr F0 L0")->pos, QPoint(118, 118));
    QCOMPARE(sink.find("Mr F0 L0")->fontSize, 8);
    QCOMPARE(sink.find("Mr F1 L1")->pos, QPoint(2924, 118));
    QCOMPARE(sink.find("Mr F3 L3")->pos, QPoint(118, 1357)); // 1.35748 in
    QCOMPARE(sink.find("Mr F24 L24")->pos, QPoint(118, 10033));
    // The ninth row holds its three lines on the page: the lines of all labels are as far
    // apart as its room allows.
    QCOMPARE(overlapsOrOutside(sink, QRect(0, 0, 8300, 10800)), QString());

    // Gaps: the "columns" box spaces rows and the "rows" box spaces columns, by their use.
    quillet::LabelSettings s;
    s.rows = 2;
    s.columns = 2;
    s.labelLeft = 5;
    s.lineLeft = 3;
    s.labelTop = 10;
    s.lineTop = 2;
    s.columnSpace = 4;
    s.rowSpace = 6;
    s.fontSize = 11;
    const QPointF first = quillet::labelOrigin(s, 1, 1);
    QCOMPARE(qRound(first.x() * 10000), qRound((8 + 4) / 25.4 * 10000));
    QCOMPARE(qRound(first.y() * 10000), qRound((12 + 6) / 25.4 * 10000));
    const QPointF last = quillet::labelOrigin(s, 2, 2);
    QCOMPARE(qRound(last.x() * 10000), qRound((8 + 8) / 25.4 * 10000 + 4.15 * 10000));
    QCOMPARE(qRound(last.y() * 10000), qRound((12 + 12) / 25.4 * 10000 + 5.40 * 10000));
    RecordingPageSink sink2;
    quillet::PrintPage page2(sink2);
    quillet::printLabels(page2, s, someContacts(1));
    QCOMPARE(sink2.items.first().fontSize, 11);
}

void LayoutTest::labelPages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    QTest::newRow("none: no job") << 0 << 0;
    QTest::newRow("one page") << 26 << 1;
    QTest::newRow("exactly full: no blank page after") << 27 << 1;
    QTest::newRow("28th on page 2") << 28 << 2;
    QTest::newRow("two full pages") << 54 << 2;
}

void LayoutTest::labelPages()
{
    QFETCH(int, count);
    QFETCH(int, pages);
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printLabels(page, quillet::LabelSettings(), someContacts(count));
    QCOMPARE(sink.pages, pages);
    QCOMPARE(sink.ended, count > 0);
    if (count == 28)
        QCOMPARE(sink.find("Mr F27 L27", 1)->pos, QPoint(118, 118));
}

void LayoutTest::labelLines_data()
{
    QTest::addColumn<QVariantList>("fields"); // salutation, last, first, address, address2, city, state, zip
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("full") << QVariantList{"Mr", " Smith", "John ", " 1 Main St ", "Apt 2", "Springfield", "IL", "62701"}
                          << QStringList{"Mr John Smith", "1 Main St", "Apt 2, Springfield, IL 62701"};
    QTest::newRow("no last name") << QVariantList{"Mr", unset, "John", "1 Main St", unset, "Paris", unset, unset}
                                  << QStringList{"Mr", "1 Main St", "Paris"};
    // The name's parts that are set, one blank apart: no leading or double blank.
    QTest::newRow("no salutation") << QVariantList{unset, "Smith", "John", unset, unset, unset, "IL", "62701"}
                                   << QStringList{"John Smith", "", "IL 62701"};
    QTest::newRow("no first name") << QVariantList{" Mr ", "Smith", unset, unset, unset, "Paris", unset, "75001"}
                                   << QStringList{"Mr Smith", "", "Paris, 75001"};
}

void LayoutTest::labelLines()
{
    QFETCH(QVariantList, fields);
    QFETCH(QStringList, lines);
    ContactFields c;
    c.salutation = fields[0];
    c.lastName = fields[1];
    c.firstName = fields[2];
    c.address = fields[3];
    c.address2 = fields[4];
    c.city = fields[5];
    c.state = fields[6];
    c.zip = fields[7];
    QCOMPARE(quillet::labelLines(c), lines);
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printLabels(page, quillet::LabelSettings(), {c});
    // Three lines an equal step apart, as far as the ninth row of the sheet allows:
    // (10.80 - 10.0331 - 0.12) / 2 in (empty lines draw nothing).
    const int pitch = qRound((10.80 - (2 / 25.4 + 8 * 1.20 + 9 / 25.4) - 0.12) / 2 * 1000);
    for (int i = 0; i < 3; ++i)
        if (!lines.at(i).isEmpty())
            QVERIFY(qAbs(sink.find(lines.at(i))->pos.y() - (118 + pitch * i)) <= 1);
}

namespace {

// Contacts with a name, a street and a city, for label sheets.
QList<ContactFields> addressedContacts(int count)
{
    QList<ContactFields> list;
    for (int i = 0; i < count; ++i) {
        ContactFields c = contact("Mr", QStringLiteral("L%1").arg(i), QStringLiteral("F%1").arg(i));
        c.address = QStringLiteral("%1 Main St").arg(i);
        c.city = QStringLiteral("Town%1").arg(i);
        list << c;
    }
    return list;
}

} // namespace

void LayoutTest::placeLineKeepsStateAndPostalCode_data()
{
    QTest::addColumn<QVariantList>("fields"); // address2, city, state, zip
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("tail"); // the label's lines from the third on
    // The label is 2.00 in wide: 25 characters at size 8 (80 units each).
    QTest::newRow("fits whole") << QVariantList{unset, "Paris", unset, "75001"} << 3
                                << QStringList{"Paris, 75001"};
    QTest::newRow("long city shortened, zip whole")
        << QVariantList{unset, "Saint-Rémy-de-Provence", unset, "13210"} << 3
        << QStringList{QStringLiteral("Saint-Rémy-de-Pr…, 13210")};
    QTest::newRow("second address line on its own line")
        << QVariantList{"Résidence Les Oliviers Bât. B", "Arles", unset, "13200"} << 4
        << QStringList{"Résidence Les Oliviers Bât. B", "Arles, 13200"};
    QTest::newRow("no room: second address line shortened first")
        << QVariantList{"Résidence Les Oliviers Bât. B", "Arles", unset, "13200"} << 3
        << QStringList{QStringLiteral("Résidence…, Arles, 13200")};
    QTest::newRow("long state and zip: city left out")
        << QVariantList{unset, "Springfield", "Massachusetts", "01101-1234"} << 3
        << QStringList{"Massachusetts 01101-1234"};
}

void LayoutTest::placeLineKeepsStateAndPostalCode()
{
    QFETCH(QVariantList, fields);
    QFETCH(int, maxLines);
    QFETCH(QStringList, tail);
    ContactFields c = contact("Mr", "Smith", "John");
    c.address = "1 Main St";
    c.address2 = fields[0];
    c.city = fields[1];
    c.state = fields[2];
    c.zip = fields[3];
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    page.begin("t");
    page.setFontSize(8);
    const QStringList lines = quillet::labelLinesToFit(page, c, 2.00, maxLines);
    QCOMPARE(lines.mid(0, 2), (QStringList{"Mr John Smith", "1 Main St"}));
    QCOMPARE(lines.mid(2), tail);

    // On a sheet: the default label has room for a fourth line, the ninth row not.
    c.address2 = "Building C, Staircase 4, Floor 12, Flat 1207";
    c.city = "Saint-Rémy-de-Provence";
    c.zip = "13210";
    RecordingPageSink sheet;
    quillet::PrintPage sheetPage(sheet);
    quillet::printLabels(sheetPage, quillet::LabelSettings(), QList<ContactFields>(25, c));
    QStringList first, last;
    for (const auto &item : sheet.items) {
        if (item.pos.x() != 118)
            continue;
        if (item.pos.y() < 1200)
            first << item.text;
        else if (item.pos.y() > 10000)
            last << item.text;
    }
    QCOMPARE(first.size(), 4);
    QVERIFY2(first.at(3).endsWith("13210") && first.at(3).startsWith("Saint-"), qPrintable(first.join('|')));
    QCOMPARE(last.size(), 3);
    QVERIFY2(last.at(2).endsWith("13210"), qPrintable(last.join('|')));
    QCOMPARE(overlapsOrOutside(sheet, QRect(0, 0, 8300, 10800)), QString());
}

// "Start Print mms from Label Top/Left" move the text within its label; they are not kept
// free again at the label's foot and right edge.
void LayoutTest::startOffsetsCountOnce()
{
    quillet::LabelSettings top;
    top.lineTop = 16;
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printLabels(page, top, addressedContacts(27));
    // The chosen font; eight rows a page, as the ninth has no room below 10.62 in.
    for (const auto &item : sink.items)
        QCOMPARE(item.fontSize, 8);
    QCOMPARE(sink.pages, 2);
    QCOMPARE(sink.find("Mr F0 L0")->pos, QPoint(118, qRound(18 / 25.4 * 1000)));
    QVERIFY(sink.find("Town23", 0));
    QVERIFY(sink.find("Town24", 1));
    QCOMPARE(overlapsOrOutside(sink, QRect(0, 0, 8300, 10800)), QString());

    quillet::LabelSettings left;
    left.lineLeft = 40;
    RecordingPageSink sink2;
    quillet::PrintPage page2(sink2);
    quillet::printLabels(page2, left, addressedContacts(3));
    for (int c = 1; c <= 3; ++c) {
        const auto *name = sink2.find(QStringLiteral("Mr F%1 L%1").arg(c - 1));
        QVERIFY2(name, qPrintable(sink2.textsOnPage(0).join('|')));
        QCOMPARE(name->pos.x(), qRound(quillet::labelOrigin(left, c, 1).x() * 1000));
    }
    for (const auto &item : sink2.items)
        QVERIFY2(!item.text.endsWith(QChar(0x2026)), qPrintable(item.text));
}

// Lines stand a line height apart at least: at 30 points only two lines fit a label, and
// the third is left out whole.
void LayoutTest::largeFontNeverOverprints()
{
    quillet::LabelSettings s;
    s.fontSize = 30;
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printLabels(page, s, addressedContacts(3));
    QCOMPARE(overlapsOrOutside(sink, QRect(0, 0, 8300, 10800)), QString());
    const auto *name = sink.find("Mr F0 L0");
    const auto *street = sink.find("0 Main St");
    QVERIFY(name && street);
    QCOMPARE(name->fontSize, 30);
    QVERIFY(street->pos.y() - name->pos.y() >= 30 * 15);
    QVERIFY(!sink.find("Town0"));
}

void LayoutTest::unreadableLabelGridIsRefused()
{
    QVERIFY(quillet::labelGridProblem(quillet::LabelSettings()).isEmpty());
    quillet::LabelSettings tiny;
    tiny.rows = 50;
    tiny.columns = 50;
    QVERIFY(!quillet::labelGridProblem(tiny).isEmpty());
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printLabels(page, tiny, addressedContacts(3));
    QVERIFY(!sink.begun);
    QVERIFY(sink.items.isEmpty());
}

void LayoutTest::valueUsesTheRoomUpToTheNextValue_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<bool>("whole");
    const QVariantMap alone{{"Date", "1/2/2026"}, {"EventDescription", "Dentist appt nr 12"}};
    QTest::newRow("one column") << QStringList{"EventDescription"} << alone << true;
    QTest::newRow("next values not set")
        << QStringList{"EventDescription", "Event", "ETime", "BTime"}
        << QVariantMap{{"Date", "1/2/2026"}, {"EventDescription", "Dentist appt nr 12"}, {"BTime", "10:00"}} << true;
    QTest::newRow("nothing to the right") << QStringList{"EventDescription", "Event", "ETime"} << alone << true;
    QTest::newRow("next value set")
        << QStringList{"EventDescription", "Event"}
        << QVariantMap{{"Date", "1/2/2026"}, {"EventDescription", "Dentist appt nr 12"}, {"Event", "x"}} << false;
}

void LayoutTest::valueUsesTheRoomUpToTheNextValue()
{
    QFETCH(QStringList, columns);
    QFETCH(QVariantMap, record);
    QFETCH(bool, whole);
    auto t = table(layouts::appointments(), {record});
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printReport(page, ReportKind::Schedules, *t, positions(*t, columns),
                         quillet::reportCaptions(ReportKind::Schedules, columnNames(layouts::appointments(), 1)),
                         QDateTime::currentDateTime());
    QCOMPARE(overlapsOrOutside(sink, QRect(0, 0, 8300, 10800)), QString());
    const RecordingPageSink::Item *value = nullptr;
    for (const auto &item : sink.items)
        if (item.text.startsWith("Dentist"))
            value = &item;
    QVERIFY(value);
    if (whole) {
        QCOMPARE(value->text, QStringLiteral("Dentist appt nr 12"));
    } else {
        QVERIFY(value->text.endsWith(QChar(0x2026)));
        QVERIFY(value->box().right() <= 1450 - 80);
    }
}

// Columns after a note's text or picture stand under their captions, with or without a
// picture; the note's text hangs below its column, the picture below the line.
void LayoutTest::noteColumnsStayUnderTheirCaptions()
{
    const QByteArray png = redSquarePng();
    auto t = table(layouts::notes(),
                   {{{"NoteName", "pictured"}, {"Note", "one\ntwo"}, {"Picture1", png}, {"URL1", "u1a"}, {"URL2", "u2a"}},
                    {{"NoteName", "plain"}, {"Note", "three"}, {"URL1", "u1b"}, {"URL2", "u2b"}}});
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printReport(page, ReportKind::Notes, *t, positions(*t, {"NoteName", "Note", "Picture1", "URL1", "URL2"}),
                         quillet::reportCaptions(ReportKind::Notes, columnNames(layouts::notes(), 1)),
                         QDateTime::currentDateTime());
    QCOMPARE(overlapsOrOutside(sink, QRect(0, 0, 8300, 10800)), QString());
    for (const char *value : {"u1a", "u1b"})
        QCOMPARE(sink.find(value)->pos.x(), sink.find("URL 1")->pos.x());
    for (const char *value : {"u2a", "u2b"})
        QCOMPARE(sink.find(value)->pos.x(), sink.find("URL 2")->pos.x());
    // Each record's values on its first line; the note's text below its column.
    const int y = sink.find("pictured")->pos.y();
    QCOMPARE(sink.find("u1a")->pos.y(), y);
    QCOMPARE(sink.find("one")->pos, QPoint(sink.find("Note")->pos.x(), y + 200));
    QCOMPARE(sink.find("two")->pos, QPoint(sink.find("Note")->pos.x(), y + 420));
    QCOMPARE(sink.find("u1b")->pos.y(), sink.find("plain")->pos.y());
}

// A record that does not fit below the last one but fits a page moves to the next page
// whole: no record leaves lines alone at the top of a page.
void LayoutTest::recordMovesWholeToTheNextPage()
{
    QList<QVariantMap> records;
    for (int i = 0; i < 30; ++i)
        records << QVariantMap{{"LastName", QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'))},
                               {"Comments", QStringLiteral("a%1\nb%1\nc%1\nd%1").arg(i)}};
    auto t = table(layouts::contacts(), records);
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printReport(page, ReportKind::Addresses, *t, positions(*t, {"LastName", "Comments"}),
                         quillet::reportCaptions(ReportKind::Addresses, columnNames(layouts::contacts(), 3)),
                         QDateTime::currentDateTime());
    QVERIFY(sink.pages >= 3);
    for (int i = 0; i < 30; ++i) {
        const auto *first = sink.find(QStringLiteral("a%1").arg(i));
        const auto *last = sink.find(QStringLiteral("d%1").arg(i));
        QVERIFY(first && last);
        QCOMPARE(last->page, first->page);
    }
    QCOMPARE(overlapsOrOutside(sink, QRect(0, 0, 8300, 10600)), QString());
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
