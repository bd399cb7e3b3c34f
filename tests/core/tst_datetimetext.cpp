/*
 * Checks quillet::DateTimeText, a static formatter and parser that turns dates and times into
 * locale-dependent text and back, using Qt Test's data-driven slots. Each _data slot fills a table
 * of rows. The matching test slot runs once per row, fetches the columns with QFETCH, sets the
 * locale, and compares the formats, texts or parsed values. The locale is static state shared by
 * every DateTimeText call, so setLocale must come before formatting or parsing, and cleanup
 * restores it after each run.
 */
#include "datetimetext.h"

#include <QtTest>

using quillet::DateTimeText;

class TestDateTimeText : public QObject {
    Q_OBJECT
private slots:
    // The locale set by setLocale stays in DateTimeText across calls, so it is reset here to keep
    // one test's locale from carrying into the next.
    void cleanup() { DateTimeText::resetLocale(); }

    void formats_data();
    void formats();
    void texts_data();
    void texts();
    void roundTrip_data();
    void roundTrip();
    void midnight_data();
    void midnight();
    void splitAtFirstBlank_data();
    void splitAtFirstBlank();
    void lenientParsing_data();
    void lenientParsing();
    void rejectsGarbage_data();
    void rejectsGarbage();
    void everyLocale();
    void stampIsNow();
};

// Day 5 and month 3 differ, so the expected texts reveal each locale's field order, and hour 14
// shows up as 2 PM in 12-hour locales.
static const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));

void TestDateTimeText::formats_data()
{
    // Expected values are Qt format patterns: yyyy is a four-digit year, AP an upper-case day
    // half, and H or HH a 24-hour clock.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::newRow("en_US") << "en_US" << "M/d/yyyy" << "h:mm:ss AP";
    QTest::newRow("de_DE") << "de_DE" << "dd.MM.yyyy" << "HH:mm:ss";
    QTest::newRow("en_GB") << "en_GB" << "dd/MM/yyyy" << "HH:mm:ss";
    QTest::newRow("ja_JP") << "ja_JP" << "yyyy/MM/dd" << QString::fromUtf8("H時mm分ss秒");
    // Short dates with blanks become numeric and blank-free.
    QTest::newRow("C") << "C" << "d/MM/yyyy" << "HH:mm:ss";
    // Korean puts the day half before the hour, so the time text does not end in AP.
    QTest::newRow("ko_KR") << "ko_KR" << "yyyy.M.d." << QString::fromUtf8("AP h시 m분 s초");
    QTest::newRow("hu_HU") << "hu_HU" << "yyyy.MM.dd." << "H:mm:ss";
    // Zone name in brackets goes with its brackets.
    QTest::newRow("fa_IR") << "fa_IR" << "yyyy/M/d" << "H:mm:ss";
}

void TestDateTimeText::formats()
{
    QFETCH(QString, locale);
    QFETCH(QString, date);
    QFETCH(QString, time);
    // The locale must be set first, since both format getters read it.
    DateTimeText::setLocale(QLocale(locale));
    QCOMPARE(DateTimeText::dateFormat(), date);
    QCOMPARE(DateTimeText::timeFormat(), time);
}

void TestDateTimeText::texts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    QTest::newRow("en_US afternoon") << "en_US" << afternoon << "3/5/2024 2:07:09 PM";
    QTest::newRow("en_US morning, old year") << "en_US" << QDateTime(QDate(1999, 12, 31), QTime(9, 0, 1))
                                             << "12/31/1999 9:00:01 AM";
    // Noon is 12 PM, not 0 PM.
    QTest::newRow("en_US noon") << "en_US" << QDateTime(QDate(2024, 3, 5), QTime(12, 0)) << "3/5/2024 12:00:00 PM";
    // Exact midnight drops the time part entirely, leaving only the date.
    QTest::newRow("en_US midnight") << "en_US" << QDateTime(QDate(2024, 3, 5), QTime(0, 0)) << "3/5/2024";
    QTest::newRow("de_DE") << "de_DE" << afternoon << "05.03.2024 14:07:09";
    QTest::newRow("de_DE midnight") << "de_DE" << QDateTime(QDate(2024, 3, 5), QTime(0, 0)) << "05.03.2024";
    QTest::newRow("en_GB") << "en_GB" << afternoon << "05/03/2024 14:07:09";
    QTest::newRow("ja_JP") << "ja_JP" << afternoon << QString::fromUtf8("2024/03/05 14時07分09秒");
    QTest::newRow("C") << "C" << afternoon << "5/03/2024 14:07:09";
}

