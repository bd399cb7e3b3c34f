#pragma once
// The Google areas of the share page and the planner's Google mode. The main window owns
// one GooglePage and gives it the widgets of these areas, and does through GooglePageHost
// what only the window can (rebuild the planner from the table, rebuild the share page's
// contact list, refresh the bound contact controls, give the appointment colours of the
// Options page). GooglePage builds its three parts from them:
//   GoogleContactsArea  signing in to Google Contacts, ListBox3, import, export, delete;
//   GoogleCalendarArea  signing in to Google Calendar, CMBCALNDRS, CloudListView1, import,
//                       export, delete;
//   GoogleCalendarLink  the planner while it shows the chosen Google calendar.

#include "appstate.h"
#include "googlecalendararea.h"
#include "googlecalendarlink.h"
#include "googlecontactsarea.h"
#include "googlemapping.h"
#include "store.h"

#include <QObject>
#include <functional>

class QCalendarWidget;
class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace quillet {
class DayPlanner;
}

namespace quillet::google {

struct GooglePageWidgets {
    QWidget *window = nullptr; // parent of questions and messages
    QTabWidget *TabControl3 = nullptr;
    QWidget *TabItem5 = nullptr;       // "Contacts"
    QWidget *TabItem6 = nullptr;       // "Schedules"
    QTreeWidget *TreeView1 = nullptr;  // the share page's contacts (tick, ID in Qt::UserRole)
    QTreeWidget *TreeView2 = nullptr;  // the share page's appointments
    QPushButton *TGConnectBtn2 = nullptr;
    QPushButton *ImportFileBtn2 = nullptr;
    QPushButton *ExportFileBtn2 = nullptr;
    QPushButton *DelGContctBtn = nullptr;
    QListWidget *ListBox3 = nullptr;
    QPushButton *TGConnectBtn = nullptr;
    QComboBox *CMBCALNDRS = nullptr;
    QPushButton *ImportFileBtn = nullptr;
    QPushButton *ExportFileBtn = nullptr;
    QPushButton *DelGSchdBtn = nullptr;
    QTreeWidget *CloudListView1 = nullptr;
    quillet::DayPlanner *Planner1 = nullptr;
    QCalendarWidget *Calendar1 = nullptr;
};

struct GooglePageHost {
    std::function<void()> LoadPlanner;   // the planner shows the appointments table again
    std::function<void()> LoadTreeView1; // the share page's contact list (and return addresses)
    std::function<void()> refreshContacts; // the bound contact controls show the current record
    std::function<AppointmentColours()> appointmentColours; // TitleBkClr .. SchdFntClr
};

class GooglePage : public QObject {
    Q_OBJECT
public:
    GooglePage(quillet::Store &store, quillet::AppState &state, const GooglePageWidgets &widgets,
               const GooglePageHost &host, QObject *parent = nullptr);
    ~GooglePage() override;

    GoogleContactsArea &contactsArea() { return *m_contactsArea; }
    GoogleCalendarArea &calendarArea() { return *m_calendarArea; }
    GoogleCalendarLink &calendarLink() { return *m_calendarLink; }

    // The browser of both sign-ins (default: the system browser).
    void setBrowser(const GoogleAuth::Browser &browser);

private:
    GoogleContactsArea *m_contactsArea; // children of the page
    GoogleCalendarArea *m_calendarArea;
    GoogleCalendarLink *m_calendarLink;
};

} // namespace quillet::google
