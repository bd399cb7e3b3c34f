// The main window's life cycle: creation, show, first activation, close, the status-bar
// clock and closing the tables at the end of the process.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "appsettings.h"
#include "backuppageview.h"
#include "bindings.h"
#include "datetimetext.h"
#include "errordisplay.h"
#include "mailpage.h"
#include "googleareasview.h"
#include "mailpageview.h"
#include "sharepageview.h"
#include "messagewin.h"
#include "recordhooks.h"
#include "tablelayouts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QShowEvent>
#include <QSignalBlocker>

using quillet::ClientDataSet;

TPemmo1::TPemmo1(quillet::Store &store, quillet::AppState &state, quillet::ProgramHooks hooks, QWidget *parent)
    : QMainWindow(parent), m_form(std::make_unique<Ui::TPemmo1>()), ui(m_form.get()), m_store(store), m_state(state),
      m_hooks(std::move(hooks))
{
    ui->setupUi(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TPemmo1::Timer1Timer);
    Timer1->start();
    setTableHooks();
    bindControls();
    createSharePage();
    createGooglePage();
    connectHandlers();
}

TPemmo1::~TPemmo1()
{
    // The mail page watches controls of the form: it goes before them.
    m_mailPage.reset();
    // Tables are written only by closeAllTables(); a window torn down after a failed
    // start-up must not write anything.
    m_contactsBinder.reset();
    m_notesBinder.reset();
    m_lettersBinder.reset();
    m_sharePage.reset();
    m_recordHooks.reset();
    for (ClientDataSet *t : m_store.tables()) {
        t->onNewRecord = nullptr;
        t->beforePost = nullptr;
        t->afterPost = nullptr;
    }
    m_form.reset();
}

