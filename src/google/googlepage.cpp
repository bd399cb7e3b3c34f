#include "googlepage.h"

#include <algorithm>

#include "appsettings.h"
#include "cpygcont.h"
#include "datetimetext.h"
#include "dayplanner.h"
#include "errordisplay.h"
#include "questions.h"
#include "secondcursor.h"
#include "secretstore.h"
#include "systembrowser.h"
#include "tokenstore.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet::google {

namespace {

const QString Connect = QStringLiteral("Connect Google");
const QString Disconnect = QStringLiteral("DisConnect Google");
constexpr int IdRole = Qt::UserRole; // the share lists' record ID, the Google lists' own IDs

// Sets a flag for the life of the scope.
struct FlagOn {
    bool &flag;
    explicit FlagOn(bool &f) : flag(f) { flag = true; }
    ~FlagOn() { flag = false; }
};

// The record with this ID as a map, from a second cursor; empty when there is none.
QVariantMap recordOf(SecondCursor &cursor, const QVariant &id)
{
    return cursor.find(id.toInt()) ? currentRecord(cursor.table()) : QVariantMap();
}

// The IDs of the ticked top-level items of a share list, in order.
QVariantList tickedIds(const QTreeWidget *tree)
{
    QVariantList ids;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ids << item->data(0, IdRole);
    }
    return ids;
}

// Runs `done` once every request of a batch has been answered (at once for none).
class Batch {
public:
    static void run(QObject *context, const QList<GoogleRequest *> &requests, std::function<void()> done)
    {
        if (requests.isEmpty()) {
            done();
            return;
        }
        auto left = std::make_shared<int>(int(requests.size()));
        auto finish = std::make_shared<std::function<void()>>(std::move(done));
        for (GoogleRequest *r : requests)
            QObject::connect(r, &GoogleRequest::finished, context, [left, finish](bool, const QString &) {
                if (--*left == 0)
                    (*finish)();
            });
    }
};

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

GooglePage::GooglePage(Store &store, AppState &state, const GooglePageWidgets &widgets, GooglePageHost host,
                       QObject *parent)
    : QObject(parent), m_store(store), m_state(state), m_w(widgets), m_host(std::move(host)),
      m_contacts(new GContacts(GoogleSettings::fromAppSettings(), this)),
      m_calendar(new GCalendar(GoogleSettings::fromAppSettings(), this)), m_browser(&openInSystemBrowser)
{
    for (GoogleService *service : {static_cast<GoogleService *>(m_contacts), static_cast<GoogleService *>(m_calendar)}) {
        service->auth().setBrowser(m_browser);
        connect(service, &GoogleService::requestFailed, this, [this, service](const QString &message) {
            // The failures of a contacts batch are told together when it ends.
            if (!(service == m_contacts && m_contactsBatch))
                showError(message);
        });
    }
    connect(&m_contacts->auth(), &GoogleAuth::ReceivedAccessToken, this,
            [this] { guarded(m_w.window, [this] { TMSFMXCloudGContacts1ReceivedAccessToken(); }); });
    connect(&m_contacts->auth(), &GoogleAuth::signInFailed, this, [this](const QString &message) {
        if (m_authorize)
            m_authorize->reject();
        showError(message);
    });
    connect(&m_calendar->auth(), &GoogleAuth::ReceivedAccessToken, this,
            [this] { guarded(m_w.window, [this] { TMSFMXCloudGCalendar1ReceivedAccessToken(); }); });
    connect(&m_calendar->auth(), &GoogleAuth::signInFailed, this, &GooglePage::calendarSignInFailed);

    auto click = [this](QPushButton *button, void (GooglePage::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { guarded(m_w.window, [&] { (this->*handler)(); }); });
    };
    click(m_w.TGConnectBtn2, &GooglePage::TGConnectBtn2Click);
    click(m_w.ImportFileBtn2, &GooglePage::ImportFileBtn2Click);
    click(m_w.ExportFileBtn2, &GooglePage::ExportFileBtn2Click);
    click(m_w.DelGContctBtn, &GooglePage::DelGContctBtnClick);
    click(m_w.TGConnectBtn, &GooglePage::TGConnectBtnClick);
    click(m_w.ImportFileBtn, &GooglePage::ImportFileBtnClick);
    click(m_w.ExportFileBtn, &GooglePage::ExportFileBtnClick);
    click(m_w.DelGSchdBtn, &GooglePage::DelGSchdBtnClick);
    connect(m_w.CMBCALNDRS, &QComboBox::currentIndexChanged, this,
            [this] { guarded(m_w.window, [this] { CMBCALNDRSChange(); }); });
    connect(m_w.Calendar1, &QCalendarWidget::selectionChanged, this,
            [this] { guarded(m_w.window, [this] { dayChosen(); }); });

    m_w.CloudListView1->setColumnCount(4);
    m_w.CloudListView1->setHeaderLabels({QStringLiteral("Start Time (dd/mm/yy)"), QStringLiteral("End Time (dd/mm/yy)"),
                                         QStringLiteral("Subject"), QStringLiteral("Description")});
    // Each column at least as wide as its heading needs.
    const int widths[] = {130, 130, 220, 338};
    const QFontMetrics heading = m_w.CloudListView1->header()->fontMetrics();
    for (int i = 0; i < 4; ++i)
        m_w.CloudListView1->setColumnWidth(
            i, std::max(widths[i], heading.horizontalAdvance(m_w.CloudListView1->headerItem()->text(i)) + 24));
    m_w.CloudListView1->setRootIsDecorated(false);
    m_w.CloudListView1->setUniformRowHeights(true);
    m_w.CloudListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
}

