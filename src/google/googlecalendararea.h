#pragma once
// The Schedules area of the share page's Google tab: signing in to Google Calendar
// (TGConnectBtn), the calendars (CMBCALNDRS) and the events of the chosen one
// (CloudListView1), importing the chosen event into the appointments table, sending the
// share page's ticked appointments to the chosen calendar and deleting the chosen event.
// While the calendar is signed in, USEGOGSCHD_FLG is set: the planner shows the chosen
// calendar through GoogleCalendarLink, which follows eventsFilled.

#include "appstate.h"
#include "gcalendar.h"
#include "googlemapping.h"
#include "store.h"

#include <QObject>
#include <functional>

class QComboBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace quillet::google {

struct GoogleCalendarWidgets {
    QWidget *window = nullptr; // parent of questions and messages
    QTabWidget *TabControl3 = nullptr;
    QWidget *TabItem6 = nullptr;      // "Schedules", shown after the sign-in
    QTreeWidget *TreeView2 = nullptr; // the share page's appointments (tick, ID in Qt::UserRole)
    QPushButton *TGConnectBtn = nullptr;
    QComboBox *CMBCALNDRS = nullptr;
    QPushButton *ImportFileBtn = nullptr;
    QPushButton *ExportFileBtn = nullptr;
    QPushButton *DelGSchdBtn = nullptr;
    QTreeWidget *CloudListView1 = nullptr;
};

struct GoogleCalendarHost {
    std::function<void()> LoadPlanner; // the planner shows the appointments table again
    std::function<AppointmentColours()> appointmentColours; // TitleBkClr .. SchdFntClr
    std::function<QDate()> shownDay; // the planner's day (default: today)
};

class GoogleCalendarArea : public QObject {
    Q_OBJECT
public:
    GoogleCalendarArea(quillet::Store &store, quillet::AppState &state, const GoogleCalendarWidgets &widgets,
                       GoogleCalendarHost host, QObject *parent = nullptr);
    ~GoogleCalendarArea() override;

    GCalendar &calendar() { return *m_calendar; }
    bool signedIn() const { return m_calendarSignedIn; }
    // The ID of the calendar chosen in CMBCALNDRS; empty when none is.
    QString chosenCalendarId() const;

    void TGConnectBtnClick();
    void TMSFMXCloudGCalendar1ReceivedAccessToken();
    void FillCalendars();
    void CMBCALNDRSChange();
    void FillCalendarItems();
    void ImportFileBtnClick();
    void ExportFileBtnClick();
    void DelGSchdBtnClick();

    // Loads the chosen calendar's events of the year before and after the day shown; when
    // they arrive the event list shows them (eventsFilled). `then` runs when the load has
    // ended either way.
    void loadChosenCalendar(std::function<void()> then);
    // Loads the window around the day shown unless the events loaded, or those being
    // loaded, cover that day.
    void loadShownDay();

    // The browser of the sign-in (default: the system browser).
    void setBrowser(GoogleAuth::Browser browser);

signals:
    // CMBCALNDRS / CloudListView1 was filled after a request.
    void calendarsFilled();
    void eventsFilled();
    // A sign-in ended: signed in or not.
    void calendarSignInEnded(bool signedIn);

private:
    void calendarSignInFailed(const QString &message);
    void setCalendarButtons(bool on);
    QDate shownDay() const;
    void showError(const QString &message);

    quillet::Store &m_store;
    quillet::AppState &m_state;
    GoogleCalendarWidgets m_w;
    GoogleCalendarHost m_host;
    GCalendar *m_calendar;
    GoogleAuth::Browser m_browser;
    bool m_calendarSignedIn = false;
    std::pair<QDateTime, QDateTime> m_loading; // the window of the latest load asked for
};

} // namespace quillet::google
