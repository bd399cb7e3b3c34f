#pragma once
// The mail-account set-up window. At most one exists at a time (EMSETUP_FLG tells
// whether it does); it frees itself when closed, and "Setup" makes a new one.
//
// The bound edits show the current record of the accounts table (ClientDataSet4); the
// user-name, port and password edits are plain edits filled by code from whichever record
// is current, so the window always shows, and stores, one account's own values. The
// password edits hold plain passwords: they come from and go to the secret store, never
// the file. Closing the window without "Save" drops what was typed.

#include <QDialog>
#include <QPointer>

class MailPage;
namespace Ui {
class TEMailSet1;
}
namespace quillet {
class AppSettings;
class ClientDataSet;
class DataBinder;
class Store;
struct AppState;
} // namespace quillet

class TEMailSet1 : public QDialog {
    Q_OBJECT
public:
    // The tables and shared fields, the e-mail page (passwords, questions, help and the
    // browser go through it) and the window whose style sheet it takes on every show.
    TEMailSet1(quillet::Store &store, quillet::AppState &state, MailPage *page,
               QWidget *styleSource, QWidget *parent = nullptr);
    ~TEMailSet1() override;

    Ui::TEMailSet1 *ui;

    // The public page that lists mail servers, shown under the server edits: the setting
    // "mail/serverListUrl" (an http or https address), by default a public database of
    // mail providers' server settings.
    static QString mailServerListAddress(const quillet::AppSettings &settings);

    void FormCreate();
    void FormShow();
    // Checks the fields of the page showing; tells the user about the first empty one.
    bool ValidateEntry();
    // Ticks or unticks the secure-connection box from the POP port ("995" / "110").
    void SetCHKSecure();
    void GoToWebPOP3Page();

public slots:
    // Runs however the window is closed (buttons, close box, Escape).
    void FormClose();
    void AddBtnClick();
    void EditBtnClick();
    void SaveBtnClick();
    void DeleteBtnClick();
    void NextBtnClick();
    void PriorBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    void CHKSECUREChange();
    void POPServerExit();
    void POPPasswordExit();
    void EMailBtnClick();
    void PasswordBtnClick();
    void PasswordBtn2Click();
    void Label12DblClick();
    // "Send": the account shown, as account text, to a peer on the network (through the
    // e-mail page; the share page sends it).
    void SendBtnClick();
    void SendRecordRemote(const QStringList &columns);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The plain edits show the current record's user names, ports and passwords.
    void showAccountOfRecord();
    void showPasswordsOfRecord();
    // The typed user names and ports go into the record (which must be in edit or insert
    // state); a port that is not a whole number from 0 to 65535 is refused first.
    void writePlainEdits();
    // Next/Prior: what was typed for the record being left is posted first.
    void moveTo(void (quillet::ClientDataSet::*move)());
    // Posts a pending edit or insert; the non-empty typed passwords are then stored for
    // that record (and become the current ones when it is the current account).
    void postWithTypedPasswords();
    quillet::ClientDataSet *accounts() const;

    quillet::Store &m_store;
    quillet::AppState &m_state;
    QPointer<MailPage> m_page;
    QPointer<QWidget> m_styleSource;
    quillet::DataBinder *m_binder = nullptr;
    bool m_posting = false; // the edits keep what was typed while a post runs
    bool m_open = false;    // made and not closed yet: EMSETUP_FLG stands for this window
};
