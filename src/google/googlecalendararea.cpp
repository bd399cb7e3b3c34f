/*
 * Drives the Google Calendar part of the page around one GCalendar, wiring the connect, import,
 * export and delete buttons and the calendar combo to their handlers. A click on connect leads
 * through the sign-in to TMSFMXCloudGCalendar1ReceivedAccessToken, which asks for the calendar
 * list, fills CMBCALNDRS and then loads the chosen calendar's events into CloudListView1.
 * m_calendarSignedIn and the shared USEGOGSCHD_FLG are set and cleared together, and the answers
 * to the list and delete requests check m_calendarSignedIn before acting. m_loading holds the
 * window last asked for, so loadShownDay does not ask again for a day already loaded or on its
 * way.
 */
#include "googlecalendararea.h"

#include "datetimetext.h"
#include "errordisplay.h"
#include "googlepageparts.h"
#include "questions.h"
#include "systembrowser.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace quillet::google {

using namespace parts;

namespace {

// Runs `done` once every request of a batch has been answered (at once for none).
void whenAllAnswered(QObject *context, const QList<GoogleRequest *> &requests, std::function<void()> done)
{
    // With no requests there is no finished signal to wait for, so done must run here or it would
    // never run at all.
    if (requests.isEmpty()) {
        done();
        return;
    }
    // The count and the callback are shared by all the connections, and each answer decrements the
    // count once. With three requests the count goes 3, 2, 1, 0, and done runs on the third
    // answer, whether each one succeeded or not.
    auto left = std::make_shared<int>(int(requests.size()));
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    for (GoogleRequest *r : requests)
        QObject::connect(r, &GoogleRequest::finished, context, [left, finish](bool, const QString &) {
            if (--*left == 0)
                (*finish)();
        });
}

} // namespace

// The GCalendar is parented to this area, so it lives exactly as long as the area does. The
// browser starts as the system browser and is given to the sign-in before any sign-in can begin.
GoogleCalendarArea::GoogleCalendarArea(Store &store, AppState &state, const GoogleCalendarWidgets &widgets,
                                       GoogleCalendarHost host, QObject *parent)
    : QObject(parent), m_store(store), m_state(state), m_w(widgets), m_host(std::move(host)),
      m_calendar(new GCalendar(GoogleSettings::fromAppSettings(state.settings), this)), m_browser(&openInSystemBrowser)
{
    m_calendar->auth().setBrowser(m_browser);
    // Every failed request of the service is shown as a message over the window.
    connect(m_calendar, &GoogleService::requestFailed, this, &GoogleCalendarArea::showError);
    connect(&m_calendar->auth(), &GoogleAuth::ReceivedAccessToken, this,
            [this] { guarded(m_w.window, [this] { TMSFMXCloudGCalendar1ReceivedAccessToken(); }); });
    connect(&m_calendar->auth(), &GoogleAuth::signInFailed, this, &GoogleCalendarArea::calendarSignInFailed);

    // Connects a button to a member handler run through guarded. The handler pointer is captured
    // by value, so each connection calls its own handler.
    auto click = [this](QPushButton *button, void (GoogleCalendarArea::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { guarded(m_w.window, [&] { (this->*handler)(); }); });
    };
    click(m_w.TGConnectBtn, &GoogleCalendarArea::TGConnectBtnClick);
    click(m_w.ImportFileBtn, &GoogleCalendarArea::ImportFileBtnClick);
    click(m_w.ExportFileBtn, &GoogleCalendarArea::ExportFileBtnClick);
    click(m_w.DelGSchdBtn, &GoogleCalendarArea::DelGSchdBtnClick);
    connect(m_w.CMBCALNDRS, &QComboBox::currentIndexChanged, this,
            [this] { guarded(m_w.window, [this] { CMBCALNDRSChange(); }); });

    // Four columns, matching the four texts each event row is built from in FillCalendarItems.
    m_w.CloudListView1->setColumnCount(4);
    m_w.CloudListView1->setHeaderLabels({QStringLiteral("Start Time (dd/mm/yy)"), QStringLiteral("End Time (dd/mm/yy)"),
                                         QStringLiteral("Subject"), QStringLiteral("Description")});
    // Each column at least as wide as its heading needs.
    const int widths[] = {130, 130, 220, 338};
    const QFontMetrics heading = m_w.CloudListView1->header()->fontMetrics();
    // Example: if the heading "Subject" measures 60 pixels, 60 + 24 = 84 is below 220, so the
    // column keeps 220. Only a heading wider than its preset width widens the column.
    for (int i = 0; i < 4; ++i)
        m_w.CloudListView1->setColumnWidth(
            i, std::max(widths[i], heading.horizontalAdvance(m_w.CloudListView1->headerItem()->text(i)) + 24));
    // A flat list; uniform row heights let the view size every row from one.
    m_w.CloudListView1->setRootIsDecorated(false);
    m_w.CloudListView1->setUniformRowHeights(true);
    m_w.CloudListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
}