GooglePage::~GooglePage() = default;

void GooglePage::setBrowser(GoogleAuth::Browser browser)
{
    m_browser = std::move(browser);
    m_contacts->auth().setBrowser(m_browser);
    m_calendar->auth().setBrowser(m_browser);
}

void GooglePage::setSecretStore(std::unique_ptr<SecretStore> secrets)
{
    m_contacts->auth().setTokenStore(nullptr);
    m_tokens.reset();
    m_secrets = std::move(secrets);
}

void GooglePage::showError(const QString &message)
{
    quillet::showError(m_w.window, message);
}

// The settings are read from Quillet.ini at every connect. Without a client the button
// says what is missing, and nothing starts.
bool GooglePage::settingsReady(QWidget *button)
{
    const QString problems = GoogleSettings::fromAppSettings().problems();
    if (problems.isEmpty())
        return true;
    button->setToolTip(problems);
    showError(problems);
    return false;
}

void GooglePage::applySettings(GoogleService &service)
{
    service.setSettings(GoogleSettings::fromAppSettings());
    service.auth().setBrowser(m_browser);
}

void GooglePage::setContactButtons(bool on)
{
    for (QPushButton *b : {m_w.ImportFileBtn2, m_w.ExportFileBtn2, m_w.DelGContctBtn})
        b->setEnabled(on);
}

void GooglePage::setCalendarButtons(bool on)
{
    for (QPushButton *b : {m_w.ImportFileBtn, m_w.ExportFileBtn, m_w.DelGSchdBtn})
        b->setEnabled(on);
}

// ---- Google Contacts ----------------------------------------------------------------------

