// Field reports laid out on a recording page: pages, captions and columns, values in their
// slots, notes and pictures below their rows, records moving to the next page.

#include "layoutfixtures.h"
#include "tablelayouts.h"
#include "datetimetext.h"
#include "reportlayout.h"

#include <QBuffer>
#include <QtTest>

using quillet::ClientDataSet;
using quillet::ReportKind;
using layouttest::RecordingPageSink;
using layouttest::columnNames;
using layouttest::contacts;
using layouttest::overlapsOrOutside;
using layouttest::positions;
using layouttest::table;

namespace {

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

// A small picture as a note's picture column holds it.
QByteArray redSquarePng()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

class ReportLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quillet::DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }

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
};

void ReportLayoutTest::reportPagination_data()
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

void ReportLayoutTest::reportPagination()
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

void ReportLayoutTest::emptyTableBeginsAndEndsWithoutContent()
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

void ReportLayoutTest::captionsAndColumnsFollowTheStep_data()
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

void ReportLayoutTest::captionsAndColumnsFollowTheStep()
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

void ReportLayoutTest::unsetValueKeepsItsSlot()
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

void ReportLayoutTest::allAddressColumnsTakeFourLines()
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

void ReportLayoutTest::noteLinesAndPictureStackBelowTheRow()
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

void ReportLayoutTest::headerCarriesDateTimeAndTitle()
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

void ReportLayoutTest::valuesKeepToTheirSlots()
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

void ReportLayoutTest::valueUsesTheRoomUpToTheNextValue_data()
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

void ReportLayoutTest::valueUsesTheRoomUpToTheNextValue()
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
void ReportLayoutTest::noteColumnsStayUnderTheirCaptions()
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

void ReportLayoutTest::recordGoesOnOnTheNextPage()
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

// A record that does not fit below the last one but fits a page moves to the next page
// whole: no record leaves lines alone at the top of a page.
void ReportLayoutTest::recordMovesWholeToTheNextPage()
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

QTEST_MAIN(ReportLayoutTest)
#include "tst_reportlayout.moc"
