#pragma once
// The Google areas of the share page: signing in to Google Contacts and Google Calendar,
// the list of Google contacts (ListBox3), the calendars (CMBCALNDRS) and the events of the
// chosen calendar (CloudListView1); importing contacts and events into the live tables,
// exporting ticked contacts and appointments, deleting there; and, while the calendar is
// signed in, the planner's Google mode (GoogleCalendarLink).
//
// The main window owns one GooglePage, gives it the widgets of these areas, and does
// through GooglePageHost what only the window can (rebuild the planner from the table,
// rebuild the share page's contact list, refresh the bound contact controls, give the
// appointment colours of the Options page).

#include "appstate.h"
#include "gcalendar.h"
#include "gcontacts.h"
#include "googlecalendarlink.h"
#include "googlemapping.h"
#include "store.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QCalendarWidget;
class QComboBox;
class QDialog;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TCpyGCont1;

namespace quillet {
class DayPlanner;
}

namespace quillet {
class SecretStore;
}

namespace quillet::google {

class TokenStore;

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

class GooglePage : public QObject, public GoogleCalendarLink {
    Q_OBJECT
public:
    GooglePage(quillet::Store &store, quillet::AppState &state, const GooglePageWidgets &widgets,
               GooglePageHost host, QObject *parent = nullptr);
    ~GooglePage() override;

    GContacts &contacts() { return *m_contacts; }
    GCalendar &calendar() { return *m_calendar; }

    // ---- sign-in and lists ------------------------------------------------------------
    void TGConnectBtn2Click();
    void TMSFMXCloudGContacts1ReceivedAccessToken();
    void TGConnectBtnClick();
    void TMSFMXCloudGCalendar1ReceivedAccessToken();
    void FillContacts();
    void FillCalendars();
    void CMBCALNDRSChange();
    void FillCalendarItems();

    // ---- import, export, delete ---------------------------------------------------------
    void ImportFileBtn2Click();
    void ImportFileBtnClick();
    void ExportFileBtn2Click();
    void DelGContctBtnClick();
    void ExportFileBtnClick();
    void DelGSchdBtnClick();

    // What the copy-to-Google window does (TCpyGCont1): creates a Google contact for each
    // ticked local contact / deletes each ticked Google contact, one request after
    // another; `done` runs when the last has been answered. Failures are told together in
    // one message at the end.
    struct ContactsOutcome {
        int total = 0;
        int succeeded = 0;
        QStringList failed; // "name: reason"
    };
    void addTickedContacts(std::function<void(const ContactsOutcome &)> done);
    void deleteTickedGoogleContacts(std::function<void(const ContactsOutcome &)> done);

    // ---- the planner's Google mode (GoogleCalendarLink) ---------------------------------
    void LoadPlanner2() override;
    void Planner1AfterInsertItem(const QDateTime &startTime, const QDateTime &endTime,
                                 quillet::PlannerItem *item) override;
    void Planner1ItemChanged(quillet::PlannerItem *item) override;
    void Planner1BeforeDeleteItem(quillet::PlannerItem *item, bool *canDelete) override;
    void deleteActiveItem(quillet::PlannerItem *item) override;

    // The copy-to-Google window that export and delete run in; made after this page and
    // handed in by the program block (without it they do nothing).
    void setCopyWindow(TCpyGCont1 *window);

    // ---- for tests ------------------------------------------------------------------------
    // The browser of both sign-ins (default: the system browser).
    void setBrowser(GoogleAuth::Browser browser);
    // Where the contacts tokens are kept (default: the desktop secret store).
    void setSecretStore(std::unique_ptr<SecretStore> secrets);

signals:
    // A Google list was filled (ListBox3, CMBCALNDRS, CloudListView1) after a request.
    void contactsFilled();
    void calendarsFilled();
    void eventsFilled();
    // A calendar sign-in ended: signed in or not.
    void calendarSignInEnded(bool signedIn);

private:
    void applySettings(GoogleService &service);
    bool settingsReady(QWidget *button);
    void testTokensThen(GoogleService &service, std::function<void(bool)> then);
    void startContactsSignIn();
    void calendarSignInFailed(const QString &message);
    void setContactButtons(bool on);
    void setCalendarButtons(bool on);
    QString chosenCalendarId() const;
    void loadChosenCalendar(std::function<void()> then);
    QDate shownDay() const;
    void dayChosen();
    // One change of an event (an update or a delete), sent when its turn comes.
    using EventChange = std::function<GoogleRequest *(const QString &calendarId, const QString &eventId)>;
    struct EventQueue {
        QString calendarId;
        QString eventId; // empty while the event's insert is not answered
        QList<EventChange> waiting;
        bool busy = false; // a change is under way
    };
    struct ContactStep {
        QString name;                        // the contact, for the message on a failure
        std::function<GoogleRequest *()> send;
    };
    void runContactsBatch(const QList<ContactStep> &steps, const QString &summary,
                          std::function<void(const ContactsOutcome &)> done);
    QString eventKeyOf(const quillet::PlannerItem *item) const;
    void queueEventChange(const QString &key, const QString &calendarId, EventChange change);
    void sendNextEventChange(const QString &key);
    bool deleteEventOfItem(quillet::PlannerItem *item);
    void showError(const QString &message);

    quillet::Store &m_store;
    quillet::AppState &m_state;
    GooglePageWidgets m_w;
    GooglePageHost m_host;
    GContacts *m_contacts;
    GCalendar *m_calendar;
    GoogleAuth::Browser m_browser;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<TokenStore> m_tokens;
    QPointer<QDialog> m_authorize; // the "Authorize" window of the contacts sign-in
    bool m_calendarSignedIn = false;
    bool m_contactsBatch = false; // a batch of contact requests is under way
    std::pair<QDateTime, QDateTime> m_loading; // the window of the latest load asked for
    int m_pending = 0; // numbers the planner items whose new event is not answered yet
    QHash<QString, EventQueue> m_eventQueues; // by event ID, or an item's mark while pending
    QPointer<TCpyGCont1> m_copyWindow;
};

} // namespace quillet::google
