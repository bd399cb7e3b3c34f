// The People API and Calendar API clients against a loopback stand-in of Google: what
// they ask for (paths, IDs as path segments, query), what they send, what they make of
// the answers, and that a failed request is reported.

#include "fakegoogle.h"
#include "gcalendar.h"
#include "gcontacts.h"

#include <QSignalSpy>
#include <QTest>

using namespace quillet::google;
using fakegoogle::FakeGoogle;

namespace {

// A calendar ID containing '#' and '@'. The tests expect these characters in request paths as %23
// and %40.
const QString Holidays = QStringLiteral("en.usa#holiday@group.v.calendar.google.com");

// The smallest person record: a resource name and a single family name.
QJsonObject person(const QString &id, const QString &last)
{
    return {{"resourceName", "people/" + id}, {"names", QJsonArray{QJsonObject{{"familyName", last}}}}};
}

// A timed event with dateTime start and end, not all-day dates.
QJsonObject timed(const QString &id, const QString &summary, const QString &start, const QString &end)
{
    return {{"id", id},
            {"summary", summary},
            {"start", QJsonObject{{"dateTime", start}}},
            {"end", QJsonObject{{"dateTime", end}}}};
}

// The spy is made only after the request object has been returned. This still works for the delete
// of "c2", which sends nothing, because finished comes after the call returns.
bool finished(GoogleRequest *request)
{
    QSignalSpy done(request, &GoogleRequest::finished);
    return done.wait(5000);
}

} // namespace

class GoogleClientsTest : public QObject {
    Q_OBJECT

    // Signs the client in through the fake's browser.
    static bool signIn(GoogleService &client, FakeGoogle &fake)
    {
        // Points the auth at the fake's browser, starts the sign-in, and waits up to 5 seconds for
        // the access token.
        client.auth().setBrowser(fake.browser());
        QSignalSpy received(&client.auth(), &GoogleAuth::ReceivedAccessToken);
        client.DoAuth();
        return received.wait(5000);
    }

private slots:
    void contactsComeInPages()
    {
        FakeGoogle fake;
        const QJsonObject full{
            {"resourceName", "people/c7"},
            {"etag", "%Eg"},
            {"names", QJsonArray{QJsonObject{{"displayName", "Ann B. Carter"}, {"givenName", "Ann"},
                                             {"middleName", "B."}, {"familyName", "Carter"}}}},
            {"organizations", QJsonArray{QJsonObject{{"title", "Engineer"}, {"name", "Acme"}}}},
            {"biographies", QJsonArray{QJsonObject{{"value", "Met at the fair"}}}},
            {"addresses", QJsonArray{QJsonObject{{"streetAddress", "1 Main St"}, {"city", "Springfield"},
                                                 {"region", "IL"}, {"postalCode", "62701"}},
                                     QJsonObject{{"formattedValue", "PO Box 9"}}}},
            {"phoneNumbers", QJsonArray{QJsonObject{{"value", "555-0100"}}, QJsonObject{{"value", "555-0101"}}}},
            {"emailAddresses", QJsonArray{QJsonObject{{"value", "ann@example.com"}}}}};
        // Five people, with the detailed record third, so the order can be checked across page
        // breaks.
        fake.people = {person("c1", "Adams"), person("c2", "Baker"), full, person("c4", "Dunn"), person("c5", "Ellis")};
        GContacts contacts(fake.settings());
        QVERIFY(signIn(contacts, fake));
        QSignalSpy loaded(&contacts, &GContacts::contactsLoaded);
        QSignalSpy failed(&contacts, &GoogleService::requestFailed);
        QVERIFY(finished(contacts.GetContacts()));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(loaded.size(), 1);

        // Three pages; the page token ("page+/2") went back unchanged.
        const auto pages = fake.server.to("/v1/people/me/connections");
        // Five people arrive as three requests. Each request after the first carries the token the
        // previous answer gave, with its '+' and '/' kept.
        QCOMPARE(pages.size(), 3);
        // The first page asks for exactly the fields that personFields() lists.
        QCOMPARE(pages.at(0).query().value("personFields"), personFields());
        QCOMPARE(pages.at(1).query().value("pageToken"), QStringLiteral("page+/2"));
        QCOMPARE(pages.at(2).query().value("pageToken"), QStringLiteral("page+/4"));

        QStringList names;
        for (const GContact &c : contacts.Contacts())
            names << c.lastName;
        // Family names come back in the server's order across all three pages.
        QCOMPARE(names, QStringList({"Adams", "Baker", "Carter", "Dunn", "Ellis"}));
        const GContact &c = contacts.Contacts().at(2);
        QCOMPARE(c.resourceName, QStringLiteral("people/c7"));
        // listText joins the display name and the organization title with " - ".
        QCOMPARE(c.listText(), QStringLiteral("Ann B. Carter - Engineer"));
        QCOMPARE(c.firstName, QStringLiteral("Ann"));
        QCOMPARE(c.middleName, QStringLiteral("B."));
        QCOMPARE(c.notes, QStringLiteral("Met at the fair"));
        // An address given only as formattedValue ends up in the first field, with the other three
        // empty.
        QCOMPARE(c.addresses, (QList<GPostalAddress>{{"1 Main St", "Springfield", "IL", "62701"}, {"PO Box 9", {}, {}, {}}}));
        QCOMPARE(c.phones, QStringList({"555-0100", "555-0101"}));
        QCOMPARE(c.emails, QStringList({"ann@example.com"}));
        // A person with no display name and no title still yields the separator alone.
        QCOMPARE(contacts.Contacts().at(0).listText(), QStringLiteral(" - "));
    }