void GooglePage::TGConnectBtn2Click()
{
    if (m_w.TGConnectBtn2->text() != Connect) {
        m_contacts->auth().cancel();
        m_contacts->ClearTokens(); // the secret store and google.ini
        m_w.ListBox3->clear();
        m_w.TGConnectBtn2->setText(Connect);
        setContactButtons(false);
        return;
    }
    if (!settingsReady(m_w.TGConnectBtn2))
        return;
    m_w.TGConnectBtn2->setToolTip(QStringLiteral("Connect to Googl e Calendars"));
    applySettings(*m_contacts);
    if (!m_secrets)
        m_secrets = desktopSecretStore(QStringLiteral("Quillet Google"), QStringLiteral("Google sign-in"));
    m_tokens = std::make_unique<TokenStore>(m_state.ROOTPATH + m_state.FILE_DELIM + QStringLiteral("google.ini"),
                                            QStringLiteral("tokens"), *m_secrets,
                                            folderSecretKey(AppSettings::folderIdentity(), QStringLiteral("Google Contacts")),
                                            QStringLiteral("Google Contacts"));
    m_contacts->auth().setTokenStore(m_tokens.get());
    m_contacts->LoadTokens();

    // One connect at a time: the button waits for the check of the stored sign-in.
    m_w.TGConnectBtn2->setEnabled(false);
    testTokensThen(*m_contacts, [this](bool valid) {
        if (valid) {
            setContactButtons(true); // the stored sign-in is still good
            m_w.TGConnectBtn2->setEnabled(true);
            m_w.TGConnectBtn2->setText(Disconnect);
            FillContacts();
            return;
        }
        // Renew the access first; the sign-in follows in any case.
        auto renewed = std::make_shared<QList<QMetaObject::Connection>>();
        auto next = [this, renewed] {
            for (const auto &c : *renewed)
                disconnect(c);
            startContactsSignIn();
        };
        *renewed << connect(&m_contacts->auth(), &GoogleAuth::accessRefreshed, this, next)
                 << connect(&m_contacts->auth(), &GoogleAuth::refreshFailed, this, next);
        m_contacts->RefreshAccess();
    });
}

// Asks the service whether it takes the current access token, then runs `then` once.
void GooglePage::testTokensThen(GoogleService &service, std::function<void(bool)> then)
{
    auto tested = std::make_shared<QMetaObject::Connection>();
    *tested = connect(&service, &GoogleService::tokensTested, this, [tested, then](bool valid) {
        disconnect(*tested);
        then(valid);
    });
    service.TestTokens();
}

// The "Authorize" window waits, modal, while the user signs in in the browser; it closes
// by itself when the sign-in ends and can be cancelled with "Close".
void GooglePage::startContactsSignIn()
{
    auto *window = new QDialog(m_w.window);
    window->setObjectName(QStringLiteral("Authorize"));
    window->setWindowTitle(QStringLiteral("Authorize"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(window);
    auto *text = new QLabel(QStringLiteral("Sign in to Google Contacts in your web browser.\n"
                                           "This window closes when the sign-in is done."),
                            window);
    text->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(text);
    auto *close = new QPushButton(QStringLiteral("Close"), window);
    close->setObjectName(QStringLiteral("CloseBtn"));
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, window, &QDialog::reject);
    connect(window, &QDialog::finished, this, [this] {
        m_contacts->auth().cancel(); // a sign-in still waiting is dropped
        m_w.TGConnectBtn2->setEnabled(true);
        m_w.TGConnectBtn2->setText(Disconnect);
        guarded(m_w.window, [this] { FillContacts(); });
    });
    m_authorize = window;
    window->setModal(true);
    window->open();
    m_contacts->DoAuth();
}

void GooglePage::TMSFMXCloudGContacts1ReceivedAccessToken()
{
    m_contacts->SaveTokens();
    setContactButtons(true);
    m_w.TabControl3->setCurrentWidget(m_w.TabItem5);
    if (m_authorize)
        m_authorize->accept();
}

void GooglePage::FillContacts()
{
    m_w.ListBox3->clear();
    GoogleRequest *request = m_contacts->GetContacts();
    connect(request, &GoogleRequest::finished, this, [this](bool ok, const QString &) {
        if (!ok)
            return;
        m_w.ListBox3->setUpdatesEnabled(false);
        m_w.ListBox3->clear();
        const QList<GContact> &all = m_contacts->Contacts();
        for (int i = 0; i < all.size(); ++i) {
            auto *item = new QListWidgetItem(all.at(i).listText(), m_w.ListBox3);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setData(IdRole, all.at(i).resourceName);
        }
        m_w.ListBox3->setUpdatesEnabled(true);
        if (m_w.ListBox3->count() > 0)
            m_w.ListBox3->setCurrentRow(0);
        emit contactsFilled();
    });
}

// ---- Google Calendar ----------------------------------------------------------------------

// The planner shows the calendar only once the sign-in has succeeded; until then the
// caption stays "Connect Google", and a second click starts the sign-in afresh.
void GooglePage::TGConnectBtnClick()
{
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
    if (!settingsReady(m_w.TGConnectBtn))
        return;
    m_w.TGConnectBtn->setToolTip(QStringLiteral("Connect to Googl e Calendars"));
    applySettings(*m_calendar);
    if (m_calendar->auth().accessToken().isEmpty()) {
        m_calendar->DoAuth();
        return;
    }
    testTokensThen(*m_calendar, [this](bool valid) {
        if (valid)
            guarded(m_w.window, [this] { TMSFMXCloudGCalendar1ReceivedAccessToken(); });
        else
            m_calendar->DoAuth();
    });
}

void GooglePage::calendarSignInFailed(const QString &message)
{
    m_calendarSignedIn = false;
    m_state.USEGOGSCHD_FLG = false;
    m_w.TGConnectBtn->setText(Connect);
    emit calendarSignInEnded(false);
    showError(message);
}

void GooglePage::TMSFMXCloudGCalendar1ReceivedAccessToken()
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
        if (!ok || !m_calendarSignedIn) {
            if (m_calendarSignedIn)
                ready();
            return;
        }
        FillCalendars();
        if (m_w.CMBCALNDRS->currentIndex() >= 0)
            loadChosenCalendar(ready);
        else
            ready();
    });
}

