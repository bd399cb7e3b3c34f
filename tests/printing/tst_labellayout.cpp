// Address labels laid out on a recording page: the grid from the settings, pages of
// labels, a label's lines and how they are fitted, large fonts, unreadable grids.

#include "layoutfixtures.h"
#include "datetimetext.h"
#include "labellayout.h"

#include <QtTest>

using layouttest::ContactFields;
using layouttest::RecordingPageSink;
using layouttest::contact;
using layouttest::overlapsOrOutside;
using layouttest::someContacts;
using layouttest::unset;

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

class LabelLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quillet::DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }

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

void LabelLayoutTest::labelGridFromSettings()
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

void LabelLayoutTest::labelPages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    QTest::newRow("none: no job") << 0 << 0;
    QTest::newRow("one page") << 26 << 1;
    QTest::newRow("exactly full: no blank page after") << 27 << 1;
    QTest::newRow("28th on page 2") << 28 << 2;
    QTest::newRow("two full pages") << 54 << 2;
}

void LabelLayoutTest::labelPages()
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

void LabelLayoutTest::labelLines_data()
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

void LabelLayoutTest::labelLines()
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

void LabelLayoutTest::placeLineKeepsStateAndPostalCode_data()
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

void LabelLayoutTest::placeLineKeepsStateAndPostalCode()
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
void LabelLayoutTest::startOffsetsCountOnce()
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
void LabelLayoutTest::largeFontNeverOverprints()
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

void LabelLayoutTest::unreadableLabelGridIsRefused()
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

QTEST_MAIN(LabelLayoutTest)
#include "tst_labellayout.moc"
