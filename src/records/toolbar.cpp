// The shared toolbar: its captions per page and what each button does on each page.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "errordisplay.h"
#include "googlepage.h"
#include "helpwin.h"
#include "imagecontrol.h"
#include "mailpage.h"
#include "messagewin.h"
#include "pictures.h"
#include "prntprmpt.h"
#include "selcolor.h"

#include <QMenu>
#include <QTabWidget>

using quillet::ClientDataSet;
using quillet::DataSetState;

namespace {

enum class Page { Contacts, Schedule, EMail, Notes, Letters, Options, Other };

// Gives the six captions to Add, Edit, Save, Delete, Previous and Next, in that order; captions
// must hold at least six entries, since at() is used for each index.
void setCaptions(Ui::TPemmo1 *ui, const QStringList &captions)
{
    QToolButton *buttons[] = {ui->TAddBtn, ui->TEditBtn, ui->TSaveBtn,
                              ui->TDeleteBtn, ui->TPreviousBtn, ui->TNextBtn};
    for (int i = 0; i < 6; ++i)
        buttons[i]->setText(captions.at(i));
}

// Runs a toolbar command; an error is shown and the command ends there.
template <typename Fn> void run(TPemmo1 *w, Fn fn)
{
    quillet::guarded(w, fn);
}

} // namespace

// Matches the current widget of TabControl1 against each known tab; any tab not listed gives
// Other, which every handler below treats as a page with no action.
static Page activePage(const Ui::TPemmo1 *ui)
{
    QWidget *page = ui->TabControl1->currentWidget();
    if (page == ui->TabAddress)
        return Page::Contacts;
    if (page == ui->TabSchedule)
        return Page::Schedule;
    if (page == ui->TabEMail)
        return Page::EMail;
    if (page == ui->TabNotes)
        return Page::Notes;
    if (page == ui->TabLetters)
        return Page::Letters;
    if (page == ui->TabOptions)
        return Page::Options;
    return Page::Other;
}

// The table whose records a page shows with the shared toolbar (contacts, notes,
// letters); none for the other pages.
static ClientDataSet *recordTableOf(TPemmo1 *w, Page page)
{
    // Only Contacts, Notes and Letters have a table. Schedule, EMail, Options and Other get
    // nullptr, which sends the Delete, Previous and Next handlers to their page-specific actions.
    switch (page) {
    case Page::Contacts: return w->store().ClientDataSet1;
    case Page::Notes: return w->store().ClientDataSet3;
    case Page::Letters: return w->store().ClientDataSet10;
    default: return nullptr;
    }
}

void TPemmo1::connectHandlers()
{
    // The tab change goes through run, so an error raised while the toolbar is relaid is shown
    // instead of leaving the signal; most button slots wrap their own bodies the same way.
    connect(ui->TabControl1, &QTabWidget::currentChanged, this, [this] { run(this, [this] { TabControl1Change(); }); });
    connect(ui->TAddBtn, &QToolButton::clicked, this, &TPemmo1::TAddBtnClick);
    connect(ui->TEditBtn, &QToolButton::clicked, this, &TPemmo1::TEditBtnClick);
    connect(ui->TSaveBtn, &QToolButton::clicked, this, &TPemmo1::TSaveBtnClick);
    connect(ui->TDeleteBtn, &QToolButton::clicked, this, &TPemmo1::TDeleteBtnClick);
    connect(ui->TPreviousBtn, &QToolButton::clicked, this, &TPemmo1::TPreviousBtnClick);
    connect(ui->TNextBtn, &QToolButton::clicked, this, &TPemmo1::TNextBtnClick);
    connect(ui->TPrntBtn, &QToolButton::clicked, this, &TPemmo1::TPrntBtnClick);
    connect(ui->TMenuBtn, &QToolButton::clicked, this, &TPemmo1::TMenuBtnClick);
    connect(ui->HelpBtn, &QToolButton::clicked, this, &TPemmo1::HelpBtnClick);
    connect(ui->TabControl2, &QTabWidget::currentChanged, this, [this] { run(this, [this] { TabControl2Change(); }); });
    connect(ui->PrntSetBtn, &QPushButton::clicked, this, &TPemmo1::PrntSetBtnClick);
    connectLayout();
    connectPictures();
    connectPlanner();
    connectStyles();
    connectBackup();
    createMailPage();
    connectPrinting();
}