void TestDateTimeText::texts()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    DateTimeText::setLocale(QLocale(locale));
    const QString got = DateTimeText::dateTimeText(moment);
    QCOMPARE(got, text);
    // Only ordinary spaces may separate the parts; no-break space U+00A0 and narrow no-break space
    // U+202F must not appear in the output.
    QVERIFY(!got.contains(QChar(0x00A0)) && !got.contains(QChar(0x202F)));
    // Every formatted text must parse back to the exact moment it came from.
    QCOMPARE(DateTimeText::parseDateTime(got), moment);
}

void TestDateTimeText::roundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("moment");
    const QList<QDateTime> moments = {
        afternoon,
        QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1)),
        QDateTime(QDate(2024, 3, 5), QTime(12, 30, 0)),
        QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)),
        QDateTime(QDate(1905, 1, 1), QTime(6, 5, 4)),
        QDateTime(QDate(2099, 12, 31), QTime(0, 0)),
    };
    // 11 locales times 6 moments gives 66 rows, each named like "de_DE 2024-03-05T14:07:09".
    for (const char *name : {"en_US", "de_DE", "en_GB", "ja_JP", "C", "ko_KR", "hu_HU", "bg_BG", "es_US", "sq_AL", "zh_CN"})
        for (const QDateTime &m : moments)
            QTest::addRow("%s %s", name, qPrintable(m.toString(Qt::ISODate))) << QString::fromLatin1(name) << m;
}

void TestDateTimeText::roundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, moment);
    DateTimeText::setLocale(QLocale(locale));
    const QString text = DateTimeText::dateTimeText(moment);
    QCOMPARE(DateTimeText::parseDateTime(text), moment);
    const QString date = DateTimeText::dateText(moment.date());
    // A blank-free date lets callers split a date-and-time text at its first space.
    QVERIFY2(!date.contains(QLatin1Char(' ')), qPrintable(date));
    QCOMPARE(DateTimeText::parseDate(date), moment.date());
    // four-digit year, whatever the locale's short format
    QVERIFY2(date.contains(QLocale(locale).toString(moment.date().year()).remove(QLocale(locale).groupSeparator())),
             qPrintable(date));
    // Times are round-tripped on their own, without a date.
    QCOMPARE(DateTimeText::parseTime(DateTimeText::timeText(moment.time())), moment.time());
}

void TestDateTimeText::midnight_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *name : {"en_US", "de_DE", "en_GB", "ja_JP", "C"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDateTimeText::midnight()
{
    QFETCH(QString, locale);
    DateTimeText::setLocale(QLocale(locale));
    // A leap day checks that day 29 of February formats and parses in every locale listed.
    const QDate day(2024, 2, 29);
    // Midnight gives an empty time text, and an empty time text parses as midnight; together they
    // keep date-only texts round-tripping.
    QCOMPARE(DateTimeText::timeText(QTime(0, 0)), QString());
    QCOMPARE(DateTimeText::parseTime(QString()), QTime(0, 0));
    QCOMPARE(DateTimeText::dateTimeText(QDateTime(day, QTime(0, 0))), DateTimeText::dateText(day));
    QCOMPARE(DateTimeText::parseDateTime(DateTimeText::dateText(day)), QDateTime(day, QTime(0, 0)));
    // one second later is not midnight any more
    QVERIFY(!DateTimeText::timeText(QTime(0, 0, 1)).isEmpty());
}

void TestDateTimeText::splitAtFirstBlank_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *name : {"en_US", "C", "ko_KR", "hu_HU", "sk_SK", "bg_BG"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Appointment code cuts a date-and-time text at its first blank.
void TestDateTimeText::splitAtFirstBlank()
{
    QFETCH(QString, locale);
    DateTimeText::setLocale(QLocale(locale));
    const QString text = DateTimeText::dateTimeText(afternoon);
    // A blank at index 0 would leave an empty date part, so the check requires it to be past the
    // start.
    const int blank = text.indexOf(QLatin1Char(' '));
    QVERIFY(blank > 0);
    QCOMPARE(text.left(blank), DateTimeText::dateText(afternoon.date()));
    // Everything after the first blank is the whole time text, blanks included, for example
    // "2:07:09 PM".
    QCOMPARE(text.mid(blank + 1), DateTimeText::timeText(afternoon.time()));
    QCOMPARE(DateTimeText::parseDate(text.left(blank)), afternoon.date());
    QCOMPARE(DateTimeText::parseTime(text.mid(blank + 1)), afternoon.time());
}

void TestDateTimeText::lenientParsing_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    // U+00A0 is the no-break space and U+202F the narrow no-break space; the parser must treat
    // both like an ordinary space.
    const QString nbsp(QChar(0x00A0));
    const QString nnbsp(QChar(0x202F));
    QTest::newRow("NNBSP before PM") << "en_US" << "3/5/2024 2:07:09" + nnbsp + "PM" << afternoon;
    QTest::newRow("NBSP between date and time") << "en_US" << "3/5/2024" + nbsp + "2:07:09 PM" << afternoon;
    QTest::newRow("lower-case pm") << "en_US" << "3/5/2024 2:07:09 pm" << afternoon;
    QTest::newRow("surrounding blanks") << "en_US" << "  3/5/2024 2:07:09 PM " << afternoon;
    QTest::newRow("blanks doubled") << "en_US" << "3/5/2024  2:07:09  PM" << afternoon;
    // 12 AM maps to hour 0, so 12:30 AM is 00:30, not 12:30.
    QTest::newRow("12 AM is past midnight") << "en_US" << "3/5/2024 12:30:00 AM"
                                            << QDateTime(QDate(2024, 3, 5), QTime(0, 30));
    QTest::newRow("de NBSP") << "de_DE" << "05.03.2024" + nbsp + "14:07:09" << afternoon;
    // The es_US day half "p. m." contains a blank and dots, and the date puts the day first: 5/3
    // is 5 March.
    QTest::newRow("es_US lower-case day half") << "es_US" << "5/3/2024 2:07:09 p. m." << afternoon;
}

void TestDateTimeText::lenientParsing()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    DateTimeText::setLocale(QLocale(locale));
    QCOMPARE(DateTimeText::parseDateTime(text), expected);
}

