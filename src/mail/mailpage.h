#pragma once
// The e-mail page of the main window: the current mail account, receiving over POP3
// (the header list, reading a message, saving its attachments, deleting on the server,
// viewing the text), and composing and sending over SMTP with the mode machine of the
// toolbar's "New"/"Send", "Reply" and "Forward".
//
// The main window creates one page with the widgets of its form that the page works
// with. What the page needs answered by the window (a question, a file choice) comes
// with the constructor; what it asks the window to do goes out as signals. The page keeps
// the program's mail passwords, in the store it is handed.

#include "passwordstore.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace quillet {
class ClientDataSet;
struct MailPart;
class Store;
struct AppState;
} // namespace quillet

class MailPage : public QObject {
    Q_OBJECT
public:
    // The controls of the main window's form that the page reads and writes.
    struct Widgets {
        QWidget *window = nullptr; // the main window: parent of messages, style of the set-up window
        QTableWidget *StringGrid3 = nullptr; // the message list
        QLineEdit *Edit15 = nullptr;         // From
        QLineEdit *Edit16 = nullptr;         // Cc
        QLineEdit *Edit17 = nullptr;         // Subject
        QLineEdit *Edit18 = nullptr;         // To
        QPlainTextEdit *Memo4 = nullptr;     // the text
        QListWidget *ListBox2 = nullptr;     // attachments
        QPushButton *SaveAttBtn = nullptr;
        QPushButton *AttachBtn = nullptr;
        QPushButton *DellAttBtn = nullptr;
        QPushButton *ViewBtn = nullptr;
        QPushButton *DellMsgBtn = nullptr;
        QLabel *Label24 = nullptr;           // date of the opened message
        QLabel *Label25 = nullptr;           // the mode caption
        QProgressBar *AniIndicator1 = nullptr;
        QWidget *Panel3 = nullptr;           // the panel holding the fields
        QComboBox *CMBEMAIL = nullptr;       // the account list
        QToolButton *TSaveBtn = nullptr;     // the toolbar's third button, "New"/"Send"
        QCheckBox *CHKTOEMAIL = nullptr;     // Options: fill To with the stored addresses
        // The window's other controls that start mail commands (the toolbar's buttons):
        // disabled, with the page's own commands, while a mail command runs.
        QList<QWidget *> commands;
        // The toolbar's "Receive": it stays enabled and reads "Cancel" while a receive or
        // a message's retrieval waits for the server, and a press then cancels it.
        QToolButton *cancelButton = nullptr;
    };
    // What the page asks the window and waits for.
    struct Services {
        // The confirmation window: true only for "Yes".
        std::function<bool(const QString &question)> ask;
        // The window's open-file dialog with a name filter; empty when cancelled.
        std::function<QString(const QString &filter)> chooseFile;
        // Asks for a password that is not stored; empty when cancelled. Without one the
        // page asks with an input dialog of its own.
        std::function<QString(const QString &prompt)> askPassword;
    };

    // `passwordStore`: where the accounts' passwords are kept; none: the desktop secret
    // store, chosen when a password is first needed.
    MailPage(quillet::Store &store, quillet::AppState &state, const Widgets &widgets,
             Services services, std::shared_ptr<quillet::SecretStore> passwordStore = {},
             QObject *parent = nullptr);
    ~MailPage() override;

    // ---- the current account ------------------------------------------------------------
    // Fills the password substitution's two alphabets.
    void InitArr();
    // Makes the named account of the accounts table current.
    void GetConfigRecord(const QString &accountName);
    // The name of the account made current last (by the list or the set-up window's OK).
    QString currentAccount() const { return m_currentAccount; }
    void setCurrentAccount(const QString &name) { m_currentAccount = name; }
    // Scrambled form of a password (and back) for account text that travels to peers.
    QString ConvertPassword(const QString &text) const;
    QString UnConvertPassword(const QString &text) const;
    // The program's mail passwords.
    quillet::MailPasswords &passwords() { return m_passwords; }
    // The accounts before-post step: the passwords go to the password store, the password
    // columns of the posted record are emptied.
    void StoreAccountPasswords(quillet::ClientDataSet &ds);
    // An account's plain password (smtp: false POP3, true SMTP): from the password store, or
    // unscrambled from a password column that still holds one; empty when none. A store
    // that refuses is reported and gives an empty password.
    QString AccountPassword(const QString &accountName, bool smtp, const QString &column) const;
    // The scrambled form peers expect in an account's password line.
    QString ScrambledAccountPassword(const QString &accountName, bool smtp) const;