GoogleCalendarArea::~GoogleCalendarArea() = default;

void GoogleCalendarArea::setBrowser(GoogleAuth::Browser browser)
{
    // Kept so applySettings passes the same browser again at the next connect, and also handed to
    // the sign-in at once.
    m_browser = std::move(browser);
    m_calendar->auth().setBrowser(m_browser);
}

void GoogleCalendarArea::showError(const QString &message)
{
    quillet::showError(m_w.window, message);
}

void GoogleCalendarArea::setCalendarButtons(bool on)
{
    // Import, export and delete are usable only while signed in; the connect button is left as it
    // is.
    for (QPushButton *b : {m_w.ImportFileBtn, m_w.ExportFileBtn, m_w.DelGSchdBtn})
        b->setEnabled(on);
}

// ---- sign-in and lists --------------------------------------------------------------------

// The planner shows the calendar only once the sign-in has succeeded; until then the
// caption stays "Connect Google", and a second click starts the sign-in afresh.
void GoogleCalendarArea::TGConnectBtnClick()
{
    // Any caption other than Connect means signed in or signing in, so this click disconnects. It
    // cancels a waiting sign-in, clears the tokens, logs out, turns off the flag the planner reads
    // and has the host show the appointments table again.
    if (m_w.TGConnectBtn->text() != Connect) {
        m_w.TGConnectBtn->setText(Connect);
        m_calendar->auth().cancel();
        m_calendar->ClearTokens();
        m_calendar->Logout();
        m_calendarSignedIn = false;
        m_state.USEGOGSCHD_FLG = false;
        if (m_host.LoadPlanner)
            m_host.LoadPlanner();
        setCalendarButtons(false);
        return;
    }
    // When settingsReady refuses, nothing changes.
    if (!settingsReady(m_state.settings, m_w.window, m_w.TGConnectBtn))
        return;
    m_w.TGConnectBtn->setToolTip(QStringLiteral("Connect to Googl e Calendars"));
    applySettings(m_state.settings, *m_calendar, m_browser);
    // Without an access token the browser sign-in starts at once. With one, the token is tested
    // first, and the browser sign-in follows only if the token is no longer valid.
    if (m_calendar->auth().accessToken().isEmpty()) {
        m_calendar->DoAuth();
        return;
    }
    testTokensThen(this, *m_calendar, [this](bool valid) {
        if (valid)
            guarded(m_w.window, [this] { TMSFMXCloudGCalendar1ReceivedAccessToken(); });
        else
            m_calendar->DoAuth();
    });
}

// Resets the signed-in state and the caption like a disconnect, but leaves the planner and the
// buttons as they are. It tells listeners the sign-in ended unsigned, then shows the message.
void GoogleCalendarArea::calendarSignInFailed(const QString &message)
{
    m_calendarSignedIn = false;
    m_state.USEGOGSCHD_FLG = false;
    m_w.TGConnectBtn->setText(Connect);
    emit calendarSignInEnded(false);
    showError(message);
}

// The flags and the caption change before the calendar list is asked for, so listeners of
// calendarSignInEnded see the signed-in state at once. The buttons and the Schedules tab wait for
// ready.
void GoogleCalendarArea::TMSFMXCloudGCalendar1ReceivedAccessToken()
{
    m_calendarSignedIn = true;
    m_state.USEGOGSCHD_FLG = true;
    m_w.TGConnectBtn->setText(Disconnect);
    emit calendarSignInEnded(true);
    auto ready = [this] {
        setCalendarButtons(true);
        m_w.TabControl3->setCurrentWidget(m_w.TabItem6);
    };
    GoogleRequest *request = m_calendar->GetCalendars();
    connect(request, &GoogleRequest::finished, this, [this, ready](bool ok, const QString &) {
        // If the list failed, the buttons are still enabled while signed in. A disconnect made
        // while the list was loading leaves everything off.
        if (!ok || !m_calendarSignedIn) {
            if (m_calendarSignedIn)
                ready();
            return;
        }
        FillCalendars();
        // FillCalendars chooses the first calendar under SKIP_FLG, so the change handler did not
        // load it. It is loaded here, and ready waits until that load has ended.
        if (m_w.CMBCALNDRS->currentIndex() >= 0)
            loadChosenCalendar(ready);
        else
            ready();
    });
}

