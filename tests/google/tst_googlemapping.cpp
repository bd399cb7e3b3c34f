// Google records to and from the data files' records, under two pinned locales and a
// pinned time zone (Europe/Berlin, +01:00 in winter, +02:00 in summer).

#include "datetimetext.h"
#include "googlemapping.h"

#include <QJsonArray>
#include <QTest>

#include <ctime>

using namespace quillet;
using namespace quillet::google;

namespace {

// A start without 'T' is taken as all-day and put under the "date" key; otherwise under
// "dateTime". Both bounds use the same key.
GEvent eventFrom(const QString &start, const QString &end)
{
    const bool allDay = !start.contains(QLatin1Char('T'));
    const QString key = allDay ? QStringLiteral("date") : QStringLiteral("dateTime");
    return GEvent::fromJson({{"summary", "Dentist"},
                             {"description", "Bring the card"},
                             {"start", QJsonObject{{key, start}}},
                             {"end", QJsonObject{{key, end}}}},
                            QStringLiteral("primary"));
}

// What the contacts record holds in the columns a Google contact can fill.
QStringList filled(const QVariantMap &record)
{
    // QVariantMap iterates in key order, so the list comes out sorted by column name, which is why
    // the expected lists are alphabetical.
    QStringList out;
    for (auto it = record.begin(); it != record.end(); ++it)
        out << it.key() + QLatin1Char('=') + it.value().toString();
    return out;
}

} // namespace

class GoogleMappingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Setting TZ then calling tzset makes the local zone Europe/Berlin for every conversion
        // that follows.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    // Each case sets its own locale; resetting after every row stops one row's locale leaking into
    // the next.
    void cleanup() { DateTimeText::resetLocale(); }

    void contactToRecord_data()
    {
        QTest::addColumn<GContact>("contact");
        QTest::addColumn<QStringList>("record");
        // Columns present whatever the contact holds: Comments and MiddleName even when empty, and
        // LastUpdated from the date passed in, 2024-05-03 as 5/3/2024.
        const QStringList always{"Comments=", "FirstName=Ann", "LastName=Carter", "LastUpdated=5/3/2024", "MiddleName="};
        GContact c;
        c.firstName = QStringLiteral("Ann");
        c.lastName = QStringLiteral("Carter");
        QTest::newRow("nothing but a name") << c << always;

        GContact one = c;
        one.addresses = {{"1 Main St", "Springfield", "IL", "62701"}};
        one.phones = {QStringLiteral("555-0100")};
        one.emails = {QStringLiteral("ann@example.com")};
        one.notes = QStringLiteral("Met at the fair");
        QTest::newRow("one of each")
            << one
            << QStringList{"Address=1 Main St", "City=Springfield", "Comments=Met at the fair", "Email1=ann@example.com",
                           "FirstName=Ann", "LastName=Carter", "LastUpdated=5/3/2024", "MiddleName=",
                           "Phone1=555-0100", "StateProv=IL", "ZipCode=62701"};

        GContact three = c;
        three.addresses = {{"1 Main St", "Springfield", "IL", "62701"}, {"PO Box 9", "Shelbyville", "KY", "40065"},
                           {"3 Elm Rd", "Ogdenville", "OR", "97001"}};
        three.phones = {QStringLiteral("555-0100"), QStringLiteral("555-0101"), QStringLiteral("555-0102")};
        three.emails = {QStringLiteral("a@example.com"), QStringLiteral("b@example.com"), QStringLiteral("c@example.com")};
        // Only the first two addresses are kept: the first fills Address, City, StateProv and
        // ZipCode, the second only Address2; the third is dropped, as are the third phone and
        // e-mail.
        QTest::newRow("three addresses, three phones")
            << three
            << QStringList{"Address=1 Main St", "Address2=PO Box 9", "City=Springfield", "Comments=",
                           "Email1=a@example.com", "Email2=b@example.com", "FirstName=Ann", "LastName=Carter",
                           "LastUpdated=5/3/2024", "MiddleName=", "Phone1=555-0100", "Phone2=555-0101",
                           "StateProv=IL", "ZipCode=62701"};

        // An address Google gives as formatted text only: one line, the missing parts Null.
        const GContact formatted = GContact::fromJson(QJsonObject{
            {"names", QJsonArray{QJsonObject{{"givenName", "Ann"}, {"familyName", "Carter"}}}},
            {"addresses", QJsonArray{QJsonObject{{"formattedValue", "12 High St\nLeeds LS1 4AP\n\nUK"}},
                                     QJsonObject{{"streetAddress", "Flat 2\r\nMill Lane"}, {"city", ""}}}}});
        // The formatted text "12 High St\nLeeds LS1 4AP\n\nUK" becomes three parts joined by ", "
        // with the empty line skipped; "Flat 2\r\nMill Lane" is joined the same way, and the empty
        // city adds no City column.
        QTest::newRow("formatted address only")
            << formatted
            << QStringList{"Address=12 High St, Leeds LS1 4AP, UK", "Address2=Flat 2, Mill Lane", "Comments=",
                           "FirstName=Ann", "LastName=Carter", "LastUpdated=5/3/2024", "MiddleName="};

        // LastName holds 50, MiddleName 30, ZipCode 10: cut where a character ends.
        GContact longer = c;
        // 49 'x' plus the emoji's two UTF-16 units would end at unit 51; cutting at 50 would split
        // the pair, so the name keeps only the 49 'x'.
        longer.lastName = QString(49, QLatin1Char('x')) + QString::fromUtf8("\U0001F600") + QStringLiteral("tail");
        // 29 'm' plus 'e' make 30 units, but the combining accent follows, so cutting there would
        // strip the 'e' of its accent; the 'e' goes too and 29 'm' remain.
        longer.middleName = QString(29, QLatin1Char('m')) + QString::fromUtf8("e\u0301") + QStringLiteral("z");
        // "SW1A 1AA-EXTRA" cut to 10 units gives "SW1A 1AA-E".
        longer.addresses = {{"Street", "City", "Region", "SW1A 1AA-EXTRA"}};
        QTest::newRow("over-long texts")
            << longer
            << QStringList{"Address=Street", "City=City", "Comments=", "FirstName=Ann",
                           "LastName=" + QString(49, QLatin1Char('x')), "LastUpdated=5/3/2024",
                           "MiddleName=" + QString(29, QLatin1Char('m')), "StateProv=Region", "ZipCode=SW1A 1AA-E"};
    }

    void contactToRecord()
    {
        QFETCH(GContact, contact);
        QFETCH(QStringList, record);
        DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // The record is stamped with the fixed date 2024-05-03 so the expected LastUpdated text
        // does not depend on today.
        QCOMPARE(filled(contactRecord(contact, QDate(2024, 5, 3))), record);
    }

    void cutToWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("cut");
        QTest::newRow("short") << "abc" << 5 << "abc";
        QTest::newRow("exact") << "abcde" << 5 << "abcde";
        QTest::newRow("plain") << "abcdef" << 5 << "abcde";
        // The emoji would take units 5 and 6; width 5 would split it, so the cut backs off to 4.
        QTest::newRow("inside a surrogate pair") << QString::fromUtf8("abcd\U0001F600") << 5 << "abcd";
        // Here the emoji fills units 4 and 5 exactly, so it stays whole and only 'z' is dropped.
        QTest::newRow("after a surrogate pair") << QString::fromUtf8("abc\U0001F600z") << 5 << QString::fromUtf8("abc\U0001F600");
        // The accent binds to 'e', so a cut at 5 takes the whole 'e' away, leaving 4.
        QTest::newRow("before an accent") << QString::fromUtf8("abcde\u0301") << 5 << "abcd";
    }

    void cutToWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, cut);
        QCOMPARE(google::cutToWidth(text, width), cut);
    }

    void eventToAppointment_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("texts"); // date, begin, end
        const QString en = QStringLiteral("en_US"), de = QStringLiteral("de_DE");
        for (const QString &loc : {en, de}) {
            const bool us = loc == en;
            QTest::addRow("%s timed, summer offset", qPrintable(loc))
                << loc << "2024-05-03T14:30:00+02:00" << "2024-05-03T15:45:00+02:00"
                << (us ? QStringList{"5/3/2024", "2:30:00 PM", "3:45:00 PM"} : QStringList{"03.05.2024", "14:30:00", "15:45:00"});
            // 09:00 at -05:00 is 14:00 UTC, which is 15:00 in Berlin's winter offset of +01:00.
            QTest::addRow("%s timed, another zone", qPrintable(loc))
                << loc << "2024-01-10T09:00:00-05:00" << "2024-01-10T09:30:00-05:00"
                << (us ? QStringList{"1/10/2024", "3:00:00 PM", "3:30:00 PM"} : QStringList{"10.01.2024", "15:00:00", "15:30:00"});
            // 23:30 UTC on 31 December is 00:30 on 1 January in Berlin, so the date moves to the
            // next day.
            QTest::addRow("%s UTC, the next day here", qPrintable(loc))
                << loc << "2024-12-31T23:30:00Z" << "2025-01-01T00:15:00Z"
                << (us ? QStringList{"1/1/2025", "12:30:00 AM", "1:15:00 AM"} : QStringList{"01.01.2025", "00:30:00", "01:15:00"});
            // A start of exactly midnight gives an empty begin time rather than "12:00:00 AM" or
            // "00:00:00".
            QTest::addRow("%s starts at midnight", qPrintable(loc))
                << loc << "2024-05-03T00:00:00+02:00" << "2024-05-03T01:00:00+02:00"
                << (us ? QStringList{"5/3/2024", "", "1:00:00 AM"} : QStringList{"03.05.2024", "", "01:00:00"});
            // An all-day event gives empty begin and end times.
            QTest::addRow("%s all day", qPrintable(loc))
                << loc << "2024-05-03" << "2024-05-04"
                << (us ? QStringList{"5/3/2024", "", ""} : QStringList{"03.05.2024", "", ""});
        }
    }

    void eventToAppointment()
    {
        QFETCH(QString, locale);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, texts);
        DateTimeText::setLocale(QLocale(locale));
        const GEvent event = eventFrom(start, end);
        const AppointmentTexts t = appointmentTexts(event);
        QCOMPARE((QStringList{t.date, t.bTime, t.eTime}), texts);

        // 0xFF112233 must come back unchanged in SchdBkClr; the other values in the brace list are
        // not checked here.
        const QVariantMap r = appointmentRecord(event, {1, 2, 0xFF112233u, 4}, QStringLiteral("stamp"));
        QCOMPARE(r.value("Date").toString(), texts.at(0));
        // Date and DispDate both get the same date text.
        QCOMPARE(r.value("DispDate").toString(), texts.at(0));
        QCOMPARE(r.value("BTime").toString(), texts.at(1));
        QCOMPARE(r.value("ETime").toString(), texts.at(2));
        QCOMPARE(r.value("EventDescription").toString(), QStringLiteral("Dentist"));
        QCOMPARE(r.value("Event").toString(), QStringLiteral("Bring the card"));
        QCOMPARE(r.value("SchdBkClr").toLongLong(), 0xFF112233LL);
        QCOMPARE(r.value("LastUpdated").toString(), QStringLiteral("stamp"));
        // Exactly 11 columns, and no ID column.
        QCOMPARE(r.size(), 11);
        QVERIFY(!r.contains("ID"));
    }

    void recordToContact()
    {
        const QVariantMap record{{"LastName", "Carter"},   {"FirstName", "Ann"},       {"Salutation", "Ms"},
                                 {"Address", "1 Main St"}, {"Address2", "Flat 2"},     {"City", "Springfield"},
                                 {"ZipCode", "62701"},     {"Phone1", "555-0100"},     {"Email2", "ann@example.com"},
                                 {"Comments", "note"},     {"LastUpdated", "5/3/2024"}, {"SndBrthCrd", true}};
        const QJsonObject expected{
            {"names", QJsonArray{QJsonObject{{"familyName", "Carter"}, {"givenName", "Ann"}}}},
            {"addresses", QJsonArray{QJsonObject{{"streetAddress", "1 Main St"}, {"city", "Springfield"}, {"postalCode", "62701"}}}},
            {"phoneNumbers", QJsonArray{QJsonObject{{"value", "555-0100"}}}},
            {"emailAddresses", QJsonArray{QJsonObject{{"value", "ann@example.com"}}}},
            {"biographies", QJsonArray{QJsonObject{{"value", "note"}, {"contentType", "TEXT_PLAIN"}}}}};
        QCOMPARE(contactFromRecord(record).toJson(), expected);

        // No Address: no postal address at all, even with a city.
        const QVariantMap noAddress{{"LastName", "Carter"}, {"City", "Springfield"}, {"Address", QVariant()}};
        QCOMPARE(contactFromRecord(noAddress).toJson(),
                 (QJsonObject{{"names", QJsonArray{QJsonObject{{"familyName", "Carter"}}}}}));
    }

    void appointmentTimes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time"); // invalid: not a time
        const QString en = QStringLiteral("en_US"), de = QStringLiteral("de_DE");
        QTest::newRow("afternoon") << en << "2:30:00 PM" << QTime(14, 30);
        QTest::newRow("noon hour") << en << "12:15:00 PM" << QTime(12, 15);
        // With AM, hour 12 means the hour after midnight, so 12:15 AM is 0:15; with PM, hour 12
        // stays 12.
        QTest::newRow("hour after midnight") << en << "12:15:00 AM" << QTime(0, 15);
        QTest::newRow("one o'clock") << en << "1:00:00 PM" << QTime(13, 0);
        QTest::newRow("24-hour text") << en << "09:05:00" << QTime(9, 5);
        QTest::newRow("no seconds, hour after midnight") << en << "12:30 AM" << QTime(0, 30);
        // An empty text is read as midnight rather than refused.
        QTest::newRow("empty is midnight") << en << "" << QTime(0, 0);
        QTest::newRow("German") << de << "14:30:00" << QTime(14, 30);
        // A de_DE locale still accepts a 12-hour text with PM.
        QTest::newRow("German reading a 12-hour text") << de << "2:30:00 PM" << QTime(14, 30);
        QTest::newRow("no colon") << en << "noon" << QTime();
        QTest::newRow("hour out of range") << de << "25:00" << QTime();
        QTest::newRow("minute not a number") << de << "7:x5" << QTime();
    }

    void appointmentTimes()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QTime, time);
        DateTimeText::setLocale(QLocale(locale));
        const std::optional<QTime> got = appointmentTime(text);
        // A refused text gives no value at all, which the invalid QTime in the row marks.
        QCOMPARE(got.has_value(), time.isValid());
        if (got)
            QCOMPARE(*got, time);
    }

    void appointmentToEvent_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("start"); // RFC 3339, "" when refused
        QTest::addColumn<QString>("finish");
        QTest::newRow("en noon") << "en_US" << "5/3/2024" << "12:30:00 PM" << "1:00:00 PM"
                                 << "2024-05-03T12:30:00+02:00" << "2024-05-03T13:00:00+02:00";
        QTest::newRow("en winter") << "en_US" << "1/10/2024" << "9:00:00 AM" << "9:05:00 AM"
                                   << "2024-01-10T09:00:00+01:00" << "2024-01-10T09:05:00+01:00";
        // Ending at midnight (no end time): the close of the day, as the planner shows it.
        QTest::newRow("de until midnight") << "de_DE" << "03.05.2024" << "22:00:00" << ""
                                           << "2024-05-03T22:00:00+02:00" << "2024-05-04T00:00:00+02:00";
        // Midnight to midnight: a day's event, by dates.
        QTest::newRow("en all day") << "en_US" << "5/3/2024" << "" << "" << "2024-05-03" << "2024-05-04";
        // 12:05 AM reads as 0:05, before the 9:00 start, so the event is refused.
        QTest::newRow("ends before it starts") << "en_US" << "1/10/2024" << "9:00:00 AM" << "12:05:00 AM" << "" << "";
        // A day-first date does not parse under en_US and is refused.
        QTest::newRow("date of another locale") << "en_US" << "31.12.2024" << "1:00:00 PM" << "" << "" << "";
        QTest::newRow("begin not a time") << "en_US" << "5/3/2024" << "noon" << "" << "" << "";
    }

    void appointmentToEvent()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, start);
        QFETCH(QString, finish);
        DateTimeText::setLocale(QLocale(locale));
        // Date holds a different day on purpose: the expected start proves the event is dated from
        // DispDate.
        const QVariantMap record{{"Date", "1/1/2000"}, {"DispDate", date},          {"BTime", begin}, {"ETime", end},
                                 {"EventDescription", "Dentist"}, {"Event", "Bring the card"}};
        // The error starts with text in it, so a successful call must clear it for the isEmpty
        // check to pass.
        QString error = QStringLiteral("left over");
        const GEvent e = eventFromAppointment(record, QStringLiteral("cal#1"), &error);
        if (start.isEmpty()) {
            // A refused appointment gives an error naming its summary, and the rest of the row is
            // not checked.
            QVERIFY2(error.startsWith("The appointment \"Dentist\" cannot be sent to Google Calendar: its "), qPrintable(error));
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(e.calendarId, QStringLiteral("cal#1"));
        const QString kind = start.contains('T') ? QStringLiteral("dateTime") : QStringLiteral("date");
        QCOMPARE(e.isAllDay, kind == QLatin1String("date"));
        // The JSON carries "visibility":"default" besides the four fields given.
        QCOMPARE(e.toJson(), (QJsonObject{{"summary", "Dentist"},
                                          {"description", "Bring the card"},
                                          {"start", QJsonObject{{kind, start}}},
                                          {"end", QJsonObject{{kind, finish}}},
                                          {"visibility", "default"}}));
    }

    void eventListTexts()
    {
        // 12:30 UTC is 14:30 in Berlin's summer offset of +02:00.
        const QDateTime moment = QDateTime::fromString(QStringLiteral("2024-05-03T12:30:00Z"), Qt::ISODate);
        DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // Both locales give the date day first; only the separator differs between en_US and
        // de_DE.
        QCOMPARE(eventListText(moment), QStringLiteral("03/05/2024 14:30"));
        DateTimeText::setLocale(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(eventListText(moment), QStringLiteral("03.05.2024 14:30"));
    }
};

QTEST_GUILESS_MAIN(GoogleMappingTest)
#include "tst_googlemapping.moc"
