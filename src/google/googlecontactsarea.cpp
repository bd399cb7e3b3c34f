/*
 * Drives the Google Contacts part of the page around one GContacts. The connect button signs in,
 * with tokens kept in google.ini through a TokenStore backed by a secret store. ListBox3 lists the
 * Google contacts, each with a tick box, and the import, export and delete buttons move contacts
 * between that list and the contacts table. Connect loads and tests the stored tokens; if they
 * fail, a refresh is tried and then a modal Authorize window waits over the browser sign-in, and
 * closing that window fills the list. Export and delete open the copy window with the action in
 * FRMUPDDEL_FLG. addTickedContacts and deleteTickedGoogleContacts send their requests one by one
 * through runContactsBatch, while m_contactsBatch holds single errors back for the batch's
 * summary.
 */
#include "googlecontactsarea.h"

#include "appsettings.h"
#include "cpygcont.h"
#include "errordisplay.h"
#include "googlemapping.h"
#include "googlepageparts.h"
#include "questions.h"
#include "secretstore.h"
#include "systembrowser.h"
#include "tokenstore.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quillet::google {

using namespace parts;

// The GContacts is parented to this area. No token store is set until the first connect builds
// one.
GoogleContactsArea::GoogleContactsArea(Store &store, AppState &state, const GoogleContactsWidgets &widgets,
                                       GoogleContactsHost host, QObject *parent)
    : QObject(parent), m_store(store), m_state(state), m_w(widgets), m_host(std::move(host)),
      m_contacts(new GContacts(GoogleSettings::fromAppSettings(state.settings), this)), m_browser(&openInSystemBrowser)
{
    m_contacts->auth().setBrowser(m_browser);
    connect(m_contacts, &GoogleService::requestFailed, this, [this](const QString &message) {
        // The failures of a batch are told together when it ends.
        if (!m_contactsBatch)
            showError(message);
    });
    connect(&m_contacts->auth(), &GoogleAuth::ReceivedAccessToken, this,
            [this] { guarded(m_w.window, [this] { TMSFMXCloudGContacts1ReceivedAccessToken(); }); });
    // A failed sign-in rejects the Authorize window if one is open. Rejecting runs the window's
    // finished handler, which sets the Disconnect caption and asks for the contacts.
    connect(&m_contacts->auth(), &GoogleAuth::signInFailed, this, [this](const QString &message) {
        if (m_authorize)
            m_authorize->reject();
        showError(message);
    });

    // Connects a button to a member handler run through guarded; each connection keeps its own
    // handler pointer.
    auto click = [this](QPushButton *button, void (GoogleContactsArea::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { guarded(m_w.window, [&] { (this->*handler)(); }); });
    };
    click(m_w.TGConnectBtn2, &GoogleContactsArea::TGConnectBtn2Click);
    click(m_w.ImportFileBtn2, &GoogleContactsArea::ImportFileBtn2Click);
    click(m_w.ExportFileBtn2, &GoogleContactsArea::ExportFileBtn2Click);
    click(m_w.DelGContctBtn, &GoogleContactsArea::DelGContctBtnClick);
}

GoogleContactsArea::~GoogleContactsArea() = default;

void GoogleContactsArea::setBrowser(GoogleAuth::Browser browser)
{
    m_browser = std::move(browser);
    m_contacts->auth().setBrowser(m_browser);
}

void GoogleContactsArea::setSecretStore(std::unique_ptr<SecretStore> secrets)
{
    // The token store holds a reference to the current secret store. It is detached from the
    // sign-in and dropped before the secrets are replaced, so it never outlives them; the next
    // connect builds a new one.
    m_contacts->auth().setTokenStore(nullptr);
    m_tokens.reset();
    m_secrets = std::move(secrets);
}

void GoogleContactsArea::showError(const QString &message)
{
    quillet::showError(m_w.window, message);
}

void GoogleContactsArea::setContactButtons(bool on)
{
    for (QPushButton *b : {m_w.ImportFileBtn2, m_w.ExportFileBtn2, m_w.DelGContctBtn})
        b->setEnabled(on);
}

// ---- sign-in and list ---------------------------------------------------------------------

