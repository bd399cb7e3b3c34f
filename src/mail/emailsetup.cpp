#include "emailsetup.h"

#include "ui_TEMailSet1.h"

#include "accounttext.h"
#include "appsettings.h"
#include "appstate.h"
#include "bindings.h"
#include "clientdataset.h"
#include "errordisplay.h"
#include "mailaccounts.h"
#include "mailpage.h"
#include "passwordstore.h"
#include "store.h"

#include <QEvent>
#include <optional>
#include <QPushButton>
#include <QUrl>

using quillet::acAccountName;
using quillet::acPOPAccount;
using quillet::acPOPPassword;
using quillet::acPOPPort;
using quillet::acSMTPAccount;
using quillet::acSMTPPassword;
using quillet::acSMTPPort;

namespace {
void toggleMasking(QLineEdit *edit)
{
    edit->setEchoMode(edit->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                              : QLineEdit::Password);
}
} // namespace

QString TEMailSet1::mailServerListAddress(const quillet::AppSettings &settings)
{
    // The public database of mail providers' server settings that mail programs share.
    const QString standard = QStringLiteral("https://autoconfig.thunderbird.net/v1.1/");
    const QUrl url(settings.value(QStringLiteral("mail/serverListUrl"), standard).toString());
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
               ? url.toString()
               : standard;
}

TEMailSet1::TEMailSet1(quillet::Store &store, quillet::AppState &state, MailPage *page,
                       QWidget *styleSource, QWidget *parent)
    : QDialog(parent), ui(new Ui::TEMailSet1), m_store(store), m_state(state), m_page(page),
      m_styleSource(styleSource)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Return in an edit must not press a button.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    ui->Label12->setText(mailServerListAddress(m_state.settings));
    ui->Label13->setText(mailServerListAddress(m_state.settings));
    ui->POPPassword->setEchoMode(QLineEdit::Password);
    ui->SMTPPassword->setEchoMode(QLineEdit::Password);

    // finished() is emitted for every way a dialog closes, including the close box.
    connect(this, &QDialog::finished, this, &TEMailSet1::FormClose);
    auto on = [this](auto *sender, auto signal, void (TEMailSet1::*handler)()) {
        connect(sender, signal, this, [this, handler] { quillet::guarded(this, [this, handler] { (this->*handler)(); }); });
    };
    on(ui->AddBtn, &QPushButton::clicked, &TEMailSet1::AddBtnClick);
    on(ui->EditBtn, &QPushButton::clicked, &TEMailSet1::EditBtnClick);
    on(ui->SaveBtn, &QPushButton::clicked, &TEMailSet1::SaveBtnClick);
    on(ui->DeleteBtn, &QPushButton::clicked, &TEMailSet1::DeleteBtnClick);
    on(ui->NextBtn, &QPushButton::clicked, &TEMailSet1::NextBtnClick);
    on(ui->PriorBtn, &QPushButton::clicked, &TEMailSet1::PriorBtnClick);
    on(ui->OKBtn, &QPushButton::clicked, &TEMailSet1::OKBtnClick);
    on(ui->CancelBtn, &QPushButton::clicked, &TEMailSet1::CancelBtnClick);
    on(ui->HelpBtn, &QPushButton::clicked, &TEMailSet1::HelpBtnClick);
    on(ui->EMailBtn, &QPushButton::clicked, &TEMailSet1::EMailBtnClick);
    on(ui->SendBtn, &QPushButton::clicked, &TEMailSet1::SendBtnClick);
    on(ui->PasswordBtn, &QPushButton::clicked, &TEMailSet1::PasswordBtnClick);
    on(ui->PasswordBtn2, &QPushButton::clicked, &TEMailSet1::PasswordBtn2Click);
    on(ui->CHKSECURE, &QCheckBox::toggled, &TEMailSet1::CHKSECUREChange);
    ui->POPServer->installEventFilter(this);
    ui->POPPassword->installEventFilter(this);
    ui->Label12->installEventFilter(this);

    FormCreate();
}

TEMailSet1::~TEMailSet1()
{
    delete ui;
    // Also when it is freed without having been shown and closed (a window closed before
    // leaves the flag to the one made after it).
    if (m_open)
        m_state.EMSETUP_FLG = false;
}

quillet::ClientDataSet *TEMailSet1::accounts() const
{
    return m_store.ClientDataSet4;
}

