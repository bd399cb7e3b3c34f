// The account text as it travels between copies: built from column values and cut into
// lines again, every character but the line feed arrives as it was.

#include "accounttext.h"

#include <QtTest>

class AccountTextTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("no-break space") << QStringLiteral("B\u00fcro\u00a0Mail");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b");
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b");
        QTest::newRow("blanks around") << QStringLiteral("  padded  ");
        QTest::newRow("outside the BMP") << QStringLiteral("\U0001F600");
        QTest::newRow("vertical tab, form feed") << QStringLiteral("a\vb\fc");
    }
    void roundTrip()
    {
        QFETCH(QString, value);
        QStringList columns;
        for (int col = 0; col <= 10; ++col)
            columns << value + QString::number(col);
        const QByteArray text = quillet::buildAccountText(columns);
        QVERIFY(text.startsWith("\xEF\xBB\xBF|##|\n"));
        const QStringList lines = quillet::accountTextLines(text);
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines.mid(1), columns);
    }

    void linesOfOtherSenders()
    {
        // CR LF line ends, no byte-order mark, no feed after the last line.
        QCOMPARE(quillet::accountTextLines("|##|\r\nHome\r\n\r\n995"),
                 QStringList({"|##|", "Home", "", "995"}));
        // A value cannot break the text into more lines; missing values go blank.
        const QStringList lines = quillet::accountTextLines(quillet::buildAccountText({"a\nb", "c\rd"}));
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines.at(1), QStringLiteral("a b"));
        QCOMPARE(lines.at(2), QStringLiteral("c d"));
        QCOMPARE(lines.at(11), QString());
    }
};

QTEST_GUILESS_MAIN(AccountTextTest)
#include "tst_accounttext.moc"
