// Page layouts of the reports, letters and labels, recorded without a printer. The
// recorder's page is 1000 units per inch, so positions read as thousandths of an inch.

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
    auto t = std::make_unique<ClientDataSet>();
    t->setFieldDefs(defs);
    t->createDataSet();
    for (const QVariantMap &r : records) {
        t->append();
        for (auto it = r.begin(); it != r.end(); ++it)
            t->setValue(it.key(), it.value());
        t->post();
    }
    return t;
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

    // ---- letters --------------------------------------------------------------------------
    void addresseeName_data();
    void addresseeName();
    void bodyLinePunctuation_data();
    void bodyLinePunctuation();
    void letterPagesAndPositions();

    // ---- labels ---------------------------------------------------------------------------
    void labelGridFromSettings();
    void labelPages_data();
    void labelPages();
    void labelLines_data();
    void labelLines();
};

void LayoutTest::reportPagination_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastRowY");
    QTest::newRow("one") << 1 << 1 << 840;
    QTest::newRow("44 fill a page") << 44 << 1 << 9440;
    QTest::newRow("45th starts page 2") << 45 << 2 << 840;
    QTest::newRow("89 on three pages") << 89 << 3 << 840;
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
    QCOMPARE(result.PRINT_Y, 6400);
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
    auto t = table(layouts::notes(), {});
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    quillet::printReport(page, ReportKind::Notes, *t, {1}, {}, QDateTime::currentDateTime());
    QVERIFY(sink.begun);
    QVERIFY(sink.ended);
    QCOMPARE(sink.title, QStringLiteral("Clipboard Notes Report"));
    QCOMPARE(sink.pages, 1);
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
    QTest::newRow("addresses 2") << int(ReportKind::Addresses) << 2 << QList<int>{400, 1750} << 640 << 1040;
    QTest::newRow("addresses 6") << int(ReportKind::Addresses) << 6
                                 << QList<int>{400, 1750, 3100, 4450, 5800, 7150} << 840 << 1440;
    QTest::newRow("addresses 7") << int(ReportKind::Addresses) << 7
                                 << QList<int>{400, 1750, 3100, 4450, 5800, 7150, 400} << 840 << 1440;
    QTest::newRow("schedules 8") << int(ReportKind::Schedules) << 8
                                 << QList<int>{400, 1450, 2500, 3550, 4600, 5650, 6700, 7750} << 840 << 1440;
    QTest::newRow("notes 3") << int(ReportKind::Notes) << 3 << QList<int>{400, 1800, 3200} << 640 << 1040;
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
        captions << QStringLiteral("Cap%1").arg(i);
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
    const auto *rule = sink.find(QString(154, QLatin1Char('-')));
    QVERIFY(rule);
    QCOMPARE(rule->pos, QPoint(400, ruleY));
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
        idPrinted = idPrinted || (item.text == QLatin1String("1") && item.pos == QPoint(400, 840));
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