void TPemmo1::TabControl1Change()
{
    // Puts the toolbar back in its common state first: calendar, e-mail combo and Label11 hidden,
    // the five record buttons shown. Each branch below then shows only what its page needs. Delete
    // is not in the list and stays visible on every page.
    ui->Calendar1->hide();
    for (QToolButton *b : {ui->TAddBtn, ui->TEditBtn, ui->TSaveBtn, ui->TPreviousBtn, ui->TNextBtn})
        b->show();
    ui->CMBEMAIL->hide();
    ui->Label11->hide();

    const Page page = activePage(ui);
    // On the e-mail page the buttons act as Setup, Receive, New/Send, Delete, Reply and Forward,
    // matching the EMail cases of the click handlers below.
    if (page == Page::EMail) {
        // The third button keeps the caption of the mode it acts in (a draft is sent).
        setCaptions(ui, {QStringLiteral("Setup"), m_mailPage->receiveCaption(), m_mailPage->newOrSendCaption(),
                         QStringLiteral("Delete"), QStringLiteral("Reply"), QStringLiteral("Forward")});
        ui->CMBEMAIL->show();
        // Called after the captions are set and the widgets shown or hidden, so it sees the
        // toolbar's final state.
        ArrangeToolBar();
        FormResize(); // lays the e-mail page out for the window as it is
        // Returns early, so the record captions below are never applied to the e-mail page.
        return;
    }
    setCaptions(ui, {QStringLiteral("Add"), QStringLiteral("Edit"), QStringLiteral("Save"),
                     QStringLiteral("Delete"), QStringLiteral("Prior"), QStringLiteral("Next")});
    // Schedule page: the five record buttons are hidden, leaving Delete beside the calendar and
    // Label11.
    if (page == Page::Schedule) {
        ui->Calendar1->show();
        for (QToolButton *b : {ui->TAddBtn, ui->TEditBtn, ui->TSaveBtn, ui->TPreviousBtn, ui->TNextBtn})
            b->hide();
        ui->Label11->show();
    } else if (page == Page::Notes) {
        // A zero width hides the grid's first column. The notes table is then put into edit state
        // on entering the page.
        ui->StringGrid4->setColumnWidth(0, 0);
        m_store.ClientDataSet3->edit();
    }
    ArrangeToolBar();
}

void TPemmo1::TAddBtnClick()
{
    // Add starts a new record in the page's table and focuses its first editor. For a note, Image1
    // is cleared first so the new record does not show the previous note's picture.
    run(this, [this] {
        switch (activePage(ui)) {
        case Page::Contacts:
            m_store.ClientDataSet1->append();
            ui->Edit1->setFocus();
            break;
        case Page::Notes:
            ui->Image1->clear();
            m_store.ClientDataSet3->append();
            ui->Edit12->setFocus();
            break;
        case Page::Letters:
            m_store.ClientDataSet10->append();
            ui->LettersPageView->ui->Edit42->setFocus();
            break;
        case Page::EMail:
            m_mailPage->ShowSetupWindow();
            break;
        default:
            break;
        }
    });
}

void TPemmo1::TEditBtnClick()
{
    run(this, [this] {
        // Edit puts the current record of the page's table into edit state. On the e-mail page the
        // same button receives mail instead.
        switch (activePage(ui)) {
        case Page::Contacts:
            m_store.ClientDataSet1->edit();
            ui->Edit2->setFocus();
            break;
        case Page::Notes:
            m_store.ClientDataSet3->edit();
            ui->Edit13->setFocus();
            break;
        case Page::Letters:
            m_store.ClientDataSet10->edit();
            ui->LettersPageView->ui->Edit14->setFocus();
            break;
        case Page::EMail:
            m_mailPage->EMailReceive();
            break;
        default:
            break;
        }
    });
}