// Fills the combo from the calendar list as last loaded (the sign-in loads it); the first
// calendar is chosen without loading it through the change handler.
void GoogleCalendarArea::FillCalendars()
{
    // While SKIP_FLG is on, CMBCALNDRSChange ignores the index changes that clear and
    // setCurrentIndex cause, so filling the combo starts no load.
    FlagOn skip(m_state.SKIP_FLG);
    m_w.CMBCALNDRS->clear();
    for (const GCalendarInfo &c : m_calendar->Calendars())
        m_w.CMBCALNDRS->addItem(c.summary, c.id);
    if (m_w.CMBCALNDRS->count() > 0)
        m_w.CMBCALNDRS->setCurrentIndex(0);
    emit calendarsFilled();
}

QString GoogleCalendarArea::chosenCalendarId() const
{
    // An index of -1 means the combo is empty or nothing is chosen.
    return m_w.CMBCALNDRS->currentIndex() < 0 ? QString() : m_w.CMBCALNDRS->currentData().toString();
}

QDate GoogleCalendarArea::shownDay() const
{
    // Falls back to today when the host gives no day or an invalid one.
    const QDate day = m_host.shownDay ? m_host.shownDay() : QDate();
    return day.isValid() ? day : QDate::currentDate();
}

void GoogleCalendarArea::loadChosenCalendar(std::function<void()> then)
{
    const auto [from, to] = GCalendar::windowAround(shownDay());
    // Recorded before the request is sent, so loadShownDay does not ask again for a day inside
    // this window while it loads.
    m_loading = {from, to};
    GoogleRequest *request = m_calendar->GetCalendar(chosenCalendarId(), from, to);
    // The callback keeps its own copy of the window and clears m_loading only if no later load has
    // replaced it. An older answer therefore cannot wipe the record of a newer request.
    connect(request, &GoogleRequest::finished, this, [this, then, window = m_loading](bool ok, const QString &) {
        if (m_loading == window)
            m_loading = {}; // a window that failed to load is asked for again
        if (ok)
            FillCalendarItems();
        if (then)
            then();
    });
}

void GoogleCalendarArea::loadShownDay()
{
    if (!m_calendarSignedIn || m_w.CMBCALNDRS->currentIndex() < 0)
        return;
    // The day is compared at midnight, and the window's end is exclusive: midnight of a day inside
    // the window is covered, but midnight of the end instant itself is not.
    const QDateTime day(shownDay(), QTime(0, 0));
    const auto covers = [&day](const std::pair<QDateTime, QDateTime> &window) {
        return window.first.isValid() && day >= window.first && day < window.second;
    };
    // An invalid window start, as before anything has loaded, covers no day.
    if (covers({m_calendar->loadedFrom(), m_calendar->loadedTo()}) || covers(m_loading))
        return;
    loadChosenCalendar({});
}

void GoogleCalendarArea::CMBCALNDRSChange()
{
    // A calendar chosen after the disconnect waits for the next sign-in.
    if (m_state.SKIP_FLG || !m_calendarSignedIn || m_w.CMBCALNDRS->currentIndex() < 0)
        return;
    loadChosenCalendar({});
}

void GoogleCalendarArea::FillCalendarItems()
{
    QTreeWidget *list = m_w.CloudListView1;
    // The list is rebuilt from scratch from the service's current items each time.
    list->clear();
    // Rows 21 pixels high, unless the list's font needs more.
    const QSize rowSize(0, std::max(21, list->fontMetrics().height() + 2));
    for (const GEvent &e : m_calendar->Items()) {
        auto *row = new QTreeWidgetItem(list, {eventListText(e.start), eventListText(e.end), e.summary, e.description});
        // The event ID in column 0 under IdRole lets import and delete find the event by its ID
        // rather than by its row.
        row->setData(0, IdRole, e.id);
        for (int column = 0; column < list->columnCount(); ++column)
            row->setSizeHint(column, rowSize);
    }
    emit eventsFilled();
}