void GoogleContactsArea::TGConnectBtn2Click()
{
    // Disconnect: cancels a waiting sign-in, clears the tokens and the list, and turns the buttons
    // off.
    if (m_w.TGConnectBtn2->text() != Connect) {
        m_contacts->auth().cancel();
        m_contacts->ClearTokens(); // the secret store and google.ini
        m_w.ListBox3->clear();
        m_w.TGConnectBtn2->setText(Connect);
        setContactButtons(false);
        return;
    }
    if (!settingsReady(m_state.settings, m_w.window, m_w.TGConnectBtn2))
        return;
    m_w.TGConnectBtn2->setToolTip(QStringLiteral("Connect to Googl e Calendars"));
    applySettings(m_state.settings, *m_contacts, m_browser);
    // A desktop secret store is made only if setSecretStore has not supplied one.
    if (!m_secrets)
        m_secrets = desktopSecretStore(QStringLiteral("Quillet Google"), QStringLiteral("Google sign-in"));
    // A new token store is built on every connect, over google.ini in the root folder, under
    // "tokens", with its key derived from the folder's identity.
    m_tokens = std::make_unique<TokenStore>(m_state.ROOTPATH + m_state.FILE_DELIM + QStringLiteral("google.ini"),
                                            QStringLiteral("tokens"), *m_secrets,
                                            folderSecretKey(m_state.settings.folderIdentity(), QStringLiteral("Google Contacts")),
                                            QStringLiteral("Google Contacts"));
    // Attached before LoadTokens, so the tokens are read through this store.
    m_contacts->auth().setTokenStore(m_tokens.get());
    m_contacts->LoadTokens();

    // One connect at a time: the button waits for the check of the stored sign-in.
    m_w.TGConnectBtn2->setEnabled(false);
    // Valid stored tokens sign in with no browser at all. Otherwise, whichever of accessRefreshed
    // or refreshFailed comes first disconnects both connections through the shared list, so a
    // later refresh signal cannot start a second sign-in.
    testTokensThen(this, *m_contacts, [this](bool valid) {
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

// The "Authorize" window waits, modal, while the user signs in in the browser; it closes
// by itself when the sign-in ends and can be cancelled with "Close".
void GoogleContactsArea::startContactsSignIn()
{
    // The window deletes itself on close. m_authorize keeps it so the token and failure handlers
    // can close it.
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
    // Runs on accept, on reject and on Close alike. It drops any sign-in still waiting, re-enables
    // the button, sets the Disconnect caption and asks for the contacts.
    connect(window, &QDialog::finished, this, [this] {
        m_contacts->auth().cancel(); // a sign-in still waiting is dropped
        m_w.TGConnectBtn2->setEnabled(true);
        m_w.TGConnectBtn2->setText(Disconnect);
        guarded(m_w.window, [this] { FillContacts(); });
    });
    m_authorize = window;
    window->setModal(true);
    // open shows the window modal without waiting for it, so DoAuth runs right after.
    window->open();
    m_contacts->DoAuth();
}

void GoogleContactsArea::TMSFMXCloudGContacts1ReceivedAccessToken()
{
    // The tokens are saved through the token store before the tab changes. Accepting the window
    // runs its finished handler, which fills the list.
    m_contacts->SaveTokens();
    setContactButtons(true);
    m_w.TabControl3->setCurrentWidget(m_w.TabItem5);
    if (m_authorize)
        m_authorize->accept();
}

void GoogleContactsArea::FillContacts()
{
    // Cleared at once so old contacts do not show while the request runs; it is cleared again when
    // the answer arrives.
    m_w.ListBox3->clear();
    GoogleRequest *request = m_contacts->GetContacts();
    connect(request, &GoogleRequest::finished, this, [this](bool ok, const QString &) {
        if (!ok)
            return;
        // Updates are off while the rows are rebuilt, so the list repaints once.
        m_w.ListBox3->setUpdatesEnabled(false);
        m_w.ListBox3->clear();
        const QList<GContact> &all = m_contacts->Contacts();
        for (int i = 0; i < all.size(); ++i) {
            auto *item = new QListWidgetItem(all.at(i).listText(), m_w.ListBox3);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // Row i shows contact i of Contacts(); import depends on that order, and delete on the
            // resourceName kept under IdRole.
            item->setData(IdRole, all.at(i).resourceName);
        }
        m_w.ListBox3->setUpdatesEnabled(true);
        if (m_w.ListBox3->count() > 0)
            m_w.ListBox3->setCurrentRow(0);
        emit contactsFilled();
    });
}

// ---- import -------------------------------------------------------------------------------

// The ticked Google contacts become new contacts, appended to the live table and written
// with it in one write: contacts posted but not yet written are kept.
void GoogleContactsArea::ImportFileBtn2Click()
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
            // A row index past the loaded contacts has no contact to import and is skipped.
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
    // After the write, the host reloads its contacts and its tree, for each callback it supplies.
    if (m_host.refreshContacts)
        m_host.refreshContacts();
    if (m_host.LoadTreeView1)
        m_host.LoadTreeView1();
}

// ---- export and delete, through the copy-to-Google window ---------------------------------

void GoogleContactsArea::setCopyWindow(TCpyGCont1 *window)
{
    m_copyWindow = window;
}

void GoogleContactsArea::openCopyWindow()
{
    if (m_copyWindow) {
        m_copyWindow->setContactsArea(this);
        m_copyWindow->exec();
    }
}

void GoogleContactsArea::ExportFileBtn2Click()
{
    if (!askYesNoWarning(m_w.window,
                         QStringLiteral("Do you want to Send Quillet Contacts Checked above to Google Contacts ?")))
        return;
    // "A" tells the copy window to add.
    m_state.FRMUPDDEL_FLG = QStringLiteral("A");
    openCopyWindow();
}

void GoogleContactsArea::DelGContctBtnClick()
{
    if (!askYesNoWarning(m_w.window, QStringLiteral("Do you want to Delete Selected Google Contacts ?")))
        return;
    // "D" tells the copy window to delete; the list is asked for again once exec returns.
    m_state.FRMUPDDEL_FLG = QStringLiteral("D");
    openCopyWindow();
    FillContacts();
}

// People API asks that the contacts of one user are changed one request at a time: the
// requests of a batch go one after another, and their failures are told in one message
// when the batch ends.
void GoogleContactsArea::runContactsBatch(const QList<ContactStep> &steps, const QString &summary,
                                          std::function<void(const ContactsOutcome &)> done)
{
    // Run holds the state of one batch; step either sends the next request or ends the batch.
    struct Run {
        QList<ContactStep> steps;
        int next = 0;
        ContactsOutcome outcome;
        std::function<void()> step;
    };
    auto run = std::make_shared<Run>();
    run->steps = steps;
    run->outcome.total = int(steps.size());
    // Stays true until the batch ends, so requestFailed does not show failures one by one.
    m_contactsBatch = true;
    // The run lives as long as its request under way holds it.
    run->step = [this, weak = std::weak_ptr<Run>(run), summary, done = std::move(done)] {
        const std::shared_ptr<Run> run = weak.lock();
        if (!run)
            return;
        // All requests have answered: the flag is cleared, one summary is shown if any failed, and
        // done runs. With no steps this happens on the first call.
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
        // next moves before the send, so even a request that answers at once leads on to the
        // following step.
        const ContactStep &step = run->steps.at(run->next++);
        GoogleRequest *request = step.send();
        // The name is copied because the callback outlives this call's reference into steps.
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

void GoogleContactsArea::addTickedContacts(std::function<void(const ContactsOutcome &)> done)
{
    QList<ContactStep> steps;
    {
        SecondCursor cursor(m_store.ClientDataSet1b, m_store.ClientDataSet1->fileName());
        for (const QVariant &id : tickedIds(m_w.TreeView1)) {
            const QVariantMap record = recordOf(cursor, id);
            if (record.isEmpty())
                continue;
            const GContact contact = contactFromRecord(record);
            // The name used in the summary: "Ann" and "Lee" give "Ann Lee", and with no last name
            // the trailing space is trimmed away to leave "Ann".
            const QString name = QStringList{contact.firstName, contact.lastName}.join(QLatin1Char(' ')).trimmed();
            // The contact is captured by value and sent only when its turn comes.
            steps.append({name, [this, contact] { return m_contacts->Add(contact); }});
        }
    }
    runContactsBatch(steps, QStringLiteral("%1 of %2 contacts were added to Google Contacts. Not added:"),
                     std::move(done));
}

void GoogleContactsArea::deleteTickedGoogleContacts(std::function<void(const ContactsOutcome &)> done)
{
    QList<ContactStep> steps;
    for (int i = 0; i < m_w.ListBox3->count(); ++i) {
        const QListWidgetItem *item = m_w.ListBox3->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        // Deletes by the resourceName stored when the list was filled; the row text names the
        // contact in the summary.
        const QString resourceName = item->data(IdRole).toString();
        steps.append({item->text(), [this, resourceName] { return m_contacts->Delete(resourceName); }});
    }
    runContactsBatch(steps, QStringLiteral("%1 of %2 contacts were deleted in Google Contacts. Not deleted:"),
                     std::move(done));
}

} // namespace quillet::google