void TEMailSet1::FormCreate()
{
    ui->cboAuthType->clear();
    ui->cboAuthType->addItems({QStringLiteral("None"), QStringLiteral("Simple Login")});
    // Closing writes what was posted but not yet written; reopening stands on the first
    // account in the table's order.
    accounts()->close();
    accounts()->open();
    m_binder = new quillet::DataBinder(accounts(), this);
    m_binder->bindLineEdit(ui->Email, QStringLiteral("EMailAddress"));
    m_binder->bindLineEdit(ui->AccountName, QStringLiteral("AccountName"));
    m_binder->bindLineEdit(ui->POPServer, QStringLiteral("POPServer"));
    m_binder->bindLineEdit(ui->SMTPServer, QStringLiteral("SMTPServer"));
    m_binder->bindComboBox(ui->cboAuthType, QStringLiteral("SMTPType"));
    // The plain edits (user names, ports, passwords) follow the record the bound edits
    // show, however it became current: a move here, a choice in the e-mail page's
    // account list, a new or deleted record, a reopened table.
    connect(accounts(), &quillet::ClientDataSet::currentChanged, this, [this] {
        if (!m_posting)
            quillet::guarded(this, [this] { showAccountOfRecord(); });
    });
    showAccountOfRecord();
    m_state.EMSETUP_FLG = m_open = true;
}

void TEMailSet1::FormShow()
{
    setStyleSheet(m_styleSource ? m_styleSource->styleSheet() : QString());
    ui->PasswordNote->setVisible(m_page && m_page->passwords().keptForRunOnly());
    if (accounts()->recordCount() > 0)
        accounts()->edit();
    SetCHKSecure();
    ui->Email->setFocus();
}

void TEMailSet1::showEvent(QShowEvent *event)
{
    quillet::guarded(this, [this] { FormShow(); });
    QDialog::showEvent(event);
}

void TEMailSet1::FormClose()
{
    m_state.EMSETUP_FLG = m_open = false;
    // Nothing typed here outlives the window unless it was saved: a pending edit or
    // insert would otherwise be posted by the next move of the accounts table.
    quillet::ClientDataSet *t = accounts();
    if (t->active()
        && (t->state() == quillet::DataSetState::Edit || t->state() == quillet::DataSetState::Insert))
        t->cancel();
}

