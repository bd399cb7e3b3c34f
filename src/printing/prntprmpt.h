#pragma once
// The print window: which columns go into a field report, which contacts get a letter
// or a label. One instance for the whole run, shown beside the main window and only
// hidden when closed. It gets the tables, the shared fields and what it reads of the main
// window by constructor, and asks for help through its signals.

#include "labellayout.h"
#include "letterlayout.h"
#include "reportlayout.h"

#include <QDialog>
#include <QList>
#include <QPageLayout>
#include <QStringList>
#include <functional>
#include <optional>

namespace Ui {
class TPrntPrmpt1;
}
class QListWidget;
class QPrinter;
namespace quillet {
struct AppState;
class ClientDataSet;
class PageSink;
class PrintPage;
class Store;

// What the print window reads of the main window.
struct PrintWindowSources {
    QWidget *mainWindow = nullptr; // its place when the window is made, its style at every showing
    std::function<LetterContent()> letter;  // the Letters tab as it stands
    std::function<LabelSettings()> labels;  // the label settings (font size before MULTPLYFONT)
};
} // namespace quillet

class TPrntPrmpt1 : public QDialog {
    Q_OBJECT
public:
    TPrntPrmpt1(quillet::Store &store, quillet::AppState &state,
                quillet::PrintWindowSources sources, QWidget *parent = nullptr);
    ~TPrntPrmpt1() override;

    Ui::TPrntPrmpt1 *ui;

    // Chosen columns of the three report pages (column positions, in the chosen order) and
    // the reports' captions by column position. Sized to the column lists, so every
    // offered column can be chosen.
    QList<int> ADDR_ARR, SCHD_ARR, NOTE_ARR;
    QStringList ADDRHDR_ARR, SCHDHDR_ARR, NOTEHDR_ARR;
    int MULTPLYFONT = 1;
    // Running values of the last job: next report page number, y below the last report
    // page header (inches), page model (inches), units per inch, last measured text.
    int PAGENO = 1;
    double PRINT_Y = 0;
    double PageX = 8.30, PageY = 10.80;
    double WkXRes = 0, WkYRes = 0;
    int WkTxtHeight = 0, WkTxtWidth = 0;

    // When set, runs in place of the print dialog (tests): gets the job's printer and
    // returns false for a cancelled dialog.
    std::function<bool(QPrinter &)> PrinterChooser;
    // The page set up with the Options page's "Print Setup": every job starts from it.
    std::optional<QPageLayout> PageSetup;

    void FormCreate();
    void FormShow();

    // ---- handlers -------------------------------------------------------------------
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    void CHKLTRALLChange();
    void CHKLBLALLChange();
    void Image1Click(); // add, Addresses
    void Image2Click(); // remove one, Addresses
    void Image3Click(); // remove all, Addresses
    void Image4Click();
    void Image5Click();
    void Image6Click();
    void Image7Click();
    void Image8Click();
    void Image9Click();

    // ---- print jobs -------------------------------------------------------------------
    void PrintAddressReport();
    void PrintScheduleReport();
    void PrintNoteReport();
    void PrintLetter();
    void PrintLabels();

signals:
    // Help: the help window is gone and must be made again (before the request below).
    void helpWindowNeeded();
    // Help: show the help window (FRMPRNT_FLG is set: it turns to the printing topic).
    void helpRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitTabs();
    // Fills `list` with the names of the table's columns from the first through the
    // one `dropLast` places before the end, by column position.
    static void fillColumnList(QListWidget *list, const quillet::ClientDataSet *table,
                               int dropLast);
    static void addChosen(QListWidget *columns, QListWidget *chosen);
    static void removeChosen(QListWidget *chosen);
    // An empty chosen list takes every column; then the positions of the chosen names.
    static QList<int> chosenPositions(QListWidget *columns, QListWidget *chosen);
    static void tickAll(QListWidget *list, bool ticked);
    // IDs of the ticked contacts, in list order.
    static QList<int> tickedIds(const QListWidget *list);
    // Asks for the printer, then runs the layout onto it with the hourglass shown.
    void runJob(const std::function<void(quillet::PageSink &)> &layout);
    void setHover(QWidget *button, bool on);
    // Tells the user there is nothing to print, and why; no job is started.
    void nothingToPrint(const QString &why);
    // One field report of the whole table, or the message when the table is empty.
    void printReport(quillet::ReportKind kind, quillet::ClientDataSet &table,
                     const QList<int> &columns, const QStringList &captions);
    void keepJobState(const quillet::PrintPage &page);
    // The ticked contacts as last saved, in list order; those no longer in the file are
    // left out.
    QList<quillet::ContactFields> savedContacts(const QList<int> &ids) const;

    quillet::Store &m_store;
    quillet::AppState &m_state;
    quillet::PrintWindowSources m_sources;
};
