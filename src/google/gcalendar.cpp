/*
 * Converts Google Calendar JSON events to GEvent values and back, and sends the calendar list,
 * event list, insert, change and delete calls through the GoogleService helpers. Each reply
 * updates the cached calendars or events and emits a signal. Event loads run page by page on a
 * shared EventsLoad, and m_load numbers them so that only the latest load replaces Items.
 */
#include "gcalendar.h"

#include <QJsonArray>

namespace quillet::google {

namespace {

// The string under the key; empty when it is missing or not a string.
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// One end of an event: {"date": "2024-05-03"} (all day) or {"dateTime": "..."}.
QDateTime momentOf(const QJsonObject &end, bool *allDay)
{
    // A missing "date" means a timed end, parsed from "dateTime"; a date-only end becomes local
    // midnight of that day.
    const QString date = text(end, "date");
    *allDay = !date.isEmpty();
    if (*allDay)
        return QDateTime(QDate::fromString(date, Qt::ISODate), QTime(0, 0));
    return QDateTime::fromString(text(end, "dateTime"), Qt::ISODateWithMs);
}

QJsonObject endJson(const QDateTime &moment, bool allDay)
{
    // The inverse of momentOf: an all-day end is sent as its date alone, and the time is dropped.
    if (allDay)
        return {{QStringLiteral("date"), moment.date().toString(Qt::ISODate)}};
    return {{QStringLiteral("dateTime"), rfc3339(moment)}};
}

} // namespace

QString rfc3339(const QDateTime &moment)
{
    // UTC moments end in Z. Others are turned into a fixed offset of their own so the text carries
    // it, e.g. +02:00; milliseconds are dropped.
    if (moment.timeSpec() == Qt::UTC)
        return moment.toString(Qt::ISODate);
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate);
}

GEvent GEvent::fromJson(const QJsonObject &o, const QString &calendarId)
{
    GEvent e;
    e.id = text(o, "id");
    e.calendarId = calendarId;
    e.etag = text(o, "etag");
    e.summary = text(o, "summary");
    e.description = text(o, "description");
    // isAllDay comes from the start alone.
    e.start = momentOf(o.value(QLatin1String("start")).toObject(), &e.isAllDay);
    bool endAllDay = false;
    e.end = momentOf(o.value(QLatin1String("end")).toObject(), &endAllDay);
    const QString visibility = text(o, "visibility");
    // Without a visibility in the reply, the initial "default" stays.
    if (!visibility.isEmpty())
        e.visibility = visibility;
    e.updated = QDateTime::fromString(text(o, "updated"), Qt::ISODateWithMs);
    // A missing or non-numeric colorId gives 0, the calendar's colour.
    e.color = text(o, "colorId").toInt();
    return e;
}

QJsonObject GEvent::changeJson() const
{
    // An all-day event ends on a later day than it starts (the end date is exclusive).
    QDateTime last = end;
    // For example, an all-day event whose end date equals its start date is sent ending on the
    // next day, as a one-day event.
    if (isAllDay && end.date() <= start.date())
        last = start.addDays(1);
    return {{QStringLiteral("summary"), summary},
            {QStringLiteral("description"), description},
            {QStringLiteral("start"), endJson(start, isAllDay)},
            {QStringLiteral("end"), endJson(last, isAllDay)}};
}

QJsonObject GEvent::toJson() const
{
    QJsonObject o = changeJson();
    // An empty visibility is sent as "default", and colour 0 is left out so the calendar's colour
    // applies.
    o.insert(QStringLiteral("visibility"), visibility.isEmpty() ? QStringLiteral("default") : visibility);
    if (color > 0)
        o.insert(QStringLiteral("colorId"), QString::number(color));
    return o;
}

GCalendar::GCalendar(const GoogleSettings &settings, QObject *parent)
    : GoogleService(Service::Calendar, settings, parent)
{
}

std::pair<QDateTime, QDateTime> GCalendar::windowAround(const QDate &day)
{
    // For day D this runs from midnight of D one year earlier to midnight of the day after D one
    // year later, both in local time.
    return {QDateTime(day.addYears(-1), QTime(0, 0)), QDateTime(day.addYears(1).addDays(1), QTime(0, 0))};
}

const GEvent *GCalendar::item(const QString &eventId) const
{
    // Linear search by ID alone; the first match wins whatever its calendar.
    for (const GEvent &e : m_items)
        if (e.id == eventId)
            return &e;
    return nullptr;
}

GoogleRequest *GCalendar::GetCalendars()
{
    // Pages append into this shared list. m_calendars is replaced from it only in the final
    // callback, not page by page.
    auto found = std::make_shared<QList<GCalendarInfo>>();
    return runPages({QStringLiteral("users"), QStringLiteral("me"), QStringLiteral("calendarList")}, {},
                    QStringLiteral("items"), QStringLiteral("loading the calendars"),
                    [found](const QJsonArray &calendars) {
                        for (const QJsonValue &v : calendars) {
                            const QJsonObject c = v.toObject();
                            const QString own = text(c, "summaryOverride");
                            found->append({text(c, "id"), own.isEmpty() ? text(c, "summary") : own,
                                           c.value(QLatin1String("primary")).toBool()});
                        }
                    },
                    [this, found] {
                        m_calendars = *found;
                        emit calendarsLoaded();
                    });
}

