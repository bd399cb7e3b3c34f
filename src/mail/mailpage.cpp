// The e-mail page's construction and wiring, its busy state, and the toolbar's commands
// that are not receiving or composing of their own.

#include "mailpage.h"
#include "mailpage_p.h"

#include "appstate.h"
#include "emailsetup.h"
#include "store.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QCheckBox>
#include <QInputDialog>
#include <QToolButton>
#include <QListWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QTableWidget>

// m_passwords is built from the settings and the given store, which may be empty. m_mail holds
// POP, Msg and SMTP for the page's whole life, and the widgets are wired before the constructor
// returns.
MailPage::MailPage(quillet::Store &store, quillet::AppState &state, const Widgets &widgets,
                   Services services, std::shared_ptr<quillet::SecretStore> passwordStore, QObject *parent)
    : QObject(parent), m_store(store), m_state(state), m_passwords(state.settings, std::move(passwordStore)), m_w(widgets),
      m_services(std::move(services)), m_mail(std::make_unique<Clients>())
{
    setObjectName(QStringLiteral("MailPage"));
    connectWidgets();
}

MailPage::~MailPage()
{
    // No event of the form's controls may reach a page that is gone.
    if (m_filteredEdit18)
        m_filteredEdit18->removeEventFilter(this);
    if (m_filteredGrid)
        m_filteredGrid->removeEventFilter(this);
}

void MailPage::connectWidgets()
{
    // Double-clicks and keys of controls whose widgets have no signal for them.
    m_filteredEdit18 = m_w.Edit18;
    m_filteredGrid = m_w.StringGrid3;
    // The filtered widgets are held in QPointers, so the destructor removes the filter only from
    // widgets that still exist.
    m_w.Edit18->installEventFilter(this);
    m_w.StringGrid3->installEventFilter(this);
    QTableWidget *grid = m_w.StringGrid3;
    // The message list is a read-only view: a click selects the whole row, only one row at a time,
    // and cells are never edited in place.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_w.CMBEMAIL, &QComboBox::currentIndexChanged, this,
            [this] { quillet::guarded(m_w.window, [this] { CMBEMAILChange(); }); });
    connect(grid, &QTableWidget::cellClicked, this, [this] { StringGrid3Click(); });
    connect(m_w.DellMsgBtn, &QPushButton::clicked, this, [this] { DellMsgBtnClick(); });
    connect(m_w.SaveAttBtn, &QPushButton::clicked, this, [this] { SaveAttBtnClick(); });
    connect(m_w.ViewBtn, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
    connect(m_w.AttachBtn, &QPushButton::clicked, this, [this] { AttachBtnClick(); });
    connect(m_w.DellAttBtn, &QPushButton::clicked, this, [this] { DellAttBtnClick(); });
}

