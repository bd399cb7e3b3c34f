#pragma once
// The main window: the records pages (contacts, schedule, notes, letters, options), the
// tool bar and its dispatch on the active page. The tables (Store) and the shared fields
// (AppState) belong to the program block and are handed in by reference.
//
// One class, declared here once; its methods are defined in src/records/, a file per
// concern (datafiles, hooks, toolbar, planner, options, styles, layout, pictures). The
// e-mail, share, letters, backup and Google pages are controllers of their own subsystems
// (MailPage, SharePage, LettersPage, BackupPage, GooglePage); the window creates and owns
// them and hands them their widgets (pemmo1.cpp, printingbackup.cpp, googlehookup.cpp,
// maphookup.cpp).

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "appstate.h"
#include "clientdataset.h"
#include "helpwin.h"
#include "programhooks.h"
#include "sharepage.h"
#include "store.h"

namespace Ui {
class TPemmo1;
}
namespace quillet {
struct PlannerItem;
class BackupPage;
class DataBinder;
class DataSetGridModel;
class LettersPage;
class RecordHooks;
}
class MailPage;
class QLineEdit;
class TPhotoFm1;
class TPrntPrmpt1;
class TSelColor1;
namespace quillet::google {
class GoogleAreasView;
class GooglePage;
}

class TPemmo1 : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window from its form and creates the tables; the program block then runs
    // FormCreate, which may throw (an unreadable data file, an attachment folder that
    // cannot be made): the program reports that and ends without writing any table.
    // `hooks`: the program's own hooks (tests); empty ones take their defaults.
    TPemmo1(quillet::Store &store, quillet::AppState &state, quillet::ProgramHooks hooks = {},
            QWidget *parent = nullptr);
    ~TPemmo1() override;

private:
    std::unique_ptr<Ui::TPemmo1> m_form; // the window's form, owned (declared before `ui`)

public:
    // The form's controls (the tests drive the window through them).
    Ui::TPemmo1 *const ui;

    // The shared fields and the tables, made by the program block.
    quillet::AppState &state() { return m_state; }
    quillet::Store &store() { return m_store; }

    // Closes every open table (writing those with unwritten changes). Run once when the
    // process ends; errors are collected and reported, the remaining tables still close.
    void closeAllTables();

    QTimer *Timer1;

    // ---- start-up and life cycle --------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    int InStrRev(const QString &text, QChar ch) const;

    // ---- data files -------------------------------------------------------------------
    void OpenDataFile();   // contacts
    void OpenDataFile2();  // appointments
    void OpenDataFile3();  // notes
    void OpenDataFile4();  // mail accounts
    void OpenDataFile7();  // TranAddr.cds
    void OpenDataFile8();  // TranSchd.cds
    void OpenDataFile9();  // TranNote.cds
    void OpenDataFile10(); // letters

    // ---- options file -----------------------------------------------------------------
    void SetDefaultOptions();
    void OpenOptions();
    void UpDateOptionsFile();
    void SetEMailOption();

    // ---- styles and grids --------------------------------------------------------------
    void SetStyle(int index);
    void SetGrid();
    void SetGridColor();

    // ---- schedule planner ------------------------------------------------------------
    void LoadSchdSelections();
    void LoadPlanner();
    void LoadPlanner2();

    // ---- mail ------------------------------------------------------------------------
    // The e-mail page's controller: receiving, sending and the current mail account.
    MailPage *mailPage() { return m_mailPage.get(); }

    // ---- share page (quillet::SharePage, src/sharing) -----------------------------------
    quillet::SharePage *sharePage() { return m_sharePage.get(); }
    // The window's own changes (openers, Save, Delete, planner) rebuild the share lists.
    void LoadTreeView1() { m_sharePage->LoadTreeView1(); }
    void LoadTreeView2() { m_sharePage->LoadTreeView2(); }
    void LoadTreeView3() { m_sharePage->LoadTreeView3(); }

    // ---- layout -----------------------------------------------------------------------
    void SetupAddressTab();

    // ---- planner events and menu ------------------------------------------------------
    // The planner's events.
    void Planner1AfterInsertItem(const QDateTime &startTime, const QDateTime &endTime,
                                 int position, quillet::PlannerItem *item);
    void Planner1ItemChanged(quillet::PlannerItem *item);
    void Planner1AfterSelectItem(quillet::PlannerItem *item);
    void Planner1AfterSizeItem(quillet::PlannerItem *item, const QDateTime &newStart,
                               const QDateTime &newEnd, int newPosition);
    void Planner1BeforeDeleteItem(quillet::PlannerItem *item, bool *canDelete);
    void Calendar1DaySelect(const QDate &date);
    void DeleteSchedule();
    void MenuItem6Click();
    void MenuItem7Click();
    void MenuItem8Click();
    void MenuItem9Click();
    void connectPlanner();
    // ---- style list and colour commands -------------------------------------------------
    // The style list's click handler and the colour commands of the Options page (the
    // sample edits) and of the planner's menu (MenuItem10).
    void ListBox1ItemClick(class QListWidgetItem *item);
    Q_SLOT void Edit36Click();
    Q_SLOT void Edit37Click();
    Q_SLOT void Edit38Click();
    Q_SLOT void Edit39Click();
    Q_SLOT void Edit41Click();
    Q_SLOT void Edit49Click();
    Q_SLOT void MenuItem10Click();
    void connectStyles();
    void hidePictureColumnsOfGrids();
    // ---- pictures, web addresses, letter body -------------------------------------------
    class QMenu *PopupMenu1 = nullptr;        // the contact picture's menu (also on the contacts grid)
    class QFileDialog *OpenDialog1 = nullptr; // the one open-file dialog of the window
    // When set, runs in place of the modal OpenDialog1 (tests): gets the prepared dialog
    // and returns the chosen file, or an empty text for a cancelled dialog.
    std::function<QString(QFileDialog &)> OpenDialog1Chooser;
    // When set, runs in place of the modal page set-up dialog of "Print Setup" (tests):
    // gets the printer to set up and returns false for a cancelled dialog.
    std::function<bool(class QPrinter &)> PageSetupChooser;
    void Edit1ChangeTracking(); // the contact picture follows the current contact
    void Edit12Change();        // the note picture follows the current note
    void ImageControl1DblClick(); // open a contact picture ("Open", menu, double click)
    void ImageControl1Resize();
    void mnuDeleteClick();
    void ViewPhotoBtnClick();
    void Image1DblClick(); // open a note picture ("Open", double click)
    void ViewPhtBtn2Click();
    void Edit19DblClick();
    void Edit20DblClick();
    void Edit21DblClick();
    void Memo2DblClick(); // load the letter body from a text file
    // Opens a local file (an existing absolute path) or a web address (http, https, mailto;
    // "www." without a scheme is taken as http) with the desktop's default application.
    // Nothing else is opened, and nothing is reported when the desktop cannot open it.
    void RunBrowser(const QString &target);
    // ---- printing -----------------------------------------------------------------------
    // The letters' return-address pick and the letter and label controls the print jobs
    // read (the page is owned by the window).
    quillet::LettersPage &lettersPage() { return *m_lettersPage; }
    Q_SLOT void CMBADDRChange();
    void connectPrinting();
    // ---- backup and restore -------------------------------------------------------------
    quillet::BackupPage &backupPage() { return *m_backupPage; }
    void connectBackup();
    // ---- maps ---------------------------------------------------------------------------
    // The postal code Edit7 drives the map window (textChanged, double click).
    void connectMap(class TShowMap1 &map);
    // ---- Google -------------------------------------------------------------------------
    // The share page's Google areas and the planner's Google mode (src/google).
    quillet::google::GooglePage &googlePage() { return *m_googlePage; }
    // The Google areas' widget in the share page's Google frame (its controls by name).
    quillet::google::GoogleAreasView &googleAreasView() { return *m_googleAreasView; }
    void createGooglePage();
    // ---- the other windows ----------------------------------------------------------------
    // The windows this one opens. The program block makes them after this window and hands
    // them in (the help window again when it makes it anew); a command whose window is
    // missing does nothing.
    struct OtherWindows {
        QPointer<THelpWin1> help;
        QPointer<TPhotoFm1> photo;
        QPointer<TPrntPrmpt1> print;
        QPointer<TSelColor1> colour;
    };
    void setOtherWindows(const OtherWindows &windows) { m_windows = windows; }
    void setHelpWindow(THelpWin1 *help) { m_windows.help = help; }
    // What the help window reads of this one: style, text colour and the active page's topic.
    THelpWin1::Sources helpWindowSources();
    // Asks a Yes/No question in the question window; true only for "Yes".
    bool askQuestion(const QString &question);
    // Opens the colour picker from WKCOLOR (TSelColor1::Pick); false without a picker.
    bool pickColour(quint32 &colour);