void LayoutTest::noteLinesAndPictureStackBelowTheRow()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto t = table(layouts::notes(),
                   {{{"NoteName", "first"}, {"Note", "one\ntwo\nthree"}, {"URL1", "u1"}, {"Picture1", png}},
                    {{"NoteName", "second"}, {"Note", "solo"}}});
    RecordingPageSink sink;
    quillet::PrintPage page(sink);
    const QStringList names = columnNames(layouts::notes(), 1);
    quillet::printReport(page, ReportKind::Notes, *t, positions(*t, {"NoteName", "Note", "URL1", "Picture1"}),
                         quillet::reportCaptions(ReportKind::Notes, names), QDateTime::currentDateTime());
    const int y = sink.find("first")->pos.y();
    QCOMPARE(y, 840);
    QCOMPARE(sink.find("one")->pos, QPoint(1800, y));
    QCOMPARE(sink.find("two")->pos, QPoint(1800, y + 220));
    QCOMPARE(sink.find("three")->pos, QPoint(1800, y + 440));
    QCOMPARE(sink.find("u1")->pos, QPoint(3200, y));
    QList<RecordingPageSink::Item> images;
    for (const auto &item : sink.items)
        if (item.isImage)
            images << item;
    QCOMPARE(images.size(), 1); // the second note has no picture
    QCOMPARE(images.first().imageRect, QRect(1260, y + 200, 1900, 1900));
    // The next note starts below the picture.
    QCOMPARE(sink.find("second")->pos.y(), y + 2400);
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
    QCOMPARE(sink.find("Time")->pos, QPoint(300, 320));
    QVERIFY(sink.find("9:05:07 AM"));
    QCOMPARE(sink.find("Page No")->pos, QPoint(7010, 200));
    QCOMPARE(sink.find("1")->pos, QPoint(7800, 200));
    // Title centred: 15 characters at size 15 measure 2250 units.
    QCOMPARE(sink.find("Schedule Report")->pos, QPoint((8300 - 2250) / 2, 200));
    // The appointment text prints on one line in its own slot.
    QCOMPARE(sink.find("a b")->pos.x(), 1450);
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
    QTest::newRow("0 without first name") << 0 << QVariant("Mr") << QVariant("Smith") << unset << "";
    QTest::newRow("1 without salutation") << 1 << unset << QVariant("Smith") << QVariant("John") << "";
    QTest::newRow("2 without salutation") << 2 << unset << QVariant("Smith") << QVariant("John") << "";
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
    QTest::newRow("full stop") << "Hello there." << "Hello there" << "." << 1600;
    QTest::newRow("13 chars") << "Twelve chars." << "Twelve chars" << "." << 1700;
    QTest::newRow("comma") << "Hi," << "Hi" << "," << 700;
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
    letter.returnCity = "Springfield";
    letter.returnState = "IL";
    letter.returnZip = "62701";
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
    QCOMPARE(sink.find("Springfield", 0)->pos, QPoint(6000, 600));
    QCOMPARE(sink.find("IL", 0)->pos, QPoint(7000, 600));
    QCOMPARE(sink.find("62701", 0)->pos, QPoint(7500, 600));
    QCOMPARE(sink.find("Dear", 0)->pos, QPoint(500, 1400));
    QCOMPARE(sink.find("Mr John Smith", 0)->pos, QPoint(1600, 1400));
    QCOMPARE(sink.find("Ms Ann Jones", 1)->pos, QPoint(1600, 1400));
    QCOMPARE(sink.find(":", 0)->pos, QPoint(3000, 1400));
    QCOMPARE(sink.find("Regards", 0)->pos, QPoint(6000, 1600));
    QCOMPARE(sink.find(",", 0)->pos, QPoint(7000, 1600));
    QCOMPARE(sink.find("Sam Sender", 0)->pos, QPoint(6000, 1900));
    // Without a salutation the name is empty: greeting and punctuation only.
    QCOMPARE(sink.textsOnPage(2).filter(QRegularExpression("X|Y")).size(), 0);
    QVERIFY(sink.find("Dear", 2));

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

    // No addressee: the job begins and ends with nothing on its page.
    RecordingPageSink sink3;
    quillet::PrintPage page3(sink3);
    quillet::printLetters(page3, letter, {});
    QVERIFY(sink3.begun && sink3.ended);
    QVERIFY(sink3.items.isEmpty());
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
    QTest::newRow("none") << 0 << 1;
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
    QVERIFY(sink.ended);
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
    QTest::newRow("no salutation") << QVariantList{unset, "Smith", "John", unset, unset, unset, "IL", "62701"}
                                   << QStringList{" John Smith", "", "IL 62701"};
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
    // Three lines 0.40 in apart (empty lines draw nothing).
    for (int i = 0; i < 3; ++i)
        if (!lines.at(i).isEmpty())
            QCOMPARE(sink.find(lines.at(i))->pos.y(), 118 + 400 * i);
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