bool TEMailSet1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui->POPServer)
            quillet::guarded(this, [this] { POPServerExit(); });
        else if (watched == ui->POPPassword)
            quillet::guarded(this, [this] { POPPasswordExit(); });
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == ui->Label12) {
        quillet::guarded(this, [this] { Label12DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- record buttons ------------------------------------------------------------------------

void TEMailSet1::AddBtnClick()
{
    accounts()->append();
    // A new account has no user names or passwords until the user types them.
    showAccountOfRecord();
    ui->AccountName->setFocus();
}

void TEMailSet1::EditBtnClick()
{
    accounts()->edit();
    ui->POPServer->setFocus();
}

void TEMailSet1::SaveBtnClick()
{
    quillet::ClientDataSet *t = accounts();
    writePlainEdits();
    postWithTypedPasswords();
    t->saveToFile();
}

namespace {
// The column value of the port typed into `edit` (Null when it is empty); throws with a
// message naming the field when the text is not a port.
QVariant typedPort(QLineEdit *edit, const QString &what)
{
    if (edit->text().trimmed().isEmpty())
        return {};
    const std::optional<int> port = quillet::portFromText(edit->text());
    if (!port)
        throw quillet::DataSetError(
            QStringLiteral("The %1 port must be a whole number from 0 to 65535.").arg(what));
    return quillet::portColumnValue(*port);
}
} // namespace

void TEMailSet1::writePlainEdits()
{
    quillet::ClientDataSet *t = accounts();
    const QVariant popPort = typedPort(ui->POPPort, QStringLiteral("POP"));
    const QVariant smtpPort = typedPort(ui->SMTPPort, QStringLiteral("SMTP"));
    t->setValue(acPOPAccount, ui->POPAccount->text());
    t->setValue(acSMTPAccount, ui->SMTPAccount->text());
    t->setValue(acPOPPort, popPort);
    t->setValue(acSMTPPort, smtpPort);
}

void TEMailSet1::postWithTypedPasswords()
{
    quillet::ClientDataSet *t = accounts();
    if (t->state() != quillet::DataSetState::Edit && t->state() != quillet::DataSetState::Insert)
        return;
    // Taken before the post: the edits must not be refilled from the store meanwhile.
    const QString typedPop = ui->POPPassword->text();
    const QString typedSmtp = ui->SMTPPassword->text();
    // The before-post hook settles what the record brought with it; the passwords typed
    // here then become this record's, and only this record's.
    {
        m_posting = true;
        struct Reset {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{m_posting};
        t->post();
    }
    const QString name = t->text(acAccountName);
    const struct {
        QString typed;
        quillet::PasswordKind kind;
        QString &current;
    } typed[] = {{typedPop, quillet::PasswordKind::Pop, m_state.POP_PASSWORD},
                 {typedSmtp, quillet::PasswordKind::Smtp, m_state.SMTP_PASSWORD}};
    const bool isCurrent = m_page && !name.isEmpty() && m_page->currentAccount() == name;
    for (const auto &p : typed) {
        if (!m_page)
            break; // no e-mail page (the program is closing): no password store to keep them in
        // An empty or all-blank box leaves the stored password as it is.
        if (!p.typed.trimmed().isEmpty())
            m_page->passwords().write(name, p.kind, p.typed);
        if (isCurrent)
            p.current = m_page->passwords().read(name, p.kind);
    }
    showPasswordsOfRecord();
}

void TEMailSet1::DeleteBtnClick()
{
    if (!m_page || !m_page->ask(QStringLiteral("Do You want to Delete the Current Record ?"))) {
        m_state.CANCEL_FLG = false;
        return;
    }
    quillet::ClientDataSet *t = accounts();
    const QString name = t->text(acAccountName);
    const bool posted = t->state() != quillet::DataSetState::Insert;
    t->deleteRecord();
    // A deleted account's passwords are forgotten with it.
    if (posted && !t->locate(QStringLiteral("AccountName"), {name})) {
        m_page->passwords().remove(name, quillet::PasswordKind::Pop);
        m_page->passwords().remove(name, quillet::PasswordKind::Smtp);
    }
}

void TEMailSet1::showPasswordsOfRecord()
{
    quillet::ClientDataSet *t = accounts();
    const bool shown = t->active() && !t->isEmpty();
    const QString name = shown ? t->text(acAccountName) : QString();
    const bool any = m_page && !name.isEmpty();
    ui->POPPassword->setText(any ? m_page->AccountPassword(name, false, t->text(acPOPPassword)) : QString());
    ui->SMTPPassword->setText(any ? m_page->AccountPassword(name, true, t->text(acSMTPPassword)) : QString());
}

void TEMailSet1::showAccountOfRecord()
{
    quillet::ClientDataSet *t = accounts();
    const bool any = t->active() && !t->isEmpty();
    ui->POPAccount->setText(any ? t->text(acPOPAccount) : QString());
    ui->SMTPAccount->setText(any ? t->text(acSMTPAccount) : QString());
    auto showPort = [&](QLineEdit *edit, int column) {
        edit->setText(any && !t->isNull(column) ? QString::number(quillet::portOfColumn(t->value(column)))
                                                : QString());
    };
    showPort(ui->POPPort, acPOPPort);
    showPort(ui->SMTPPort, acSMTPPort);
    showPasswordsOfRecord();
}

void TEMailSet1::moveTo(void (quillet::ClientDataSet::*move)())
{
    // The record being left keeps what was typed for it before the next one shows.
    quillet::ClientDataSet *t = accounts();
    if (t->state() == quillet::DataSetState::Edit || t->state() == quillet::DataSetState::Insert)
        writePlainEdits();
    postWithTypedPasswords();
    (t->*move)();
    showAccountOfRecord();
    SetCHKSecure();
}

void TEMailSet1::NextBtnClick() { moveTo(&quillet::ClientDataSet::next); }

void TEMailSet1::PriorBtnClick() { moveTo(&quillet::ClientDataSet::prior); }

// ---- window buttons ------------------------------------------------------------------------

bool TEMailSet1::ValidateEntry()
{
    struct Check {
        QLineEdit *field;
        const char *message;
    };
    const QList<Check> pop{
        {ui->AccountName, "        You must Enter a Name for the EMail Account."},
        {ui->POPServer, "        You must Enter Enter POP3 Server Address for the EMail Account."},
        {ui->POPAccount,
         "        You must Enter User Account Name - usually EMail Address for the EMail Account."},
        {ui->POPPassword, "        You must Enter a Password for the POP User Account."},
        {ui->Email, "        You must Enter a EMail Address for the EMail Account."},
    };
    const QList<Check> smtp{
        {ui->SMTPServer, "        You must Enter SMTP Server Address for the EMail Account."},
        {ui->SMTPAccount, "        You must Enter User Account for the EMail Account."},
        {ui->SMTPPassword, "        You must Enter a Password for the EMail Account."},
    };
    const QList<Check> &checks = ui->TabControl1->currentWidget() == ui->TabItem2 ? smtp : pop;
    for (const Check &c : checks) {
        if (!c.field->text().trimmed().isEmpty())
            continue;
        // A notice: its answer is not read.
        if (m_page)
            m_page->ask(QString::fromLatin1(c.message));
        c.field->setFocus();
        return false;
    }
    return true;
}

void TEMailSet1::OKBtnClick()
{
    if (!ValidateEntry())
        return;
    m_state.POP_SERVER = ui->POPServer->text();
    m_state.POP_PORT = quillet::portFromText(ui->POPPort->text()).value_or(110);
    m_state.POP_USER = ui->POPAccount->text();
    m_state.POP_PASSWORD = ui->POPPassword->text();
    m_state.SMTP_SERVER = ui->SMTPServer->text();
    m_state.SMTP_PORT = quillet::portFromText(ui->SMTPPort->text()).value_or(25);
    m_state.SMTP_USER = ui->SMTPAccount->text();
    m_state.SMTP_PASSWORD = ui->SMTPPassword->text();
    m_state.FROM_EMAIL = ui->Email->text();
    m_state.SMTP_AUTHTYPE = ui->cboAuthType->currentIndex();
    if (m_page)
        m_page->setCurrentAccount(ui->AccountName->text());
    close();
}

void TEMailSet1::CancelBtnClick() { close(); }

void TEMailSet1::HelpBtnClick()
{
    if (m_page)
        m_page->showHelp();
}

// ---- field handlers ------------------------------------------------------------------------

void TEMailSet1::SetCHKSecure()
{
    const QString port = ui->POPPort->text();
    if (port == QLatin1String("110"))
        ui->CHKSECURE->setChecked(false);
    else if (port == QLatin1String("995"))
        ui->CHKSECURE->setChecked(true);
}

void TEMailSet1::CHKSECUREChange()
{
    const bool secure = ui->CHKSECURE->isChecked();
    accounts()->setValue(acPOPPort, secure ? 995 : 110);
    accounts()->setValue(acSMTPPort, secure ? 465 : 25);
    ui->POPPort->setText(QString::number(secure ? 995 : 110));
    ui->SMTPPort->setText(QString::number(secure ? 465 : 25));
}

void TEMailSet1::POPServerExit()
{
    const QString server = ui->POPServer->text();
    if (!ui->SMTPServer->text().isEmpty() || !server.contains(QLatin1String("pop")))
        return;
    QString smtp = server;
    smtp.replace(server.indexOf(QLatin1String("pop")), 3, QStringLiteral("smtp"));
    ui->SMTPServer->setText(smtp);
}

void TEMailSet1::POPPasswordExit()
{
    if (ui->SMTPPassword->text().isEmpty())
        ui->SMTPPassword->setText(ui->POPPassword->text());
}

// ---- sending the account to a peer ---------------------------------------------------------

// Columns 0 to 10 of the current record, typed changes of the bound edits included; the
// password lines carry the stored passwords in their scrambled form, the port lines the
// ports typed in the window. The record is neither posted nor saved.
void TEMailSet1::SendBtnClick()
{
    quillet::ClientDataSet *t = accounts();
    if (t->active())
        t->commitEditors();
    QStringList columns;
    const bool any = t->active() && !t->isEmpty();
    const QString name = any ? t->text(acAccountName) : QString();
    for (int col = acAccountName; col <= acSMTPPassword; ++col) {
        if (!any) {
            columns << QString();
        } else if (col == acPOPAccount || col == acSMTPAccount) {
            columns << (col == acPOPAccount ? ui->POPAccount : ui->SMTPAccount)->text();
        } else if (col == acPOPPort || col == acSMTPPort) {
            const auto port = quillet::portFromText((col == acPOPPort ? ui->POPPort : ui->SMTPPort)->text());
            columns << (port ? QString::number(*port) : QString());
        } else if ((col == acPOPPassword || col == acSMTPPassword) && t->text(col).isEmpty()) {
            // Stored passwords live in the secret store; peers expect the scrambled form.
            columns << (name.isEmpty() || !m_page ? QString()
                                                  : m_page->ScrambledAccountPassword(name, col == acSMTPPassword));
        } else {
            columns << t->text(col);
        }
    }
    SendRecordRemote(columns);
}

void TEMailSet1::SendRecordRemote(const QStringList &columns)
{
    if (!m_page || columns.join(QString()).isEmpty())
        return;
    // The hidden memo keeps a copy of the lines for a look; what is sent is built straight
    // from the values, so no text widget in between changes a character.
    ui->Memo1->setPlainText((QStringList{QStringLiteral("|##|")} + columns).join(QLatin1Char('\n')));
    emit m_page->accountSendWanted(quillet::buildAccountText(columns));
}

void TEMailSet1::EMailBtnClick()
{
    if (ui->Email->text().trimmed().isEmpty())
        return;
    ui->POPAccount->setText(ui->Email->text());
    ui->SMTPAccount->setText(ui->Email->text());
}

void TEMailSet1::PasswordBtnClick() { toggleMasking(ui->POPPassword); }
void TEMailSet1::PasswordBtn2Click() { toggleMasking(ui->SMTPPassword); }

void TEMailSet1::Label12DblClick() { GoToWebPOP3Page(); }

void TEMailSet1::GoToWebPOP3Page()
{
    if (m_page)
        m_page->openInBrowser(mailServerListAddress(m_state.settings));
}