    void contactsAreCreatedAndDeletedByName()
    {
        FakeGoogle fake;
        fake.people = {person("c1", "Adams"), person("c2", "Baker")};
        GContacts contacts(fake.settings());
        QVERIFY(signIn(contacts, fake));
        QVERIFY(finished(contacts.GetContacts()));
        QSignalSpy added(&contacts, &GContacts::contactAdded);
        QSignalSpy deleted(&contacts, &GContacts::contactDeleted);
        QSignalSpy failed(&contacts, &GoogleService::requestFailed);

        GContact c;
        c.lastName = QStringLiteral("Young");
        c.phones = {QStringLiteral("555-0199")};
        QVERIFY(finished(contacts.Add(c)));
        const auto created = fake.server.to("/v1/people:createContact");
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().method, QByteArray("POST"));
        // The POST body is exactly the contact's toJson(), sent as UTF-8 JSON.
        QCOMPARE(created.first().json(), c.toJson());
        QCOMPARE(created.first().headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(added.size(), 1);
        QCOMPARE(contacts.Contacts().size(), 3); // the new one at the end
        // The resource name of the added contact comes from Google's answer, not from the contact
        // that was sent.
        QCOMPARE(contacts.Contacts().last().resourceName, QStringLiteral("people/c102"));
        QCOMPARE(contacts.Contacts().last().lastName, QStringLiteral("Young"));

        // The delete path is the resource name followed by ":deleteContact".
        QVERIFY(finished(contacts.Delete(QStringLiteral("people/c1"))));
        QCOMPARE(fake.server.requests.last().method, QByteArray("DELETE"));
        QCOMPARE(fake.server.requests.last().path, QByteArray("/v1/people/c1:deleteContact"));
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.last().at(0).toString(), QStringLiteral("people/c1"));
        QCOMPARE(contacts.Contacts().size(), 3); // kept until the next load
        // The fake's list shrinks even though the client keeps its copy.
        QCOMPARE(fake.people.size(), 2);
        QCOMPARE(failed.size(), 0);

        // Deleting it again: Google's reason comes back.
        GoogleRequest *again = contacts.Delete(QStringLiteral("people/c1"));
        // finished carries a success flag and a message.
        QSignalSpy done(again, &GoogleRequest::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.last().at(0).toBool(), false);
        QCOMPARE(failed.size(), 1);
        // The message names the service and the action, then Google's status code and reason.
        QCOMPARE(failed.last().at(0).toString(),
                 QStringLiteral("Google Contacts: deleting the contact failed: 404 Requested entity was not found."));
        // The same text goes out through both finished and requestFailed.
        QCOMPARE(done.last().at(1).toString(), failed.last().at(0).toString());