// Fills the combo from the calendar list as last loaded (the sign-in loads it); the first
// calendar is chosen without loading it through the change handler.
void GooglePage::FillCalendars()
{
    FlagOn skip(m_state.SKIP_FLG);
    m_w.CMBCALNDRS->clear();
    for (const GCalendarInfo &c : m_calendar->Calendars())
        m_w.CMBCALNDRS->addItem(c.summary, c.id);
    if (m_w.CMBCALNDRS->count() > 0)
        m_w.CMBCALNDRS->setCurrentIndex(0);
    emit calendarsFilled();
}

QString GooglePage::chosenCalendarId() const
{
    return m_w.CMBCALNDRS->currentIndex() < 0 ? QString() : m_w.CMBCALNDRS->currentData().toString();
}

QDate GooglePage::shownDay() const
{
    const QDate day = m_w.Calendar1->selectedDate();
    return day.isValid() ? day : QDate::currentDate();
}

// Loads the chosen calendar's events of the year before and after the day shown; when
// they arrive the event list and the planner show them. `then` runs when the load has
// ended either way.
void GooglePage::loadChosenCalendar(std::function<void()> then)
{
    const auto [from, to] = GCalendar::windowAround(shownDay());
    m_loading = {from, to};
    GoogleRequest *request = m_calendar->GetCalendar(chosenCalendarId(), from, to);
    connect(request, &GoogleRequest::finished, this, [this, then, window = m_loading](bool ok, const QString &) {
        if (m_loading == window)
            m_loading = {}; // a window that failed to load is asked for again
        if (ok) {
            FillCalendarItems();
            if (m_state.USEGOGSCHD_FLG)
                guarded(m_w.window, [this] { LoadPlanner2(); });
        }
        if (then)
            then();
    });
}

// A day chosen outside the events loaded (and outside those being loaded) loads the
// window around it.
void GooglePage::dayChosen()
{
    if (!m_calendarSignedIn || !m_state.USEGOGSCHD_FLG || m_w.CMBCALNDRS->currentIndex() < 0)
        return;
    const QDateTime day(shownDay(), QTime(0, 0));
    const auto covers = [&day](const std::pair<QDateTime, QDateTime> &window) {
        return window.first.isValid() && day >= window.first && day < window.second;
    };
    if (covers({m_calendar->loadedFrom(), m_calendar->loadedTo()}) || covers(m_loading))
        return;
    loadChosenCalendar({});
}

void GooglePage::CMBCALNDRSChange()
{
    // A calendar chosen after the disconnect waits for the next sign-in.
    if (m_state.SKIP_FLG || !m_calendarSignedIn || m_w.CMBCALNDRS->currentIndex() < 0)
        return;
    loadChosenCalendar({});
}