// ---- import, export, delete ---------------------------------------------------------------

void GoogleCalendarArea::ImportFileBtnClick()
{
    // Needs a current row in a list that is not empty.
    const QTreeWidgetItem *row = m_w.CloudListView1->currentItem();
    if (m_w.CloudListView1->topLevelItemCount() == 0 || !row)
        return;
    if (!askYesNoWarning(m_w.window, QStringLiteral("Do you want to Add Google Calendar Events to Quillet Schedular ?")))
        return;
    // The event is looked up by the row's ID; if it is no longer among the items, the import ends
    // quietly.
    const GEvent *event = m_calendar->item(row->data(0, IdRole).toString());
    if (!event)
        return;
    const AppointmentTexts texts = appointmentTexts(*event);
    m_state.BEG_TIME = texts.bTime;
    m_state.END_TIME = texts.eTime;
    // Falls back to default colours when the host supplies none.
    const AppointmentColours colours = m_host.appointmentColours ? m_host.appointmentColours() : AppointmentColours{};
    const QVariantMap record = appointmentRecord(*event, colours, DateTimeText::stamp());
    ClientDataSet *t = m_store.ClientDataSet2;
    // A single new record is filled from the mapped fields, posted, and then written to its file.
    t->append();
    for (auto it = record.begin(); it != record.end(); ++it)
        t->setValue(it.key(), it.value());
    t->post();
    t->saveToFile();
}

// Each ticked appointment becomes a new event in the chosen calendar. An appointment
// whose date or time cannot be read stops the export there with a message; those before
// it are sent.
void GoogleCalendarArea::ExportFileBtnClick()
{
    if (!askYesNoWarning(m_w.window,
                         QStringLiteral("Do you want to Send Quillet Schedules Selected above to Google Calendars ?")))
        return;
    const QString calendarId = chosenCalendarId();
    // Without a chosen calendar nothing is sent, even after the question was answered Yes.
    if (calendarId.isEmpty())
        return;
    QList<GEvent> events;
    QString error;
    {
        // The cursor is scoped to the reading only; every event is built before any request goes
        // out.
        SecondCursor cursor(m_store.ClientDataSet2b, m_store.ClientDataSet2->fileName());
        for (const QVariant &id : tickedIds(m_w.TreeView2)) {
            const QVariantMap record = recordOf(cursor, id);
            if (record.isEmpty())
                continue;
            const GEvent event = eventFromAppointment(record, calendarId, &error);
            // The first appointment that cannot be read ends the loop; the ones before it are
            // still sent.
            if (!error.isEmpty())
                break;
            events << event;
        }
    }
    QList<GoogleRequest *> requests;
    for (const GEvent &event : events)
        requests << m_calendar->Add(event);
    // The event list is refilled once every add has answered, failed or not. With nothing to send,
    // it is refilled at once.
    whenAllAnswered(this, requests, [this] { FillCalendarItems(); });
    // The error is shown right away, while the adds before it may still be under way.
    if (!error.isEmpty())
        showError(error);
}

void GoogleCalendarArea::DelGSchdBtnClick()
{
    const QTreeWidgetItem *row = m_w.CloudListView1->currentItem();
    if (!row)
        return;
    // The question quotes the row's columns 1 to 3: end time, subject and description.
    const QString question = QStringLiteral("Do you want to Delete Selected Google Scheduled Events = ") +
                             row->text(1) + QLatin1Char('\n') + row->text(2) + QLatin1Char('\n') + row->text(3) +
                             QLatin1Char('\n') + QStringLiteral(" ?");
    const QString eventId = row->data(0, IdRole).toString();
    if (!askYesNoWarning(m_w.window, question))
        return;
    const GEvent *event = m_calendar->item(eventId);
    if (!event)
        return;
    // Deletes the event in its own calendar. After a success, if still signed in, the chosen
    // calendar is reloaded so the list drops the event.
    GoogleRequest *request = m_calendar->Delete(event->calendarId, event->id);
    connect(request, &GoogleRequest::finished, this, [this](bool ok, const QString &) {
        if (ok && m_calendarSignedIn)
            loadChosenCalendar({});
    });
}

} // namespace quillet::google