void TestDateTimeText::rejectsGarbage_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("words") << "next tuesday";
    QTest::newRow("month 13") << "13/5/2024 2:07:09 PM";
    // An hour of 25 fails even though a day half follows it.
    QTest::newRow("hour 25") << "3/5/2024 25:07:09 PM";
    // German text is rejected because every row parses under the en_US format M/d/yyyy.
    QTest::newRow("other locale") << "05.03.2024 14:07:09";
}

void TestDateTimeText::rejectsGarbage()
{
    QFETCH(QString, text);
    DateTimeText::setLocale(QLocale("en_US"));
    QVERIFY(!DateTimeText::parseDateTime(text).isValid());
}

// Every locale Qt knows gives a blank-free, four-digit-year date and reads its own
// texts back. Locales whose digits lie outside the Basic Multilingual Plane are left
// out: Qt's parser does not read them.
void TestDateTimeText::everyLocale()
{
    // Day 3 and month 11 differ, and 01:05:09 is past midnight, so the time part is kept.
    const QDateTime moment(QDate(2031, 11, 3), QTime(1, 5, 9));
    QStringList failures;
    // Any language, script and territory together select every locale Qt has data for.
    const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale &loc : locales) {
        // zeroDigit() returns a string; two UTF-16 units mean a surrogate pair, that is, a digit
        // outside the Basic Multilingual Plane.
        if (loc.zeroDigit().size() > 1)
            continue;
        DateTimeText::setLocale(loc);
        const QString date = DateTimeText::dateText(moment.date());
        const QString text = DateTimeText::dateTimeText(moment);
        // The format checks catch a blank or a two-digit year even when the formatted text happens
        // to look right.
        bool ok = !date.isEmpty() && !date.contains(QLatin1Char(' '))
            && !DateTimeText::dateFormat().contains(QLatin1Char(' '))
            && DateTimeText::dateFormat().contains(QLatin1String("yyyy"))
            && DateTimeText::parseDateTime(text) == moment
            && text.startsWith(date + QLatin1Char(' '));
        // Failures are collected instead of stopping at the first, so one run lists every failing
        // locale with its text.
        if (!ok)
            failures << loc.name() + QLatin1String(": ") + text;
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
}

void TestDateTimeText::stampIsNow()
{
    DateTimeText::setLocale(QLocale("en_US"));
    // Texts carry whole seconds, so the parsed stamp can be up to a second earlier than the
    // current time; widening both ends by a second absorbs that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime stamped = DateTimeText::parseDateTime(DateTimeText::stamp());
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY(stamped.isValid());
    QVERIFY(stamped >= before && stamped <= after);
}

// Supplies main(), which creates the application object and runs the test slots of
// TestDateTimeText.
QTEST_MAIN(TestDateTimeText)
#include "tst_datetimetext.moc"