void GooglePage::FillCalendarItems()
{
    QTreeWidget *list = m_w.CloudListView1;
    list->clear();
    // Rows 21 pixels high, unless the list's font needs more.
    const QSize rowSize(0, std::max(21, list->fontMetrics().height() + 2));
    for (const GEvent &e : m_calendar->Items()) {
        auto *row = new QTreeWidgetItem(list, {eventListText(e.start), eventListText(e.end), e.summary, e.description});
        row->setData(0, IdRole, e.id);
        for (int column = 0; column < list->columnCount(); ++column)
            row->setSizeHint(column, rowSize);
    }
    emit eventsFilled();
}

// ---- import -------------------------------------------------------------------------------

// The ticked Google contacts become new contacts, appended to the live table and written
// with it in one write: contacts posted but not yet written are kept.
void GooglePage::ImportFileBtn2Click()
{
    if (!askYesNoWarning(m_w.window, QStringLiteral("Do you want to Add Contacts to Quillet Addresses ?")))
        return;
    ClientDataSet *t = m_store.ClientDataSet1;
    {
        // The records are filled here: the new-record and before-post defaults stay out.
        FlagOn skip(m_state.SKIP_FLG);
        const QList<GContact> &all = m_contacts->Contacts();
        for (int i = 0; i < m_w.ListBox3->count(); ++i) {
            const QListWidgetItem *item = m_w.ListBox3->item(i);
            if (item->checkState() != Qt::Checked || i >= all.size())
                continue;
            const QVariantMap record = contactRecord(all.at(i));
            t->append();
            for (auto it = record.begin(); it != record.end(); ++it)
                t->setValue(it.key(), it.value());
            t->post();
        }
    }
    t->saveToFile();
    if (m_host.refreshContacts)
        m_host.refreshContacts();
    if (m_host.LoadTreeView1)
        m_host.LoadTreeView1();
}

void GooglePage::ImportFileBtnClick()
{
    const QTreeWidgetItem *row = m_w.CloudListView1->currentItem();
    if (m_w.CloudListView1->topLevelItemCount() == 0 || !row)
        return;
    if (!askYesNoWarning(m_w.window, QStringLiteral("Do you want to Add Google Calendar Events to Quillet Schedular ?")))
        return;
    const GEvent *event = m_calendar->item(row->data(0, IdRole).toString());
    if (!event)
        return;
    const AppointmentTexts texts = appointmentTexts(*event);
    m_state.BEG_TIME = texts.bTime;
    m_state.END_TIME = texts.eTime;
    const AppointmentColours colours = m_host.appointmentColours ? m_host.appointmentColours() : AppointmentColours{};
    const QVariantMap record = appointmentRecord(*event, colours, DateTimeText::stamp());
    ClientDataSet *t = m_store.ClientDataSet2;
    t->append();
    for (auto it = record.begin(); it != record.end(); ++it)
        t->setValue(it.key(), it.value());
    t->post();
    t->saveToFile();
}

// ---- export and delete --------------------------------------------------------------------

void GooglePage::setCopyWindow(TCpyGCont1 *window)
{
    m_copyWindow = window;
}

void GooglePage::ExportFileBtn2Click()
{
    if (!askYesNoWarning(m_w.window,
                         QStringLiteral("Do you want to Send Quillet Contacts Checked above to Google Contacts ?")))
        return;
    m_state.FRMUPDDEL_FLG = QStringLiteral("A");
    if (m_copyWindow) {
        m_copyWindow->setGooglePage(this);
        m_copyWindow->exec();
    }
}

void GooglePage::DelGContctBtnClick()
{
    if (!askYesNoWarning(m_w.window, QStringLiteral("Do you want to Delete Selected Google Contacts ?")))
        return;
    m_state.FRMUPDDEL_FLG = QStringLiteral("D");
    if (m_copyWindow) {
        m_copyWindow->setGooglePage(this);
        m_copyWindow->exec();
    }
    FillContacts();
}

