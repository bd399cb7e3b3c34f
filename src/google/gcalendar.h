#pragma once
// Google Calendar through the Calendar API v3 (scope .../auth/calendar): the user's
// calendars (users/me/calendarList), the events of a calendar between two moments
// (single events, ordered by start, every page), and inserting,
// changing and deleting an event, each by its calendar's and its own ID.
// docs/google.md maps the fields.

#include "googleservice.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <memory>
#include <utility>

namespace quillet::google {

struct GCalendarInfo {
    QString id;
    QString summary; // summaryOverride when the user has set one, else summary
    bool primary = false;
    bool operator==(const GCalendarInfo &) const = default;
};

struct GEvent {
    QString id; // Google's ID of the event; empty for one not yet created
    QString calendarId;
    QString etag;
    QString summary;
    QString description;
    // A timed event: the moments as Google gave them (with their offset). An all-day
    // event: the local midnight of its first day and of the day after its last.
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    QString visibility = QStringLiteral("default");
    QDateTime updated; // set by Google
    int color = 0;     // colorId 1..11; 0 for the calendar's colour

    static GEvent fromJson(const QJsonObject &event, const QString &calendarId);
    // The body of a new event.
    QJsonObject toJson() const;
    // The body of a change: summary, description, start and end only, so nothing else of
    // the event (place, guests, reminders, ...) is lost.
    QJsonObject changeJson() const;
    bool operator==(const GEvent &) const = default;
};

class GCalendar : public GoogleService {
    Q_OBJECT
public:
    explicit GCalendar(const GoogleSettings &settings, QObject *parent = nullptr);

    // The moments the planner and the Share page load the events between: local midnight
    // a year before `day` and the midnight after the same day a year later.
    static std::pair<QDateTime, QDateTime> windowAround(const QDate &day);

    const QList<GCalendarInfo> &Calendars() const { return m_calendars; }
    // The events as last loaded, followed by those added since.
    const QList<GEvent> &Items() const { return m_items; }
    // The loaded or added event with this ID; nullptr when there is none.
    const GEvent *item(const QString &eventId) const;

    // Loads the calendar list (all pages) into Calendars: calendarsLoaded.
    GoogleRequest *GetCalendars();
    // Loads the calendar's events between the two moments, recurring events expanded,
    // ordered by start, every page (of pageSize events), into Items: eventsLoaded. Only
    // the latest load fills Items.
    GoogleRequest *GetCalendar(const QString &calendarId, const QDateTime &from, const QDateTime &to,
                               int pageSize = 2500);
    // The moments of the load that filled Items; invalid before the first.
    QDateTime loadedFrom() const { return m_loadedFrom; }
    QDateTime loadedTo() const { return m_loadedTo; }
    // Inserts the event into its calendar (event.calendarId); the created event is
    // appended to Items: eventAdded. Without a calendar ID nothing is sent and the
    // request fails.
    GoogleRequest *Add(const GEvent &event);
    // Sends the event's summary, description, start and end to the event with its ID in
    // its calendar; the event in Items takes the answer: eventUpdated.
    GoogleRequest *Update(const GEvent &event);
    // Deletes the event in Google; Items keeps it until the next load: eventDeleted.
    GoogleRequest *Delete(const QString &calendarId, const QString &eventId);

signals:
    void calendarsLoaded();
    void eventsLoaded(const QString &calendarId);
    void eventAdded(const quillet::google::GEvent &event);
    void eventUpdated(const quillet::google::GEvent &event);
    void eventDeleted(const QString &calendarId, const QString &eventId);

private:
    struct EventsLoad {
        GoogleRequest *request = nullptr;
        int number = 0;
        QString calendarId;
        QDateTime from, to;
        int pageSize = 2500;
        QList<GEvent> events;
    };
    QStringList eventPath(const QString &calendarId) const;
    void loadEventsPage(const std::shared_ptr<EventsLoad> &load, const QString &pageToken);

    QList<GCalendarInfo> m_calendars;
    QList<GEvent> m_items;
    int m_load = 0; // the latest GetCalendar
    QDateTime m_loadedFrom, m_loadedTo;
};

// A moment as RFC 3339 text with its offset ("2024-05-03T14:30:00+02:00", "...Z").
QString rfc3339(const QDateTime &moment);

} // namespace quillet::google