void TPemmo1::TSaveBtnClick()
{
    run(this, [this] {
        switch (activePage(ui)) {
        case Page::Contacts: {
            // In browse state nothing is pending and the picture control holds the
            // record's own picture, so there is nothing to store.
            if (m_store.ClientDataSet1->state() != DataSetState::Browse)
                storePicture(*m_store.ClientDataSet1, 15, ui->ImageControl1);
            // Posts before saving, so the pending edit is part of what saveToFile writes. The tree
            // is reloaded afterwards so it lists the saved values.
            m_store.ClientDataSet1->post();
            m_store.ClientDataSet1->saveToFile();
            LoadTreeView1();
            break;
        }
        case Page::Notes: {
            if (m_store.ClientDataSet3->state() != DataSetState::Browse)
                storePicture(*m_store.ClientDataSet3, 7, ui->Image1);
            m_store.ClientDataSet3->post();
            m_store.ClientDataSet3->saveToFile();
            LoadTreeView3();
            break;
        }
        case Page::Letters:
            m_store.ClientDataSet10->post();
            m_store.ClientDataSet10->saveToFile();
            break;
        // On the options page, Save applies the grid colour and writes the options file; no table
        // is involved.
        case Page::Options:
            SetGridColor();
            UpDateOptionsFile();
            break;
        case Page::EMail:
            m_mailPage->EMailNewOrSend();
            break;
        default:
            break;
        }
    });
}

void TPemmo1::TDeleteBtnClick()
{
    run(this, [this] {
        const Page page = activePage(ui);
        ClientDataSet *table = recordTableOf(this, page);
        // The question runs its own event loop: note which record the user is asked
        // about, and delete that one.
        const bool pendingInsert = table && table->state() == DataSetState::Insert;
        // Column 0 of the current record, or an invalid QVariant when there is no table or it is
        // empty. An invalid id selects the plain deleteRecord branch below.
        const QVariant id = table && !table->isEmpty() ? table->value(0) : QVariant();

        askQuestion(QStringLiteral("Do You want to Delete the Current Record ?"));
        // The answer is read from CANCEL_FLG, not from the returned bool. The flag is cleared here
        // so it does not cancel the next question.
        if (m_state.CANCEL_FLG) {
            m_state.CANCEL_FLG = false;
            return;
        }

        if (table) {
            // Only when the table is still inserting after the dialog is the unsaved new row
            // discarded; if the insert ended meanwhile, the id branch is not tried.
            if (pendingInsert && table->state() == DataSetState::Insert) {
                table->deleteRecord();
            } else if (id.isValid()) {
                // Example: id 42 is captured, then the cursor moves to record 43 during the
                // dialog. stillCurrent is false, so ID 42 is located and deleted; if 42 cannot be
                // found, nothing is deleted or saved.
                const bool stillCurrent = !table->isEmpty() && table->value(0) == id;
                if (!stillCurrent && !table->locate(QStringLiteral("ID"), {id}))
                    return; // the record is gone meanwhile
                table->deleteRecord();
            } else {
                table->deleteRecord(); // empty table: the engine refuses with its message
            }
            // Saved after every table deletion. Contacts and notes trees are reloaded; letters
            // have no tree to refresh here.
            table->saveToFile();
            if (page == Page::Contacts)
                LoadTreeView1();
            else if (page == Page::Notes)
                LoadTreeView3();
            return;
        }
        // Schedule deletion goes either to the local planner or to the Google calendar link,
        // depending on USEGOGSCHD_FLG.
        if (page == Page::Schedule && !m_state.USEGOGSCHD_FLG)
            deleteActiveAppointment();
        else if (page == Page::Schedule)
            m_googlePage->calendarLink().deleteActiveItem(ui->Planner1->activeItem());
        if (page == Page::EMail)
            m_mailPage->EMailDeleteSelected();
    });
}

void TPemmo1::TPreviousBtnClick()
{
    run(this, [this] {
        const Page page = activePage(ui);
        // On the e-mail page Prior/Next mean Reply/Forward. On record pages they move the table
        // cursor; Schedule and Options do nothing.
        if (page == Page::EMail)
            m_mailPage->EMailReply();
        else if (ClientDataSet *table = recordTableOf(this, page))
            table->prior();
    });
}