// People API asks that the contacts of one user are changed one request at a time: the
// requests of a batch go one after another, and their failures are told in one message
// when the batch ends.
void GooglePage::runContactsBatch(const QList<ContactStep> &steps, const QString &summary,
                                  std::function<void(const ContactsOutcome &)> done)
{
    struct Run {
        QList<ContactStep> steps;
        int next = 0;
        ContactsOutcome outcome;
        std::function<void()> step;
    };
    auto run = std::make_shared<Run>();
    run->steps = steps;
    run->outcome.total = int(steps.size());
    m_contactsBatch = true;
    // The run lives as long as its request under way holds it.
    run->step = [this, weak = std::weak_ptr<Run>(run), summary, done = std::move(done)] {
        const std::shared_ptr<Run> run = weak.lock();
        if (!run)
            return;
        if (run->next >= run->steps.size()) {
            m_contactsBatch = false;
            const ContactsOutcome outcome = run->outcome;
            if (!outcome.failed.isEmpty())
                showError(summary.arg(outcome.succeeded).arg(outcome.total) + QStringLiteral("\n\n") +
                          outcome.failed.join(QLatin1Char('\n')));
            if (done)
                done(outcome);
            return;
        }
        const ContactStep &step = run->steps.at(run->next++);
        GoogleRequest *request = step.send();
        const QString name = step.name;
        connect(request, &GoogleRequest::finished, this, [run, name](bool ok, const QString &error) {
            if (ok)
                ++run->outcome.succeeded;
            else
                run->outcome.failed << name + QStringLiteral(": ") + error;
            run->step();
        });
    };
    run->step();
}

void GooglePage::addTickedContacts(std::function<void(const ContactsOutcome &)> done)
{
    QList<ContactStep> steps;
    {
        SecondCursor cursor(m_store.ClientDataSet1b, m_store.ClientDataSet1->fileName());
        for (const QVariant &id : tickedIds(m_w.TreeView1)) {
            const QVariantMap record = recordOf(cursor, id);
            if (record.isEmpty())
                continue;
            const GContact contact = contactFromRecord(record);
            const QString name = QStringList{contact.firstName, contact.lastName}.join(QLatin1Char(' ')).trimmed();
            steps.append({name, [this, contact] { return m_contacts->Add(contact); }});
        }
    }
    runContactsBatch(steps, QStringLiteral("%1 of %2 contacts were added to Google Contacts. Not added:"),
                     std::move(done));
}

void GooglePage::deleteTickedGoogleContacts(std::function<void(const ContactsOutcome &)> done)
{
    QList<ContactStep> steps;
    for (int i = 0; i < m_w.ListBox3->count(); ++i) {
        const QListWidgetItem *item = m_w.ListBox3->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        const QString resourceName = item->data(IdRole).toString();
        steps.append({item->text(), [this, resourceName] { return m_contacts->Delete(resourceName); }});
    }
    runContactsBatch(steps, QStringLiteral("%1 of %2 contacts were deleted in Google Contacts. Not deleted:"),
                     std::move(done));
}

// Each ticked appointment becomes a new event in the chosen calendar. An appointment
// whose date or time cannot be read stops the export there with a message; those before
// it are sent.
void GooglePage::ExportFileBtnClick()
{
    if (!askYesNoWarning(m_w.window,
                         QStringLiteral("Do you want to Send Quillet Schedules Selected above to Google Calendars ?")))
        return;
    const QString calendarId = chosenCalendarId();
    if (calendarId.isEmpty())
        return;
    QList<GEvent> events;
    QString error;
    {
        SecondCursor cursor(m_store.ClientDataSet2b, m_store.ClientDataSet2->fileName());
        for (const QVariant &id : tickedIds(m_w.TreeView2)) {
            const QVariantMap record = recordOf(cursor, id);
            if (record.isEmpty())
                continue;
            const GEvent event = eventFromAppointment(record, calendarId, &error);
            if (!error.isEmpty())
                break;
            events << event;
        }
    }
    QList<GoogleRequest *> requests;
    for (const GEvent &event : events)
        requests << m_calendar->Add(event);
    Batch::run(this, requests, [this] {
        FillCalendarItems();
        if (m_state.USEGOGSCHD_FLG)
            guarded(m_w.window, [this] { LoadPlanner2(); });
    });
    if (!error.isEmpty())
        showError(error);
}