public slots:
    void Timer1Timer();
    void TabControl1Change();
    void TAddBtnClick();
    void TEditBtnClick();
    void TSaveBtnClick();
    void TDeleteBtnClick();
    void TPreviousBtnClick();
    void TNextBtnClick();
    void TPrntBtnClick();
    void TMenuBtnClick();
    void HelpBtnClick();
    void mnuHelpClick();
    void TabControl2Change();
    void PrntSetBtnClick();
    void FormResize();
    void Panel1Resize();
    // Places the tool bar's buttons for the current page, captions and theme.
    void ArrangeToolBar();
    // Gives the calendar's weekend days a colour that reads in the current theme.
    void colourCalendarWeekends();

signals:
    // The window was closed by the user or the system: the program ends.
    void closed();
    // Help was asked for while there is no help window: the program block makes one.
    void helpWindowNeeded();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    quillet::Store &m_store;
    quillet::AppState &m_state;
    quillet::ProgramHooks m_hooks;
    void setTableHooks(); // the record hooks, answered by the window's controls (hooks.cpp)
    void loadStyleFile();
    bool styleFileExists() const;
    QList<QLineEdit *> toAddressEdits() const;
    QList<QLineEdit *> colourSampleEdits() const;
    void bindControls();
    void connectHandlers();
    void createSharePage();
    void connectLayout();
    void connectPictures();
    void deleteActiveAppointment();
    bool m_closeWhenMailEnds = false; // closed during a mail command: close after it
    bool m_plannerDayShown = false; // the planner was opened on a day: rebuilds keep it
    void fillDayList();
    void showHelpWindow();
    QString chooseFile(const QString &filter);
    void createMailPage();

    std::unique_ptr<quillet::RecordHooks> m_recordHooks;
    std::unique_ptr<quillet::DataBinder> m_contactsBinder;
    std::unique_ptr<quillet::DataBinder> m_notesBinder;
    std::unique_ptr<quillet::DataBinder> m_lettersBinder;
    std::unique_ptr<MailPage> m_mailPage;
    std::unique_ptr<quillet::SharePage> m_sharePage;
    quillet::LettersPage *m_lettersPage = nullptr; // children of the window
    quillet::BackupPage *m_backupPage = nullptr;
    quillet::google::GooglePage *m_googlePage = nullptr; // child of the window
    quillet::google::GoogleAreasView *m_googleAreasView = nullptr; // child of Panel12
    OtherWindows m_windows;
};