        // Something that is no contact's name is not sent at all.
        const auto before = fake.server.requests.size();
        // "c2" has no "people/" prefix. The delete fails without sending anything, yet it is still
        // reported through requestFailed and finished.
        QVERIFY(finished(contacts.Delete(QStringLiteral("c2"))));
        QCOMPARE(failed.size(), 2);
        QCOMPARE(fake.server.requests.size(), before);
    }

    void calendarsAndTheEventQuery()
    {
        FakeGoogle fake;
        // The primary calendar has a summaryOverride that differs from its summary.
        fake.calendars = {QJsonObject{{"id", "ann@example.com"}, {"summary", "ann@example.com"},
                                      {"summaryOverride", "Ann"}, {"primary", true}},
                          QJsonObject{{"id", Holidays}, {"summary", "Holidays"}}};
        fake.events[Holidays] = {
            QJsonObject{{"id", "newyear"}, {"summary", "New Year"}, {"colorId", "4"},
                        {"start", QJsonObject{{"date", "2025-01-01"}}}, {"end", QJsonObject{{"date", "2025-01-02"}}}},
            timed("dentist", "Dentist", "2025-01-03T14:30:00+02:00", "2025-01-03T15:00:00+02:00"),
            timed("third", "Third", "2025-01-04T09:00:00Z", "2025-01-04T10:00:00Z")};
        GCalendar calendar(fake.settings());
        QVERIFY(signIn(calendar, fake));

        QVERIFY(finished(calendar.GetCalendars()));
        // Each entry holds the ID, the name and the primary flag. The name is summaryOverride when
        // one is given, and summary otherwise.
        QCOMPARE(calendar.Calendars(), (QList<GCalendarInfo>{{"ann@example.com", "Ann", true}, {Holidays, "Holidays", false}}));

        // Every page of the events between the two moments.
        QSignalSpy loaded(&calendar, &GCalendar::eventsLoaded);
        const QDateTime yearStart(QDate(2024, 12, 31), QTime(0, 0), Qt::UTC);
        // The last argument is maxResults. With 2 per page, the three events take two GETs.
        QVERIFY(finished(calendar.GetCalendar(Holidays, yearStart, yearStart.addYears(1), 2)));
        const auto pages = fake.server.to("/calendar/v3/calendars/");
        QCOMPARE(pages.size(), 2);
        const auto query = pages.first();
        QCOMPARE(query.path, QByteArray("/calendar/v3/calendars/en.usa%23holiday%40group.v.calendar.google.com/events"));
        const QMap<QString, QString> expected{{"singleEvents", "true"},
                                              {"orderBy", "startTime"},
                                              {"timeMin", "2024-12-31T00:00:00Z"},
                                              {"timeMax", "2025-12-31T00:00:00Z"},
                                              {"maxResults", "2"}};
        // Both bounds are written in UTC with a Z suffix, as given.
        QCOMPARE(query.query(), expected);
        // The second page sends back the token the first page returned.
        QCOMPARE(pages.last().query().value("pageToken"), QStringLiteral("evpage+/2"));
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.last().at(0).toString(), Holidays);
        // loadedFrom reports the lower bound of the latest load.
        QCOMPARE(calendar.loadedFrom(), yearStart);

        QCOMPARE(calendar.Items().size(), 3);
        const GEvent &day = calendar.Items().at(0);
        QVERIFY(day.isAllDay);
        QCOMPARE(day.calendarId, Holidays);
        // The all-day dates become local midnights, and the end is the next day.
        QCOMPARE(day.start, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        QCOMPARE(day.end, QDateTime(QDate(2025, 1, 2), QTime(0, 0)));
        // The string colorId "4" becomes the integer 4.
        QCOMPARE(day.color, 4);
        const GEvent *dentist = calendar.item(QStringLiteral("dentist"));
        QVERIFY(dentist);
        QVERIFY(!dentist->isAllDay);
        QCOMPARE(dentist->start.toUTC(), QDateTime(QDate(2025, 1, 3), QTime(12, 30), Qt::UTC));
        // rfc3339 writes the time back with the event's own +02:00 offset, so the offset survives
        // parsing.
        QCOMPARE(rfc3339(dentist->start), QStringLiteral("2025-01-03T14:30:00+02:00"));

        // Given bounds go out with their offsets encoded; a later load replaces an
        // earlier one that answers after it.
        fake.events["ann@example.com"] = {timed("mine", "Mine", "2025-01-02T09:00:00Z", "2025-01-02T10:00:00Z")};
        QSignalSpy failed(&calendar, &GoogleService::requestFailed);
        const QDateTime from(QDate(2025, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 3600);
        // This load is not awaited, so the Holidays load below starts before it has been answered.
        GoogleRequest *first = calendar.GetCalendar(QStringLiteral("ann@example.com"), from, from.addDays(7));
        QSignalSpy firstDone(first, &GoogleRequest::finished);
        QVERIFY(finished(calendar.GetCalendar(Holidays, yearStart, yearStart.addYears(1))));
        // The first request may already have finished while the second was being waited on.
        QVERIFY(firstDone.size() == 1 || firstDone.wait(5000));
        // The older load ends with false and a "later load" message. It is not reported through
        // requestFailed, and Items keeps the three Holidays events from the newer load.
        QCOMPARE(firstDone.last().at(0).toBool(), false);
        QVERIFY(firstDone.last().at(1).toString().contains("later load"));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(calendar.Items().size(), 3);
        // The second-to-last request is the older load, and its timeMin keeps the +01:00 offset,
        // encoded.
        QCOMPARE(fake.server.requests.at(fake.server.requests.size() - 2).query().value("timeMin"),
                 QStringLiteral("2025-01-01T00:00:00+01:00"));
    }

    void eventsAreChangedAndDeletedByTheirId()
    {
        FakeGoogle fake;
        QJsonObject withPlace = timed("b", "Lunch", "2025-03-05T12:00:00Z", "2025-03-05T13:00:00Z");
        withPlace.insert("location", "Cafe");
        fake.events[Holidays] = {timed("a", "Early", "2025-03-05T08:00:00Z", "2025-03-05T09:00:00Z"), withPlace};
        GCalendar calendar(fake.settings());
        QVERIFY(signIn(calendar, fake));
        // The load covers all of 2025 in UTC, so both events are held before they are changed.
        QVERIFY(finished(calendar.GetCalendar(Holidays, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC),
                                              QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC))));
        QSignalSpy added(&calendar, &GCalendar::eventAdded);
        QSignalSpy updated(&calendar, &GCalendar::eventUpdated);
        QSignalSpy deleted(&calendar, &GCalendar::eventDeleted);
        QSignalSpy failed(&calendar, &GoogleService::requestFailed);

        GEvent insert;
        insert.calendarId = Holidays;
        insert.summary = QStringLiteral("Dentist");
        insert.description = QStringLiteral("Bring the card");
        insert.start = QDateTime(QDate(2025, 3, 6), QTime(10, 0), Qt::UTC);
        insert.end = insert.start.addSecs(1800);
        QVERIFY(finished(calendar.Add(insert)));
        const auto post = fake.server.requests.last();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.path, QByteArray("/calendar/v3/calendars/en.usa%23holiday%40group.v.calendar.google.com/events"));
        // The insert sends only summary, description, start, end and visibility "default".
        QCOMPARE(post.json(), (QJsonObject{{"summary", "Dentist"},
                                           {"description", "Bring the card"},
                                           {"start", QJsonObject{{"dateTime", "2025-03-06T10:00:00Z"}}},
                                           {"end", QJsonObject{{"dateTime", "2025-03-06T10:30:00Z"}}},
                                           {"visibility", "default"}}));
        QCOMPARE(added.size(), 1);
        QCOMPARE(calendar.Items().size(), 3);
        // The new event is appended to Items with the ID that the fake assigned.
        QCOMPARE(calendar.Items().last().id, QStringLiteral("ev501"));
        QCOMPARE(calendar.Items().last().summary, QStringLiteral("Dentist"));

        // A change goes to the event with the given ID, wherever it stands, and sends only
        // what the planner changes.
        GEvent moved = *calendar.item(QStringLiteral("b"));
        moved.summary = QStringLiteral("Long lunch");
        moved.end = moved.end.addSecs(3600);
        QVERIFY(finished(calendar.Update(moved)));
        const auto patch = fake.server.requests.last();
        QCOMPARE(patch.method, QByteArray("PATCH"));
        QCOMPARE(patch.path, QByteArray("/calendar/v3/calendars/en.usa%23holiday%40group.v.calendar.google.com/events/b"));
        // The PATCH holds only these four keys, so fields such as location stay as they are on the
        // server.
        QCOMPARE(patch.json().keys(), QStringList({"description", "end", "start", "summary"}));
        QCOMPARE(patch.json().value("end").toObject().value("dateTime").toString(), QStringLiteral("2025-03-05T14:00:00Z"));
        QCOMPARE(fake.events[Holidays].at(1).value("location").toString(), QStringLiteral("Cafe"));
        QCOMPARE(updated.size(), 1);
        // The change replaces the event at index 1 in place and leaves index 0 as it was.
        QCOMPARE(calendar.Items().at(1).summary, QStringLiteral("Long lunch"));
        QCOMPARE(calendar.Items().at(0).summary, QStringLiteral("Early"));

        // Delete takes the calendar ID and the event ID, both used as path segments.
        QVERIFY(finished(calendar.Delete(Holidays, QStringLiteral("a"))));
        QCOMPARE(fake.server.requests.last().method, QByteArray("DELETE"));
        QCOMPARE(fake.server.requests.last().path,
                 QByteArray("/calendar/v3/calendars/en.usa%23holiday%40group.v.calendar.google.com/events/a"));
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(fake.events[Holidays].size(), 2);
        QCOMPARE(calendar.Items().size(), 3); // until the next load
        QCOMPARE(failed.size(), 0);

        // Failures are reported: an event that is gone, an event without a calendar.
        QVERIFY(finished(calendar.Delete(Holidays, QStringLiteral("a"))));
        QCOMPARE(failed.size(), 1);
        // Deleting an event that is already gone reports the server's 404.
        QCOMPARE(failed.last().at(0).toString(), QStringLiteral("Google Calendar: deleting the event failed: 404 Not Found"));
        const auto before = fake.server.requests.size();
        // With an empty calendar ID, Add fails without sending anything but is still reported.
        insert.calendarId.clear();
        QVERIFY(finished(calendar.Add(insert)));
        QCOMPARE(failed.size(), 2);
        QCOMPARE(fake.server.requests.size(), before);
    }
};

// GUILESS_MAIN is enough, because these tests use no widgets.
QTEST_GUILESS_MAIN(GoogleClientsTest)
#include "tst_googleclients.moc"
