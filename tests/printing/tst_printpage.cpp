// The page model on papers of other sizes: an inch stays an inch where the sheet allows,
// and a smaller sheet shrinks the model evenly (labels and letters alike).

#include "layoutfixtures.h"
#include "datetimetext.h"
#include "labellayout.h"
#include "letterlayout.h"
#include "reportlayout.h"
#include "tablelayouts.h"

#include <QtTest>

using quillet::ReportKind;
using layouttest::RecordingPageSink;
using layouttest::columnNames;
using layouttest::contact;
using layouttest::contacts;
using layouttest::overlapsOrOutside;
using layouttest::positions;
using layouttest::someContacts;
using layouttest::table;

class PrintPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quillet::DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void pageModelScale_data();
    void pageModelScale();
};

void PrintPageTest::pageModelScale_data()
{
    QTest::addColumn<QSize>("paper"); // thousandths of an inch
    QTest::addColumn<double>("perInch");
    QTest::newRow("model") << QSize(8300, 10800) << 1000.0;
    QTest::newRow("A4: true inches") << QSize(8268, 11693) << 1000.0;
    QTest::newRow("Letter: true inches") << QSize(8500, 11000) << 1000.0;
    QTest::newRow("A5: shrunk evenly") << QSize(5827, 8268) << 5827 / 8.30;
}

void PrintPageTest::pageModelScale()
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

QTEST_MAIN(PrintPageTest)
#include "tst_printpage.moc"
