#pragma once
// The Contacts area of the share page's Google tab: signing in to Google Contacts
// (TGConnectBtn2, with the "Authorize" window while the browser is open), the list of
// Google contacts (ListBox3), importing the ticked ones into the contacts table, and
// sending the share page's ticked contacts to Google or deleting the ticked Google
// contacts through the copy-to-Google window (TCpyGCont1).

#include "appstate.h"
#include "gcontacts.h"
#include "store.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TCpyGCont1;

namespace quillet {
class SecretStore;
}

namespace quillet::google {

class TokenStore;

struct GoogleContactsWidgets {
    QWidget *window = nullptr; // parent of questions and messages
    QTabWidget *TabControl3 = nullptr;
    QWidget *TabItem5 = nullptr;      // "Contacts", shown after the sign-in
    QTreeWidget *TreeView1 = nullptr; // the share page's contacts (tick, ID in Qt::UserRole)
    QPushButton *TGConnectBtn2 = nullptr;
    QPushButton *ImportFileBtn2 = nullptr;
    QPushButton *ExportFileBtn2 = nullptr;
    QPushButton *DelGContctBtn = nullptr;
    QListWidget *ListBox3 = nullptr;
};

struct GoogleContactsHost {
    std::function<void()> LoadTreeView1;   // the share page's contact list (and return addresses)
    std::function<void()> refreshContacts; // the bound contact controls show the current record
};

class GoogleContactsArea : public QObject {
    Q_OBJECT
public:
    GoogleContactsArea(quillet::Store &store, quillet::AppState &state, const GoogleContactsWidgets &widgets,
                       GoogleContactsHost host, QObject *parent = nullptr);
    ~GoogleContactsArea() override;

    GContacts &contacts() { return *m_contacts; }

    void TGConnectBtn2Click();
    void TMSFMXCloudGContacts1ReceivedAccessToken();
    void FillContacts();
    void ImportFileBtn2Click();
    void ExportFileBtn2Click();
    void DelGContctBtnClick();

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

    // The copy-to-Google window that export and delete run in; made after this area and
    // handed in by the program block (without it they do nothing).
    void setCopyWindow(TCpyGCont1 *window);

    // The browser of the sign-in (default: the system browser).
    void setBrowser(GoogleAuth::Browser browser);
    // Where the tokens are kept (default: the desktop secret store).
    void setSecretStore(std::unique_ptr<SecretStore> secrets);

signals:
    // ListBox3 was filled after a request.
    void contactsFilled();

private:
    void startContactsSignIn();
    void setContactButtons(bool on);
    void openCopyWindow();
    struct ContactStep {
        QString name; // the contact, for the message on a failure
        std::function<GoogleRequest *()> send;
    };
    void runContactsBatch(const QList<ContactStep> &steps, const QString &summary,
                          std::function<void(const ContactsOutcome &)> done);
    void showError(const QString &message);

    quillet::Store &m_store;
    quillet::AppState &m_state;
    GoogleContactsWidgets m_w;
    GoogleContactsHost m_host;
    GContacts *m_contacts;
    GoogleAuth::Browser m_browser;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<TokenStore> m_tokens;
    QPointer<QDialog> m_authorize; // the "Authorize" window of the sign-in
    QPointer<TCpyGCont1> m_copyWindow;
    bool m_contactsBatch = false;  // a batch of contact requests is under way
};

} // namespace quillet::google