bool MailPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filteredEdit18 && event->type() == QEvent::MouseButtonDblClick) {
        Edit18DblClick();
    } else if (watched == m_filteredGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Delete is consumed so the grid does not also handle it. Every other key goes on as
        // usual.
        if (key == Qt::Key_Delete) {
            StringGrid3KeyDown(key);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- busy state ----------------------------------------------------------------------------

namespace {
// Controls left unset in Widgets are null and are dropped here, so the busy loop needs no null
// checks.
QList<QWidget *> commandsOf(const MailPage::Widgets &w)
{
    QList<QWidget *> list;
    list << w.SaveAttBtn << w.AttachBtn << w.DellAttBtn << w.ViewBtn << w.DellMsgBtn << w.TSaveBtn
         << w.CMBEMAIL;
    list += w.commands;
    list.removeAll(nullptr);
    return list;
}
} // namespace

// A cancellable command needs a cancel button. Without one it runs like a plain command.
MailPage::MailBusy::MailBusy(MailPage &page, bool cancellable)
    : m_page(page), m_cancellable(cancellable && page.m_w.cancelButton)
{
    page.m_state.MAILBUSY_FLG = true;
    if (m_cancellable) {
        m_caption = page.m_w.cancelButton->text();
        page.m_w.cancelButton->setText(QStringLiteral("Cancel"));
        page.m_cancellable = true;
    }
    // The mail commands are shown disabled while this one runs.
    for (QWidget *w : commandsOf(page.m_w)) {
        // The cancel button stays enabled so that a press can end the command.
        if (m_cancellable && w == page.m_w.cancelButton)
            continue;
        // The first recorded state wins: a control already listed keeps the state it had before it
        // was first disabled.
        if (!page.m_enabledAfterBusy.contains(w))
            page.m_enabledAfterBusy.insert(w, w->isEnabled());
        w->setEnabled(false);
    }
    page.m_w.Panel3->setCursor(Qt::WaitCursor);
    page.m_w.StringGrid3->setCursor(Qt::WaitCursor);
    page.m_w.AniIndicator1->show();
    emit page.busyChanged(true);
}

// Undoes the constructor: the cursors, the indicator and the flag, then each recorded control's
// enabled state.
MailPage::MailBusy::~MailBusy()
{
    m_page.m_w.Panel3->unsetCursor();
    m_page.m_w.StringGrid3->unsetCursor();
    m_page.m_w.AniIndicator1->hide();
    m_page.m_state.MAILBUSY_FLG = false;
    for (auto it = m_page.m_enabledAfterBusy.cbegin(); it != m_page.m_enabledAfterBusy.cend(); ++it)
        it.key()->setEnabled(it.value());
    m_page.m_enabledAfterBusy.clear();
    if (m_cancellable) {
        m_page.m_cancellable = false;
        // Another tab may have given the button its own caption meanwhile.
        if (m_page.m_w.cancelButton->text() == QLatin1String("Cancel"))
            m_page.m_w.cancelButton->setText(m_caption);
    }
    emit m_page.busyChanged(false);
}

void MailPage::setCommandEnabled(QWidget *command, bool enabled)
{
    // While busy, a listed control stays disabled. The wanted state is recorded, and ~MailBusy
    // applies it. A control that is not listed is set at once.
    if (m_state.MAILBUSY_FLG && m_enabledAfterBusy.contains(command))
        m_enabledAfterBusy[command] = enabled;
    else
        command->setEnabled(enabled);
}

void MailPage::addAttachmentEntry(const QString &text, int partIndex)
{
    // The list owns the item. The part's index in Msg.parts is stored in UserRole.
    auto *item = new QListWidgetItem(text, m_w.ListBox2);
    item->setData(Qt::UserRole, partIndex);
}

const quillet::MailPart *MailPage::attachmentOf(const QListWidgetItem *item) const
{
    if (!item)
        return nullptr;
    bool ok = false;
    const int i = item->data(Qt::UserRole).toInt(&ok);
    const QList<quillet::MailPart> &parts = m_mail->Msg.parts;
    // A stale entry gives nullptr rather than a wrong part. That covers an index outside Msg.parts
    // and a part that is not an attachment.
    if (!ok || i < 0 || i >= parts.size() || parts.at(i).kind != quillet::MailPart::Attachment)
        return nullptr;
    return &parts.at(i);
}

bool MailPage::passwordAtHand(bool smtp)
{
    // This is a reference to the state's own field. A password the user types stays there for the
    // rest of the run, so the next command does not ask again.
    QString &password = smtp ? m_state.SMTP_PASSWORD : m_state.POP_PASSWORD;
    if (!password.isEmpty())
        return true;
    const QString prompt =
        smtp ? QStringLiteral("Password for %1 on the outgoing server %2:").arg(m_state.SMTP_USER, m_state.SMTP_SERVER)
             : QStringLiteral("Password for %1 on the incoming server %2:").arg(m_state.POP_USER, m_state.POP_SERVER);
    // The window's askPassword service is used when it is set; otherwise a local masked input
    // dialog asks.
    if (m_services.askPassword) {
        password = m_services.askPassword(prompt);
    } else {
        QInputDialog dialog(m_w.window);
        dialog.setObjectName(QStringLiteral("MailPasswordDialog"));
        dialog.setWindowTitle(QStringLiteral("EMail Password"));
        dialog.setLabelText(prompt);
        dialog.setTextEchoMode(QLineEdit::Password);
        // Cancel leaves the password empty, so the function returns false.
        if (dialog.exec() == QDialog::Accepted)
            password = dialog.textValue();
    }
    return !password.isEmpty();
}

void MailPage::keepPainted()
{
    // Re-entry guard: a call made from inside processEvents returns at once.
    if (m_painting)
        return;
    m_painting = true;
    // A destructor resets the flag, so it clears even when an event handler throws.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_painting};
    // User input stays queued while other events, such as paints, are handled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- toolbar commands ----------------------------------------------------------------------

void MailPage::ShowSetupWindow()
{
    emit setupWindowWanted();
}

void MailPage::EMailReceive()
{
    // While a command runs the button reads Cancel, so a press ends that command instead of
    // starting another receive.
    if (m_state.MAILBUSY_FLG) {
        cancel(); // the button reads "Cancel" now
        return;
    }
    m_state.REPLYFORWRD_FLG.clear();
    try {
        // Only a cancel is swallowed; any other exception reaches the caller.
        StartReceive();
    } catch (const quillet::MailCancelled &) {
        // The user ended it: the list keeps what arrived, nothing to report.
    }
}

bool MailPage::busy() const
{
    return m_state.MAILBUSY_FLG;
}

void MailPage::cancel()
{
    // This goes to the POP3 session only; an SMTP send is not cancelled here.
    m_mail->POP.cancel();
}

QString MailPage::receiveCaption() const
{
    return m_cancellable ? QStringLiteral("Cancel") : QStringLiteral("Receive");
}

bool MailPage::ask(const QString &question) const
{
    // With no ask service set, every question counts as No.
    return m_services.ask && m_services.ask(question);
}