QStringList GCalendar::eventPath(const QString &calendarId) const
{
    return {QStringLiteral("calendars"), calendarId, QStringLiteral("events")};
}

GoogleRequest *GCalendar::GetCalendar(const QString &calendarId, const QDateTime &from, const QDateTime &to,
                                      int pageSize)
{
    if (calendarId.isEmpty())
        return refuse(QStringLiteral("Google Calendar: no calendar is chosen."));
    // The request is created before the first page goes out and is returned while the pages still
    // load. The load's number makes every earlier load stale.
    auto load = std::make_shared<EventsLoad>();
    load->request = newRequest();
    load->number = ++m_load;
    load->calendarId = calendarId;
    load->from = from;
    load->to = to;
    load->pageSize = pageSize;
    loadEventsPage(load, QString());
    return load->request;
}

void GCalendar::loadEventsPage(const std::shared_ptr<EventsLoad> &load, const QString &pageToken)
{
    Query query{{QStringLiteral("singleEvents"), QStringLiteral("true")},
                {QStringLiteral("orderBy"), QStringLiteral("startTime")},
                {QStringLiteral("timeMin"), rfc3339(load->from)},
                {QStringLiteral("timeMax"), rfc3339(load->to)},
                {QStringLiteral("maxResults"), QString::number(load->pageSize)}};
    if (!pageToken.isEmpty())
        query.append({QStringLiteral("pageToken"), pageToken});
    send("GET", apiUrl(eventPath(load->calendarId), query), {}, QStringLiteral("loading the events"),
         [this, load, pageToken](const QJsonDocument &reply) {
             // A stale load is only noticed when its reply arrives; it then fails its own request
             // and leaves Items alone.
             if (load->number != m_load) { // a later load replaces this one
                 load->request->finish(false, QStringLiteral("A later load of the events replaced this one."));
                 return;
             }
             const QJsonObject page = reply.object();
             for (const QJsonValue &v : page.value(QLatin1String("items")).toArray())
                 load->events.append(GEvent::fromJson(v.toObject(), load->calendarId));
             const QString next = page.value(QLatin1String("nextPageToken")).toString();
             // A repeated token would fetch the same page again, so it ends the load like a
             // missing one.
             if (!next.isEmpty() && next != pageToken) {
                 loadEventsPage(load, next);
                 return;
             }
             // Items and the loaded window change only once the last page is in, all at once.
             m_items = load->events;
             m_loadedFrom = load->from;
             m_loadedTo = load->to;
             emit eventsLoaded(load->calendarId);
             load->request->finish(true);
         },
         failureOf(load->request));
}

GoogleRequest *GCalendar::Add(const GEvent &event)
{
    const QString calendarId = event.calendarId;
    if (calendarId.isEmpty())
        return refuse(QStringLiteral("Google Calendar: no calendar is chosen for the new event."));
    // The new event's body comes from toJson. The reply, not the sent event, is appended, so Items
    // holds Google's ID and etag.
    return run("POST", apiUrl(eventPath(calendarId)), QJsonDocument(event.toJson()), QStringLiteral("adding the event"),
               [this, calendarId](const QJsonDocument &reply) {
                   const GEvent created = GEvent::fromJson(reply.object(), calendarId);
                   m_items.append(created);
                   emit eventAdded(created);
               });
}

GoogleRequest *GCalendar::Update(const GEvent &event)
{
    const QString calendarId = event.calendarId;
    if (calendarId.isEmpty() || event.id.isEmpty())
        return refuse(QStringLiteral("Google Calendar: the event to change has no ID."));
    // The event ID is added as one more path segment, and PATCH sends only changeJson's fields.
    return run("PATCH", apiUrl(eventPath(calendarId) << event.id), QJsonDocument(event.changeJson()),
               QStringLiteral("changing the event"), [this, calendarId](const QJsonDocument &reply) {
                   const GEvent changed = GEvent::fromJson(reply.object(), calendarId);
                   // Every cached event with the same ID in the same calendar takes the reply.
                   for (GEvent &e : m_items)
                       if (e.id == changed.id && e.calendarId == calendarId)
                           e = changed;
                   emit eventUpdated(changed);
               });
}

GoogleRequest *GCalendar::Delete(const QString &calendarId, const QString &eventId)
{
    if (calendarId.isEmpty() || eventId.isEmpty())
        return refuse(QStringLiteral("Google Calendar: the event to delete has no ID."));
    // Items is left unchanged; only the signal reports the deletion.
    return run("DELETE", apiUrl(eventPath(calendarId) << eventId), {}, QStringLiteral("deleting the event"),
               [this, calendarId, eventId](const QJsonDocument &) { emit eventDeleted(calendarId, eventId); });
}

} // namespace quillet::google