    // ---- the toolbar on the e-mail page -----------------------------------------------
    // "Setup": asks for the set-up window (setupWindowWanted), which the program block
    // shows, making a new one when none exists.
    void ShowSetupWindow();
    // The caption of "New"/"Send" for the mode the button acts in now: "New" while
    // receiving, "Send" while a message is composed or after one was sent.
    QString newOrSendCaption() const;
    // "Receive", "New"/"Send", "Delete" (after the toolbar's question), "Reply", "Forward".
    // Each is refused while another mail command runs.
    void EMailReceive();
    void EMailNewOrSend();
    void EMailDeleteSelected();
    void EMailReply();
    void EMailForward();
    // True while a mail command runs.
    bool busy() const;
    // Ends the POP3 command that waits for the server (the session is dropped without
    // QUIT, the page goes back to idle without an error). Nothing when none waits.
    void cancel();
    // The caption of the toolbar's "Receive" for now: "Cancel" while a press cancels.
    QString receiveCaption() const;

    // ---- the page ---------------------------------------------------------------------------
    // Opens the message of the selected row (a click on the list).
    void StringGrid3Click();
    // Writes the text of the message for the browser; false when the file cannot be written.
    bool MakeHTML(const QString &fileName, QString *error = nullptr);
    // The address picker's pick: the address and ";" go at the end of the To field.
    void AddToAddress(const QString &address);

    // ---- for the set-up window ------------------------------------------------------------
    bool ask(const QString &question) const;
    void openInBrowser(const QString &target) { emit browserWanted(target); }
    void showHelp() { emit helpWanted(); }

signals:
    // A mail command started or ended; others are refused meanwhile.
    void busyChanged(bool busy);
    // "New" with the default recipients ticked: the window fills the To field.
    void defaultRecipientsWanted();
    // A file or web address to open with the desktop's application.
    void browserWanted(const QString &target);
    // A double-click on the To field.
    void addressPickerWanted();
    // The set-up window's "Help".
    void helpWanted();
    // "Setup" on the toolbar.
    void setupWindowWanted();
    // The set-up window's "Send": an account's text for the first peer on the network.
    void accountSendWanted(const QByteArray &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class MailBusy;
    struct Clients;

    // The account combo changed: that account becomes current.
    void CMBEMAILChange();

    // Receiving.
    void StartReceive();
    void RetrievePOPHeaders(int count);
    void StringGrid3KeyDown(int key);
    void DellMsgBtnClick();
    void SaveAttBtnClick();
    void ViewBtnClick();

    // Composing and sending. False when the user gave no password (nothing is sent).
    bool SendMessage();
    void AttachBtnClick();
    void DellAttBtnClick();
    void Edit18DblClick();

    // Lets the event loop paint while headers arrive: the one place mail work runs it.
    // User input waits; a call while it runs returns at once.
    void keepPainted();
    // How often the message list is painted while headers arrive.
    static constexpr int kPaintIntervalMs = 100;
    // The current account's POP3 (smtp false) or SMTP password; when none is stored the
    // user is asked for it (kept for this run). False when the user gave none.
    bool passwordAtHand(bool smtp);
    // A command control's enabled state. While a mail command runs the control stays
    // disabled and takes the state when the command ends.
    void setCommandEnabled(QWidget *command, bool enabled);
    // An entry of the attachment list and the part of m_mail->Msg it stands for.
    void addAttachmentEntry(const QString &text, int partIndex);
    const quillet::MailPart *attachmentOf(const QListWidgetItem *item) const;
    // The message number the selected row stands for; 0 when none is selected.
    int selectedMessage() const;
    void connectWidgets();

    quillet::Store &m_store;
    quillet::AppState &m_state;
    // Mutable: a password is looked up from const members, and the store is chosen then.
    mutable quillet::MailPasswords m_passwords;
    Widgets m_w;
    Services m_services;
    // The widgets this page filters events of; it stops before they go.
    QPointer<QWidget> m_filteredEdit18;
    QPointer<QWidget> m_filteredGrid;
    // The POP3 session `POP` (one, kept open between receives), the message `Msg` shared
    // by reading and composing, and the SMTP client `SMTP`, whose authentication choice
    // persists between sends.
    std::unique_ptr<Clients> m_mail;
    bool m_painting = false;
    bool m_cancellable = false; // a running command takes the cancel button
    // While a mail command runs: the enabled state each command control returns to.
    QHash<QWidget *, bool> m_enabledAfterBusy;
    QString m_currentAccount;
};
