#include "googlecalendarlink.h"

#include "datetimetext.h"
#include "dayplanner.h"
#include "errordisplay.h"
#include "googlecalendararea.h"
#include "questions.h"

#include <QCalendarWidget>

namespace quillet::google {

namespace {

// The planner's title colour for Google's event colours 1 to 11; the calendar's own
// colour (0) keeps the planner's default.
quint32 eventColour(int colorId)
{
    static const quint32 colours[] = {0,           0xFF7986CBu, 0xFF33B679u, 0xFF8E24AAu,
                                      0xFFE67C73u, 0xFFF6BF26u, 0xFFF4511Eu, 0xFF039BE5u,
                                      0xFF616161u, 0xFF3F51B5u, 0xFF0B8043u, 0xFFD50000u};
    return colorId > 0 && colorId < 12 ? colours[colorId] : 0; // 0: the theme's item colours
}

QString pendingMark(int n)
{
    return QStringLiteral("pending:%1").arg(n);
}

bool isPendingMark(const QString &key)
{
    return key.startsWith(QLatin1String("pending:")); // Google's event IDs hold no ':'
}

} // namespace

GoogleCalendarLink::GoogleCalendarLink(AppState &state, GoogleCalendarArea &area,
                                       const GoogleCalendarLinkWidgets &widgets, QObject *parent)
    : QObject(parent), m_state(state), m_area(area), m_w(widgets)
{
    // The planner follows the event list while it shows Google.
    connect(&m_area, &GoogleCalendarArea::eventsFilled, this, [this] {
        if (m_state.USEGOGSCHD_FLG)
            guarded(m_w.window, [this] { LoadPlanner2(); });
    });
    connect(m_w.Calendar1, &QCalendarWidget::selectionChanged, this,
            [this] { guarded(m_w.window, [this] { dayChosen(); }); });
}

GoogleCalendarLink::~GoogleCalendarLink() = default;

// A day chosen outside the events loaded (and outside those being loaded) loads the
// window around it.
void GoogleCalendarLink::dayChosen()
{
    if (m_state.USEGOGSCHD_FLG)
        m_area.loadShownDay();
}

void GoogleCalendarLink::LoadPlanner2()
{
    DayPlanner *planner = m_w.Planner1;
    QDate day = m_w.Calendar1->selectedDate();
    if (!day.isValid())
        day = QDate::currentDate();
    const QDateTime start(day, QTime(0, 0));
    const quillet::PlannerUpdate bracket(planner);
    try {
        planner->clearItems();
        planner->setDisplayDate(day);
        planner->setViewStart(start);
        planner->setKeyboardInsertMode(DayPlanner::KeyboardInsertMode::Selection);
        for (const GEvent &e : m_area.calendar().Items()) {
            PlannerItem *item = planner->addItem();
            item->Title = e.summary;
            item->Text = e.description;
            item->StartTime = e.start.toLocalTime();
            item->EndTime = e.end.toLocalTime();
            item->EventId = e.id;
            item->TitleColor = eventColour(e.color);
        }
    } catch (const std::exception &) {
        // The items added so far stay.
    }
}

// The key of an item's changes: its event's ID, or while Google has not answered its
// insert yet, its mark. Empty when the item shows no event that is known.
QString GoogleCalendarLink::eventKeyOf(const PlannerItem *item) const
{
    if (!item || item->EventId.isEmpty())
        return {};
    if (m_eventQueues.contains(item->EventId) || m_area.calendar().item(item->EventId))
        return item->EventId;
    return {};
}

// Changes of one event go to Google one after another, in the order they were made;
// those of an event whose insert is not answered yet wait for its ID.
void GoogleCalendarLink::queueEventChange(const QString &key, const QString &calendarId, EventChange change)
{
    EventQueue &queue = m_eventQueues[key];
    if (queue.calendarId.isEmpty())
        queue.calendarId = calendarId;
    if (queue.eventId.isEmpty() && !isPendingMark(key))
        queue.eventId = key;
    queue.waiting.append(std::move(change));
    sendNextEventChange(key);
}

void GoogleCalendarLink::sendNextEventChange(const QString &key)
{
    auto it = m_eventQueues.find(key);
    if (it == m_eventQueues.end() || it->busy || it->eventId.isEmpty())
        return;
    if (it->waiting.isEmpty()) {
        m_eventQueues.erase(it);
        return;
    }
    const EventChange change = it->waiting.takeFirst();
    it->busy = true;
    GoogleRequest *request = change(it->calendarId, it->eventId);
    connect(request, &GoogleRequest::finished, this, [this, key](bool, const QString &) {
        auto done = m_eventQueues.find(key);
        if (done == m_eventQueues.end())
            return;
        done->busy = false;
        sendNextEventChange(key);
    });
}

void GoogleCalendarLink::Planner1AfterInsertItem(const QDateTime &startTime, const QDateTime &endTime,
                                                 PlannerItem *item)
{
    const QString calendarId = m_area.chosenCalendarId();
    if (calendarId.isEmpty())
        return;
    GEvent event;
    event.calendarId = calendarId;
    event.summary = item->Title;
    event.description = item->Text;
    event.start = startTime;
    event.end = endTime;
    event.isAllDay = false;
    // Until Google answers, the item is known by a mark of its own, and its changes wait
    // under that mark; then it is known by its event.
    const QString mark = pendingMark(++m_pending);
    item->EventId = mark;
    m_eventQueues[mark].calendarId = calendarId;
    GCalendar &calendar = m_area.calendar();
    GoogleRequest *request = calendar.Add(event);
    connect(request, &GoogleRequest::finished, this, [this, mark, &calendar](bool ok, const QString &) {
        const QString id = ok && !calendar.Items().isEmpty() ? calendar.Items().last().id : QString();
        for (int i = 0; i < m_w.Planner1->itemCount(); ++i)
            if (PlannerItem *p = m_w.Planner1->item(i); p->EventId == mark)
                p->EventId = id;
        EventQueue queue = m_eventQueues.take(mark);
        if (id.isEmpty())
            return; // not created: its changes have nothing to act on
        queue.eventId = id;
        m_eventQueues.insert(id, queue);
        sendNextEventChange(id);
    });
}

void GoogleCalendarLink::Planner1ItemChanged(PlannerItem *item)
{
    const QString key = eventKeyOf(item);
    if (key.isEmpty())
        return;
    const GEvent *known = m_area.calendar().item(key);
    // The item as it is now; later changes follow it.
    GEvent change = known ? *known : GEvent{};
    change.summary = item->Title;
    change.description = item->Text;
    change.start = item->StartTime;
    change.end = item->EndTime;
    const QString calendarId = known ? known->calendarId : m_eventQueues.value(key).calendarId;
    queueEventChange(key, calendarId, [this, change](const QString &calendarId, const QString &eventId) {
        GEvent event = change;
        event.calendarId = calendarId;
        event.id = eventId;
        return m_area.calendar().Update(event);
    });
}

bool GoogleCalendarLink::deleteEventOfItem(PlannerItem *item)
{
    const QString question = QStringLiteral("Do You want to Delete this Scheduled Event from Google Calendar: ") +
                             item->Title + QStringLiteral(" - ") + DateTimeText::dateTimeText(item->StartTime) +
                             QStringLiteral(" ?");
    const QString key = eventKeyOf(item);
    if (!askYesNoWarning(m_w.window, question))
        return false;
    if (key.isEmpty())
        return true;
    const GEvent *known = m_area.calendar().item(key);
    const QString calendarId = known ? known->calendarId : m_eventQueues.value(key).calendarId;
    queueEventChange(key, calendarId, [this](const QString &calendarId, const QString &eventId) {
        GoogleRequest *request = m_area.calendar().Delete(calendarId, eventId);
        connect(request, &GoogleRequest::finished, this, [this](bool ok, const QString &) {
            if (ok && m_area.signedIn())
                m_area.loadChosenCalendar({});
        });
        return request;
    });
    return true;
}

void GoogleCalendarLink::Planner1BeforeDeleteItem(PlannerItem *item, bool *canDelete)
{
    if (!deleteEventOfItem(item))
        *canDelete = false;
}

void GoogleCalendarLink::deleteActiveItem(PlannerItem *item)
{
    if (item)
        deleteEventOfItem(item);
}

} // namespace quillet::google