void GooglePage::DelGSchdBtnClick()
{
    const QTreeWidgetItem *row = m_w.CloudListView1->currentItem();
    if (!row)
        return;
    const QString question = QStringLiteral("Do you want to Delete Selected Google Scheduled Events = ") +
                             row->text(1) + QLatin1Char('\n') + row->text(2) + QLatin1Char('\n') + row->text(3) +
                             QLatin1Char('\n') + QStringLiteral(" ?");
    const QString eventId = row->data(0, IdRole).toString();
    if (!askYesNoWarning(m_w.window, question))
        return;
    const GEvent *event = m_calendar->item(eventId);
    if (!event)
        return;
    GoogleRequest *request = m_calendar->Delete(event->calendarId, event->id);
    connect(request, &GoogleRequest::finished, this, [this](bool ok, const QString &) {
        if (ok && m_calendarSignedIn)
            loadChosenCalendar({});
    });
}

// ---- the planner's Google mode ------------------------------------------------------------

void GooglePage::LoadPlanner2()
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
        for (const GEvent &e : m_calendar->Items()) {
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
QString GooglePage::eventKeyOf(const PlannerItem *item) const
{
    if (!item || item->EventId.isEmpty())
        return {};
    if (m_eventQueues.contains(item->EventId) || m_calendar->item(item->EventId))
        return item->EventId;
    return {};
}

// Changes of one event go to Google one after another, in the order they were made;
// those of an event whose insert is not answered yet wait for its ID.
void GooglePage::queueEventChange(const QString &key, const QString &calendarId, EventChange change)
{
    EventQueue &queue = m_eventQueues[key];
    if (queue.calendarId.isEmpty())
        queue.calendarId = calendarId;
    if (queue.eventId.isEmpty() && !isPendingMark(key))
        queue.eventId = key;
    queue.waiting.append(std::move(change));
    sendNextEventChange(key);
}

void GooglePage::sendNextEventChange(const QString &key)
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

void GooglePage::Planner1AfterInsertItem(const QDateTime &startTime, const QDateTime &endTime, PlannerItem *item)
{
    const QString calendarId = chosenCalendarId();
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
    GoogleRequest *request = m_calendar->Add(event);
    connect(request, &GoogleRequest::finished, this, [this, mark](bool ok, const QString &) {
        const QString id = ok && !m_calendar->Items().isEmpty() ? m_calendar->Items().last().id : QString();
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

void GooglePage::Planner1ItemChanged(PlannerItem *item)
{
    const QString key = eventKeyOf(item);
    if (key.isEmpty())
        return;
    const GEvent *known = m_calendar->item(key);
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
        return m_calendar->Update(event);
    });
}

bool GooglePage::deleteEventOfItem(PlannerItem *item)
{
    const QString question = QStringLiteral("Do You want to Delete this Scheduled Event from Google Calendar: ") +
                             item->Title + QStringLiteral(" - ") + DateTimeText::dateTimeText(item->StartTime) +
                             QStringLiteral(" ?");
    const QString key = eventKeyOf(item);
    if (!askYesNoWarning(m_w.window, question))
        return false;
    if (key.isEmpty())
        return true;
    const GEvent *known = m_calendar->item(key);
    const QString calendarId = known ? known->calendarId : m_eventQueues.value(key).calendarId;
    queueEventChange(key, calendarId, [this](const QString &calendarId, const QString &eventId) {
        GoogleRequest *request = m_calendar->Delete(calendarId, eventId);
        connect(request, &GoogleRequest::finished, this, [this](bool ok, const QString &) {
            if (ok && m_calendarSignedIn)
                loadChosenCalendar({});
        });
        return request;
    });
    return true;
}

void GooglePage::Planner1BeforeDeleteItem(PlannerItem *item, bool *canDelete)
{
    if (!deleteEventOfItem(item))
        *canDelete = false;
}

void GooglePage::deleteActiveItem(PlannerItem *item)
{
    if (item)
        deleteEventOfItem(item);
}

} // namespace quillet::google