void TPemmo1::TNextBtnClick()
{
    run(this, [this] {
        const Page page = activePage(ui);
        if (page == Page::EMail)
            m_mailPage->EMailForward();
        else if (ClientDataSet *table = recordTableOf(this, page))
            table->next();
    });
}

void TPemmo1::TPrntBtnClick()
{
    run(this, [this] {
        TPrntPrmpt1 *print = m_windows.print;
        // Does nothing when no print window exists.
        if (!print)
            return;
        // Shown before the page is matched. For the e-mail page or an unknown page the window
        // stays shown, with its tab unchanged.
        print->show();
        QString pageName;
        switch (activePage(ui)) {
        case Page::Contacts: pageName = QStringLiteral("Addresses"); break;
        case Page::Schedule: pageName = QStringLiteral("Schedules"); break;
        case Page::Notes: pageName = QStringLiteral("Notes"); break;
        case Page::Letters: pageName = QStringLiteral("Letters"); break;
        case Page::Options: pageName = QStringLiteral("Labels"); break;
        default: return;
        }
        // The print window's tab widget is found by object name. Every tab whose text matches is
        // selected in turn, so the last match wins.
        if (auto *tabs = print->findChild<QTabWidget *>(QStringLiteral("TabControl1"))) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == pageName)
                    tabs->setCurrentIndex(i);
        }
    });
}

void TPemmo1::TMenuBtnClick()
{
    // The menu button only acts on the schedule page.
    if (activePage(ui) != Page::Schedule)
        return;
    // Below the button, as a menu button's menu opens.
    if (auto *menu = findChild<QMenu *>(QStringLiteral("PopupMenu3")))
        menu->popup(ui->TMenuBtn->mapToGlobal(QPoint(0, ui->TMenuBtn->height())));
}

void TPemmo1::HelpBtnClick()
{
    // Shows the window directly, without emitting helpWindowNeeded the way the menu path does.
    showHelpWindow();
}

void TPemmo1::mnuHelpClick()
{
    run(this, [this] {
        // When HELPWIN_FLG is not set, helpWindowNeeded is emitted first. showHelpWindow then
        // shows m_windows.help only if it is set.
        if (!m_state.HELPWIN_FLG)
            emit helpWindowNeeded();
        showHelpWindow();
    });
}

// Shows the one help window in front, so it takes the topic of the page asked about
// even when it was already open behind the main window.
void TPemmo1::showHelpWindow()
{
    THelpWin1 *help = m_windows.help;
    if (!help)
        return;
    help->show();
    help->raise();
    help->activateWindow();
}

THelpWin1::Sources TPemmo1::helpWindowSources()
{
    // The help window receives callbacks, so colour and topic are read when it asks, not fixed
    // when the sources are built.
    THelpWin1::Sources sources;
    sources.styleSource = this;
    sources.textColour = [this] {
        // Polished first, so the palette reflects the applied style before the text colour is
        // read.
        ui->Edit1->ensurePolished();
        return ui->Edit1->palette().color(QPalette::Text);
    };
    // Maps the current tab to a topic number; for example, the notes tab gives 4 and any unlisted
    // tab gives 1.
    sources.pageTopic = [this] {
        const QWidget *page = ui->TabControl1->currentWidget();
        if (page == ui->TabSchedule)
            return 2;
        if (page == ui->TabEMail)
            return 3;
        if (page == ui->TabNotes)
            return 4;
        if (page == ui->TabOptions)
            return 5;
        if (page == ui->TabLetters)
            return 8;
        return 1; // contacts, and any other page
    };
    return sources;
}

bool TPemmo1::askQuestion(const QString &question)
{
    return TMessageWin1::Ask(m_state, this, question);
}

bool TPemmo1::pickColour(quint32 &colour)
{
    // False when there is no colour window; otherwise Pick's result, and Pick may have changed
    // colour.
    return m_windows.colour && m_windows.colour->Pick(colour);
}