void TPemmo1::createMailPage()
{
    MailPage::Widgets w = ui->MailPageView->pageWidgets();
    w.window = this;
    w.CMBEMAIL = ui->CMBEMAIL;
    w.TSaveBtn = ui->TSaveBtn;
    w.CHKTOEMAIL = ui->CHKTOEMAIL;
    w.commands = {ui->TAddBtn, ui->TEditBtn, ui->TDeleteBtn, ui->TPreviousBtn, ui->TNextBtn};
    w.cancelButton = ui->TEditBtn;
    MailPage::Services services;
    services.ask = [this](const QString &question) { return askQuestion(question); };
    services.chooseFile = [this](const QString &filter) { return chooseFile(filter); };
    m_mailPage = std::make_unique<MailPage>(m_store, m_state, w, std::move(services), m_hooks.mailPasswords);
    connect(m_mailPage.get(), &MailPage::defaultRecipientsWanted, this, &TPemmo1::SetEMailOption);
    connect(m_mailPage.get(), &MailPage::browserWanted, this, &TPemmo1::RunBrowser);
    connect(m_mailPage.get(), &MailPage::helpWanted, this, &TPemmo1::mnuHelpClick);
    // The account set-up window's "Send" goes to the first peer of the share page.
    connect(m_mailPage.get(), &MailPage::accountSendWanted, m_sharePage.get(),
            [this](const QByteArray &text) { quillet::guarded(this, [&] { m_sharePage->SendAccountRemote(text); }); });
    // A close asked for while a mail command ran goes ahead once the command has ended.
    connect(m_mailPage.get(), &MailPage::busyChanged, this, [this](bool busy) {
        if (!busy && m_closeWhenMailEnds) {
            m_closeWhenMailEnds = false;
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });
}

void TPemmo1::closeAllTables()
{
    // What the user typed and did not save yet is kept: a table drops its pending edit
    // when it closes, so the edit is posted first. One that cannot be posted is named.
    QStringList failures;
    for (ClientDataSet *t : {m_store.ClientDataSet1, m_store.ClientDataSet2, m_store.ClientDataSet3,
                             m_store.ClientDataSet10}) {
        if (!t->active())
            continue;
        try {
            t->commitEditors();
            const bool pending = t->state() == quillet::DataSetState::Edit ||
                                 t->state() == quillet::DataSetState::Insert;
            if (pending && t->modified())
                t->post();
        } catch (const std::exception &e) {
            failures << QStringLiteral("The record being edited could not be saved to %1: %2")
                            .arg(QDir::toNativeSeparators(t->fileName()), QString::fromUtf8(e.what()));
        }
    }
    failures << m_store.closeAllTables();
    if (!failures.isEmpty())
        quillet::showStandaloneError(this, failures.join(QLatin1Char('\n')));
}

void TPemmo1::bindControls()
{
    using quillet::DataBinder;
    m_contactsBinder = std::make_unique<DataBinder>(m_store.ClientDataSet1);
    DataBinder &c = *m_contactsBinder;
    c.bindLineEdit(ui->Edit1, QStringLiteral("LastName"));
    c.bindLineEdit(ui->Edit2, QStringLiteral("FirstName"));
    c.bindLineEdit(ui->Edit3, QStringLiteral("MiddleName"));
    c.bindComboBox(ui->CMBSALT, QStringLiteral("Salutation"));
    c.bindLineEdit(ui->Edit4, QStringLiteral("Address"));
    c.bindLineEdit(ui->Edit33, QStringLiteral("Address2"));
    c.bindLineEdit(ui->Edit5, QStringLiteral("City"));
    c.bindLineEdit(ui->Edit6, QStringLiteral("StateProv"));
    c.bindLineEdit(ui->Edit7, QStringLiteral("ZipCode"));
    c.bindLineEdit(ui->Edit8, QStringLiteral("Phone1"));
    c.bindLineEdit(ui->Edit9, QStringLiteral("Phone2"));
    c.bindLineEdit(ui->Edit10, QStringLiteral("Email1"));
    c.bindLineEdit(ui->Edit11, QStringLiteral("Email2"));
    c.bindMemo(ui->Memo1, QStringLiteral("Comments"));
    c.bindCheckBox(ui->CHKBRTHCRD, QStringLiteral("SndBrthCrd"));
    c.bindCheckBox(ui->CHKBRTHGFT, QStringLiteral("SndBrthGft"));
    c.bindCheckBox(ui->CHKXMASCRD, QStringLiteral("SndXMasCrd"));
    c.bindCheckBox(ui->CHKXMASGFT, QStringLiteral("SndXMasGft"));
    c.bindLabel(ui->Label10, QStringLiteral("LastUpdated"));
    c.bindGrid(ui->StringGrid1);

    m_notesBinder = std::make_unique<DataBinder>(m_store.ClientDataSet3);
    DataBinder &n = *m_notesBinder;
    n.bindLineEdit(ui->Edit12, QStringLiteral("NoteName"));
    n.bindLineEdit(ui->Edit13, QStringLiteral("NoteDescription"));
    n.bindMemo(ui->Memo3, QStringLiteral("Note"));
    n.bindLineEdit(ui->Edit19, QStringLiteral("URL1"));
    n.bindLineEdit(ui->Edit20, QStringLiteral("URL2"));
    n.bindLineEdit(ui->Edit21, QStringLiteral("URL3"));
    n.bindLabel(ui->Label12, QStringLiteral("LastUpdated"));
    n.bindGrid(ui->StringGrid4);

    m_lettersBinder = std::make_unique<DataBinder>(m_store.ClientDataSet10);
    DataBinder &l = *m_lettersBinder;
    l.bindLineEdit(ui->LettersPageView->ui->Edit42, QStringLiteral("LetterName"));
    l.bindLineEdit(ui->LettersPageView->ui->Edit14, QStringLiteral("LetterDesc"));
    l.bindMemo(ui->LettersPageView->ui->Memo2, QStringLiteral("LetterBody"));
    l.bindLineEdit(ui->LettersPageView->ui->Edit43, QStringLiteral("FrmLtrName"));
    l.bindLineEdit(ui->LettersPageView->ui->Edit44, QStringLiteral("FrmLtAName"));
    l.bindLineEdit(ui->LettersPageView->ui->Edit45, QStringLiteral("FrmLtrAddress"));
    l.bindLineEdit(ui->LettersPageView->ui->Edit47, QStringLiteral("FrmLtrCity"));
    l.bindLineEdit(ui->LettersPageView->ui->Edit46, QStringLiteral("FrmLtrState"));
    l.bindLineEdit(ui->LettersPageView->ui->Edit48, QStringLiteral("FrmLtrZip"));
    l.bindLineEdit(ui->LettersPageView->ui->Edit50, QStringLiteral("FrmLtrSingtre"));
    l.bindComboBox(ui->LettersPageView->ui->CMBSALTNFMT, QStringLiteral("frmLtrSalFmt"));
    l.bindComboBox(ui->LettersPageView->ui->CMBSALPNC, QStringLiteral("FrmLtrPunc"));
    l.bindComboBox(ui->LettersPageView->ui->CMBGRTCLN, QStringLiteral("FrmLtrGrt"));
    l.bindComboBox(ui->LettersPageView->ui->CMBCLOSE, QStringLiteral("FrmLtrClose"));
    l.bindGrid(ui->LettersPageView->ui->StringGrid2);
}

// The share page's controller: its widgets, and what the window does for it after a merge
// (the openers, the bound controls, showing the tab of the received records).
void TPemmo1::createSharePage()
{
    quillet::SharePageWidgets w;
    ui->SharePageView->fill(w);
    w.window = this;
    w.CMBADDR = ui->CMBADDR;
    w.Label34 = ui->Label34;
    w.Splitter1 = ui->Splitter1;
    quillet::SharePageHost host;
    host.OpenDataFile = [this] { OpenDataFile(); };
    host.OpenDataFile2 = [this] { OpenDataFile2(); };
    host.OpenDataFile3 = [this] { OpenDataFile3(); };
    host.OpenDataFile4 = [this] { OpenDataFile4(); };
    host.refreshBoundControls = [this](ClientDataSet *table) {
        if (table == m_store.ClientDataSet1)
            m_contactsBinder->refresh();
        else if (table == m_store.ClientDataSet3)
            m_notesBinder->refresh();
    };
    host.adjustTethering = m_hooks.tetheringAdjustment;
    m_sharePage = std::make_unique<quillet::SharePage>(m_store, m_state, w, std::move(host));
    connect(m_sharePage.get(), &quillet::SharePage::recordsReceived, this,
            [this](quillet::TransferKind kind) {
                ui->TabControl1->setCurrentWidget(kind == quillet::TransferKind::Contacts ? ui->TabAddress
                                                  : kind == quillet::TransferKind::Appointments
                                                      ? ui->TabSchedule
                                                      : ui->TabNotes);
            });
}

// ---- FormCreate ------------------------------------------------------------------------

void TPemmo1::FormCreate()
{
    m_state.FIRST_TIME_FLG = true;
    if (m_state.ROOTPATH.isEmpty()) // the program block names the data folder
        m_state.ROOTPATH = QDir::currentPath();
    m_state.FILE_DELIM = QStringLiteral("/");
    m_state.FILE_DELIM2 = QLatin1Char('/');
    // Style files live in "Styles/" beside the executable.
    m_state.STYLE_PATH = QCoreApplication::applicationDirPath() + QStringLiteral("/Styles/");
    m_state.HLDCAPTION = QStringLiteral("Quillet 4 for Macintosh");

    m_state.CANCEL_FLG = false;
    m_state.EMAIL_MODE = QStringLiteral("R");
    m_state.FROM_EMAIL.clear();
    m_state.REPLYFORWRD_FLG.clear();
    m_state.EMSETUP_FLG = m_state.VGRIDLINES_FLG = m_state.HGRIDLINES_FLG = m_state.SKIP_FLG = m_state.HELPWIN_FLG = m_state.FRMPRNT_FLG =
        m_state.ADDRESSUPD_FLG = m_state.USEGOGSCHD_FLG = false;
    m_state.IPUSER_NAME.clear();
    m_state.FONT_COLOR = 0xFF000000u;
    m_state.WKCOUNTER = 1;
    m_state.FRMUPDDEL_FLG = QStringLiteral("A");

    const Ui::GoogleAreasView *areas = m_googleAreasView->ui;
    for (QWidget *b : {static_cast<QWidget *>(areas->ImportFileBtn2), static_cast<QWidget *>(areas->ExportFileBtn2),
                       static_cast<QWidget *>(areas->DelGContctBtn), static_cast<QWidget *>(areas->ImportFileBtn),
                       static_cast<QWidget *>(areas->ExportFileBtn), static_cast<QWidget *>(areas->DelGSchdBtn)})
        b->setEnabled(false);

    m_state.STYLE_INDEX = 0;
    m_state.GRID_FONT_COLOR = 0xFFF5F5DCu;

    // The program block binds the settings to the data folder as it makes the state; bound
    // anew only for another folder (a new object reads the file again).
    if (m_state.settings.folder() != m_state.ROOTPATH)
        m_state.settings = quillet::AppSettings(m_state.ROOTPATH);
    // Settings that cannot be read are said at once (sharing then stays off); damaged ones
    // are kept aside and the defaults take their place.
    if (const QString note = m_state.settings.checkAtStart(); !note.isEmpty())
        quillet::showStandaloneError(this, note);
    m_store.removeStaleTemporaries();

    const QString attachments = m_state.ROOTPATH + QStringLiteral("/EMailAttm");
    if (!QFileInfo(attachments).isDir() && !QDir().mkpath(attachments))
        throw quillet::DataSetError(
            QStringLiteral("Cannot create the attachment folder %1.").arg(attachments));

    SetDefaultOptions();
    OpenOptions();

    loadStyleFile();

    ui->MailPageView->ui->Edit15->setText(ui->Edit32->text());
    if (ui->CHKTOEMAIL->isChecked())
        SetEMailOption();
    m_mailPage->InitArr();
    ui->Calendar1->setSelectedDate(QDate::currentDate());

    m_state.SKIP_FLG = true;
    OpenDataFile();
    OpenDataFile2();
    OpenDataFile3();
    OpenDataFile4();
    OpenDataFile10();
}

// ---- FormShow --------------------------------------------------------------------------

void TPemmo1::FormShow()
{
    ui->ToolBar1->show();
    Ui::BackupPageView *backup = ui->BackupPageView->ui;
    backup->Panel7->move(qRound(width() / 2.0) - qRound(backup->Label32->width() / 2.0), backup->Panel7->y());
    backup->Panel7->hide();
    ui->CMBEMAIL->hide();
    ui->LettersPageView->ui->DateEdit1->setDate(QDate::currentDate());

    m_sharePage->activateProfile();

    setWindowTitle(m_state.HLDCAPTION);
    m_state.SKIP_FLG = false;
    Edit1ChangeTracking(); // the first contact's picture, kept hidden while loading
    ui->Calendar1->show();
    ui->Calendar1->setSelectedDate(ui->Planner1->displayDate());
    ui->Label12->move(ui->Label12->x(), ui->Edit21->y() + ui->Edit21->height() + 4);
    // The four letter lists start on their first entries. This only shows the choice:
    // it is not written into the letter that may be current (that would start a letter
    // on an empty table), and a current letter keeps showing its own values.
    for (QComboBox *combo : {ui->LettersPageView->ui->CMBGRTCLN, ui->LettersPageView->ui->CMBCLOSE,
                             ui->LettersPageView->ui->CMBSALPNC, ui->LettersPageView->ui->CMBSALTNFMT}) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(0);
    }
    if (!m_store.ClientDataSet10->isEmpty())
        m_lettersBinder->refresh();
    m_state.FRMLTRADDRID = 1;
    ui->TabControl1->setCurrentWidget(ui->TabAddress);
}

