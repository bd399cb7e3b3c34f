// Form letters laid out on a recording page: the addressee's name, the body's lines and
// their punctuation, where each part of the letter stands, long letters over pages.

#include "layoutfixtures.h"
#include "datetimetext.h"
#include "letterlayout.h"

#include <QtTest>

using layouttest::RecordingPageSink;
using layouttest::contact;
using layouttest::overlapsOrOutside;
using layouttest::unset;

class LetterLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quillet::DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void addresseeName_data();
    void addresseeName();
    void bodyLinePunctuation_data();
    void bodyLinePunctuation();
    void letterPagesAndPositions();
    void longReturnAddressAndGreetingDoNotOverprint();
    void longBodyWrapsAndGoesOnOverPages();
};

void LetterLayoutTest::addresseeName_data()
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

void LetterLayoutTest::addresseeName()
{
    QFETCH(int, format);
    QFETCH(QVariant, salutation);
    QFETCH(QVariant, last);
    QFETCH(QVariant, first);
    QFETCH(QString, name);
    QCOMPARE(quillet::addresseeName(contact(salutation, last, first), format), name);
}

void LetterLayoutTest::bodyLinePunctuation_data()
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

void LetterLayoutTest::bodyLinePunctuation()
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

void LetterLayoutTest::letterPagesAndPositions()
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

void LetterLayoutTest::longReturnAddressAndGreetingDoNotOverprint()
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

void LetterLayoutTest::longBodyWrapsAndGoesOnOverPages()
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

QTEST_MAIN(LetterLayoutTest)
#include "tst_letterlayout.moc"
