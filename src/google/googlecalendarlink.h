#pragma once
// The schedule page's planner while it shows a Google calendar (USEGOGSCHD_FLG): the
// planner's own handlers call these in place of writing the appointments table. A planner
// item shown from Google carries its event's ID (PlannerItem::EventId), and a change or
// delete acts on that event only. The events come from the calendar area's chosen
// calendar: each time its event list is filled the planner is rebuilt from them, and a day
// chosen in the month calendar outside the loaded events loads the window around it.

#include "appstate.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

class QCalendarWidget;
class QWidget;

namespace quillet {
class DayPlanner;
struct PlannerItem;
}

namespace quillet::google {

class GoogleCalendarArea;
class GoogleRequest;

struct GoogleCalendarLinkWidgets {
    QWidget *window = nullptr; // parent of questions and messages
    quillet::DayPlanner *Planner1 = nullptr;
    QCalendarWidget *Calendar1 = nullptr;
};

class GoogleCalendarLink : public QObject {
    Q_OBJECT
public:
    GoogleCalendarLink(quillet::AppState &state, GoogleCalendarArea &area, const GoogleCalendarLinkWidgets &widgets,
                       QObject *parent = nullptr);
    ~GoogleCalendarLink() override;

    // Rebuilds the planner's items from the loaded events of the chosen calendar.
    void LoadPlanner2();
    // A new item: a new event in the chosen calendar (nothing without a chosen calendar).
    void Planner1AfterInsertItem(const QDateTime &startTime, const QDateTime &endTime, quillet::PlannerItem *item);
    // A moved, resized or edited item: its event takes the item's title, text and times.
    void Planner1ItemChanged(quillet::PlannerItem *item);
    // The delete handle: asks Yes/No; on Yes the item's event is deleted in Google.
    // *canDelete is cleared on No.
    void Planner1BeforeDeleteItem(quillet::PlannerItem *item, bool *canDelete);
    // The toolbar's Delete on the Schedule page: asks Yes/No, deletes the active item's
    // event in Google and rebuilds the planner.
    void deleteActiveItem(quillet::PlannerItem *item);

private:
    // One change of an event (an update or a delete), sent when its turn comes.
    using EventChange = std::function<GoogleRequest *(const QString &calendarId, const QString &eventId)>;
    struct EventQueue {
        QString calendarId;
        QString eventId; // empty while the event's insert is not answered
        QList<EventChange> waiting;
        bool busy = false; // a change is under way
    };
    void dayChosen();
    QString eventKeyOf(const quillet::PlannerItem *item) const;
    void queueEventChange(const QString &key, const QString &calendarId, EventChange change);
    void sendNextEventChange(const QString &key);
    bool deleteEventOfItem(quillet::PlannerItem *item);

    quillet::AppState &m_state;
    GoogleCalendarArea &m_area;
    GoogleCalendarLinkWidgets m_w;
    int m_pending = 0; // numbers the planner items whose new event is not answered yet
    QHash<QString, EventQueue> m_eventQueues; // by event ID, or an item's mark while pending
};

} // namespace quillet::google