void TPemmo1::FormActivate()
{
    if (!m_state.FIRST_TIME_FLG)
        return;
    SetGrid();
    SetGridColor();
    m_state.FIRST_TIME_FLG = false;
}

void TPemmo1::FormClose()
{
    if (m_state.FIRST_TIME_FLG)
        return;
    m_state.WINLEFT = x();
    m_state.WINTOP = y();
    m_state.WINHEIGHT = height();
    m_state.WINWIDTH = width();
    if (!m_store.ClientDataSet5->fileName().isEmpty() && QFileInfo::exists(m_store.ClientDataSet5->fileName()))
        UpDateOptionsFile();
}

void TPemmo1::Timer1Timer()
{
    ui->Label35->setText(quillet::DateTimeText::stamp());
}

int TPemmo1::InStrRev(const QString &text, QChar ch) const
{
    for (int i = text.size() - 1; i >= 0; --i)
        if (text.at(i) == ch)
            return i + 1;
    return -1;
}

// ---- Qt events -------------------------------------------------------------------------

void TPemmo1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        quillet::guarded(this, [this] { FormShow(); });
}

void TPemmo1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        quillet::guarded(this, [this] { FormActivate(); });
}

void TPemmo1::closeEvent(QCloseEvent *event)
{
    if (m_mailPage && m_mailPage->busy()) {
        // The mail command waits for its server with the event loop running: it is
        // cancelled (its session dropped without QUIT), and the close comes back once it
        // has returned.
        m_closeWhenMailEnds = true;
        m_mailPage->cancel();
        event->ignore();
        return;
    }
    quillet::guarded(this, [this] { FormClose(); });
    event->accept();
    emit closed();
}
