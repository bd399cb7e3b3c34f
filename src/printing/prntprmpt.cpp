/*
 * Runs the print window: it offers each table's columns for three field reports and the saved
 * contacts for letters and labels, then prints the job for the current tab. The constructor wires
 * every button, through quillet::guarded, to a handler. FormCreate fills the column lists and
 * captions once, and FormShow refills the two contact tick lists at every showing. On OK, a report
 * turns its chosen names into column positions and goes through printReport, while letters and
 * labels read the ticked contacts as saved. All of them go through runJob, which asks for a
 * printer and drives a PrinterPageSink. keepJobState then copies the finished page's measures into
 * the public fields.
 */
#include "prntprmpt.h"

#include "ui_TPrntPrmpt1.h"

#include "appstate.h"
#include "clientdataset.h"
#include "errordisplay.h"
#include "pagesink.h"
#include "secondcursor.h"
#include "store.h"

#include <QTabBar>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QFile>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Opacity of a field-choice button while the mouse is off it; setHover raises it to 1.0 on Enter
// and drops it back here on Leave.
constexpr double kIdleOpacity = 0.5;

// A printer as a page sink: the job's title becomes the printer's document name.
class PrinterPageSink : public quillet::PainterPageSink {
public:
    // Keeps only a reference: in runJob the printer is declared before the sink, so it outlives
    // it.
    explicit PrinterPageSink(QPrinter &printer) : PainterPageSink(printer), m_printer(printer) {}

    // A job that failed half-way prints nothing: the printer drops it where it can, and a
    // file it was writing is taken away.
    void abandonDoc() override
    {
        m_printer.abort();
        PainterPageSink::abandonDoc();
        // An empty output file name means the job went to a device, so there is no file to remove.
        if (!m_printer.outputFileName().isEmpty())
            QFile::remove(m_printer.outputFileName());
    }

protected:
    void prepareDevice(const QString &title) override
    {
        m_printer.setDocName(title);
        // With full page on, the painter's origin is the paper's corner rather than the printable
        // area's.
        m_printer.setFullPage(true);
    }

private:
    QPrinter &m_printer;
};

} // namespace

TPrntPrmpt1::TPrntPrmpt1(quillet::Store &store, quillet::AppState &state,
                         quillet::PrintWindowSources sources, QWidget *parent)
    : QDialog(parent), ui(new Ui::TPrntPrmpt1), m_store(store), m_state(state),
      m_sources(std::move(sources))
{
    // setupUi comes first: fitTabs and every connection below use the widgets it creates.
    ui->setupUi(this);
    fitTabs();

    // Wires a button so that each click runs its handler inside quillet::guarded for this window.
    const auto on = [this](QAbstractButton *button, void (TPrntPrmpt1::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { quillet::guarded(this, [this, handler] { (this->*handler)(); }); });
    };
    on(ui->SelBtn1, &TPrntPrmpt1::Image1Click);
    on(ui->DelBtn, &TPrntPrmpt1::Image2Click);
    on(ui->DelAllBtn, &TPrntPrmpt1::Image3Click);
    on(ui->SelBtn2, &TPrntPrmpt1::Image4Click);
    on(ui->DelBtn2, &TPrntPrmpt1::Image5Click);
    on(ui->DelAllBtn2, &TPrntPrmpt1::Image6Click);
    on(ui->SelBtn3, &TPrntPrmpt1::Image7Click);
    on(ui->DelBtn3, &TPrntPrmpt1::Image8Click);
    on(ui->DelAllBtn3, &TPrntPrmpt1::Image9Click);
    // OKBtnClick guards itself: it puts the button back even when a job fails.
    connect(ui->OKBtn, &QAbstractButton::clicked, this, [this] { OKBtnClick(); });
    on(ui->CancelBtn, &TPrntPrmpt1::CancelBtnClick);
    on(ui->HelpBtn, &TPrntPrmpt1::HelpBtnClick);
    connect(ui->CHKLTRALL, &QCheckBox::toggled, this,
            [this] { quillet::guarded(this, [this] { CHKLTRALLChange(); }); });
    connect(ui->CHKLBLALL, &QCheckBox::toggled, this,
            [this] { quillet::guarded(this, [this] { CHKLBLALLChange(); }); });

    // The field-choice buttons light up under the mouse.
    for (QWidget *button : {static_cast<QWidget *>(ui->SelBtn1), static_cast<QWidget *>(ui->DelBtn),
                            static_cast<QWidget *>(ui->DelAllBtn), static_cast<QWidget *>(ui->SelBtn2),
                            static_cast<QWidget *>(ui->DelBtn2), static_cast<QWidget *>(ui->DelAllBtn2),
                            static_cast<QWidget *>(ui->SelBtn3), static_cast<QWidget *>(ui->DelBtn3),
                            static_cast<QWidget *>(ui->DelAllBtn3)}) {
        // Parented to the button, so it is deleted with it; every button starts at the idle
        // opacity.
        auto *effect = new QGraphicsOpacityEffect(button);
        effect->setOpacity(kIdleOpacity);
        button->setGraphicsEffect(effect);
        // Enter and Leave events of these nine buttons reach eventFilter, which sets their
        // opacity.
        button->installEventFilter(this);
    }

    // Column lists are filled once, here; the contact lists are refilled at each showing instead.
    FormCreate();
}

TPrntPrmpt1::~TPrntPrmpt1()
{
    delete ui;
}

// ---- creation and showing ------------------------------------------------------------

void TPrntPrmpt1::fillColumnList(QListWidget *list, const quillet::ClientDataSet *table,
                                 int dropLast)
{
    // Lists field positions 0 through size − dropLast − 1. With 10 fields and dropLast 3,
    // positions 0–6 are listed, so list row i is field position i. With fewer fields than
    // dropLast, nothing is listed.
    const QList<quillet::FieldDef> &fields = table->fields();
    for (int pos = 0; pos < fields.size() - dropLast; ++pos)
        list->addItem(fields.at(pos).name);
    // The first row is made current so the add button works before any click in the list.
    if (list->count() > 0)
        list->setCurrentRow(0);
}

static QStringList names(const QListWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

void TPrntPrmpt1::FormCreate()
{
    // Font multiplier for jobs: PrintPage takes it for reports and letters, and labels multiply
    // their font size by it.
    MULTPLYFONT = 1;
    // The window takes the main window's place only when it is made, not at later showings.
    if (m_sources.mainWindow)
        move(m_sources.mainWindow->pos());
    for (QListWidget *list : {ui->ListBox1, ui->ListBox2, ui->ListBox3, ui->ListBox4,
                              ui->ListBox5, ui->ListBox6})
        list->clear();
    // Contacts: ID through SndBrthCrd (the last three flags are left out).
    // Appointments and notes: every column but the last.
    fillColumnList(ui->ListBox1, m_store.ClientDataSet1, 3);
    fillColumnList(ui->ListBox3, m_store.ClientDataSet2, 1);
    fillColumnList(ui->ListBox5, m_store.ClientDataSet3, 1);
    // Captions follow list order, and list row i is field position i, so a position from
    // chosenPositions also indexes its caption.
    ADDRHDR_ARR = quillet::reportCaptions(quillet::ReportKind::Addresses, names(ui->ListBox1));
    SCHDHDR_ARR = quillet::reportCaptions(quillet::ReportKind::Schedules, names(ui->ListBox3));
    NOTEHDR_ARR = quillet::reportCaptions(quillet::ReportKind::Notes, names(ui->ListBox5));
}

void TPrntPrmpt1::FormShow()
{
    // Both tick lists are rebuilt, so contacts posted since the last showing appear, and earlier
    // ticks are dropped.
    ui->ListBox7->clear();
    ui->ListBox8->clear();
    // The contacts as posted, in the table's order, read without moving the main
    // window's current contact and without posting one that is being typed.
    const quillet::ClientDataSet *contacts = m_store.ClientDataSet1;
    if (contacts->active()) {
        const int count = contacts->recordCount();
        for (int row = 0; row < count; ++row) {
            // Positions 1 and 2 give the shown text "last - first"; if either value is invalid,
            // the item's text stays empty.
            const QVariant last = contacts->postedValueAt(row, 1);
            const QVariant first = contacts->postedValueAt(row, 2);
            QString text;
            if (last.isValid() && first.isValid())
                text = last.toString() + QStringLiteral(" - ") + first.toString();
            // The ID rides in Qt::UserRole, so tickedIds finds contacts even when two show the
            // same name.
            const int id = contacts->postedValueAt(row, 0).toInt();
            // Each contact gets one item in the letters list and one in the labels list.
            for (QListWidget *list : {ui->ListBox7, ui->ListBox8}) {
                auto *item = new QListWidgetItem(text, list);
                item->setData(Qt::UserRole, id);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
        }
    }
    if (m_sources.mainWindow)
        setStyleSheet(m_sources.mainWindow->styleSheet());
    // Run again after the style sheet is applied, since the new style can widen the tab bar.
    fitTabs();
}

// Every page's tab stays in view: the window grows as wide as the tab bar needs in the
// current style and font, rather than hiding the last tabs behind scroll arrows.
void TPrntPrmpt1::fitTabs()
{
    QTabBar *bar = ui->TabControl1->tabBar();
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideNone);
    bar->ensurePolished();
    // Four pixels of slack. If the bar needs 500 and the tab control is 480 wide, need is 504 and
    // grow is 24. The tab control, both contact lists and the window widen by 24. Nothing ever
    // shrinks.
    const int need = bar->sizeHint().width() + 4;
    const int grow = need - ui->TabControl1->width();
    if (grow <= 0)
        return;
    ui->TabControl1->resize(need, ui->TabControl1->height());
    for (QWidget *list : {static_cast<QWidget *>(ui->ListBox7), static_cast<QWidget *>(ui->ListBox8)})
        list->resize(list->width() + grow, list->height());
    resize(width() + grow, height());
}

void TPrntPrmpt1::showEvent(QShowEvent *event)
{
    // FormShow runs before the base showEvent, so the lists are filled by the time the window
    // appears.
    quillet::guarded(this, [this] { FormShow(); });
    QDialog::showEvent(event);
}

// ---- field choice -----------------------------------------------------------------------

void TPrntPrmpt1::addChosen(QListWidget *columns, QListWidget *chosen)
{
    QListWidgetItem *current = columns->currentItem();
    if (!current)
        return;
    // A column already chosen is not added again, so each name appears at most once.
    if (!chosen->findItems(current->text(), Qt::MatchExactly).isEmpty())
        return;
    chosen->addItem(current->text());
    // The current column moves one down, so repeated clicks add neighbouring columns; on the last
    // row it stays.
    if (columns->currentRow() < columns->count() - 1)
        columns->setCurrentRow(columns->currentRow() + 1);
}

void TPrntPrmpt1::removeChosen(QListWidget *chosen)
{
    if (QListWidgetItem *current = chosen->currentItem())
        delete chosen->takeItem(chosen->row(current));
}

// Three buttons per report page, in the order add the current column, remove the current choice,
// remove every choice.
void TPrntPrmpt1::Image1Click() { addChosen(ui->ListBox1, ui->ListBox2); }
void TPrntPrmpt1::Image2Click() { removeChosen(ui->ListBox2); }
void TPrntPrmpt1::Image3Click() { ui->ListBox2->clear(); }
void TPrntPrmpt1::Image4Click() { addChosen(ui->ListBox3, ui->ListBox4); }
void TPrntPrmpt1::Image5Click() { removeChosen(ui->ListBox4); }
void TPrntPrmpt1::Image6Click() { ui->ListBox4->clear(); }
void TPrntPrmpt1::Image7Click() { addChosen(ui->ListBox5, ui->ListBox6); }
void TPrntPrmpt1::Image8Click() { removeChosen(ui->ListBox6); }
void TPrntPrmpt1::Image9Click() { ui->ListBox6->clear(); }

void TPrntPrmpt1::setHover(QWidget *button, bool on)
{
    // Only widgets carrying an opacity effect react, which here means the nine field-choice
    // buttons.
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(button->graphicsEffect()))
        effect->setOpacity(on ? 1.0 : kIdleOpacity);
}

bool TPrntPrmpt1::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *button = qobject_cast<QWidget *>(watched)) {
        if (event->type() == QEvent::Enter)
            setHover(button, true);
        else if (event->type() == QEvent::Leave)
            setHover(button, false);
    }
    // The base result is returned, so hover events still reach the buttons.
    return QDialog::eventFilter(watched, event);
}

// ---- ticks --------------------------------------------------------------------------------

void TPrntPrmpt1::tickAll(QListWidget *list, bool ticked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// toggled fires for both ticking and unticking, so the list follows the box either way.
void TPrntPrmpt1::CHKLTRALLChange() { tickAll(ui->ListBox7, ui->CHKLTRALL->isChecked()); }
void TPrntPrmpt1::CHKLBLALLChange() { tickAll(ui->ListBox8, ui->CHKLBLALL->isChecked()); }

QList<int> TPrntPrmpt1::tickedIds(const QListWidget *list)
{
    QList<int> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ids << list->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

// ---- print, cancel, help ----------------------------------------------------------------

QList<int> TPrntPrmpt1::chosenPositions(QListWidget *columns, QListWidget *chosen)
{
    // An empty choice means every offered column. The chosen list is filled with them, so the user
    // sees what printed.
    if (chosen->count() == 0)
        chosen->addItems(names(columns));
    const QStringList all = names(columns);
    QList<int> positions;
    for (int i = 0; i < chosen->count(); ++i)
        positions << int(all.indexOf(chosen->item(i)->text()));
    return positions;
}

void TPrntPrmpt1::OKBtnClick()
{
    // Disabled while the job runs so a second click cannot start another job. Enable's destructor
    // turns it back on at every exit, including an exception.
    ui->OKBtn->setEnabled(false);
    struct Enable {
        QWidget *button;
        ~Enable() { button->setEnabled(true); }
    } enable{ui->OKBtn};
    quillet::guarded(this, [this] {
        // The current tab picks the job; any other page prints nothing.
        QWidget *page = ui->TabControl1->currentWidget();
        if (page == ui->TabItem1) {
            ADDR_ARR = chosenPositions(ui->ListBox1, ui->ListBox2);
            PrintAddressReport();
        } else if (page == ui->TabItem2) {
            SCHD_ARR = chosenPositions(ui->ListBox3, ui->ListBox4);
            PrintScheduleReport();
        } else if (page == ui->TabItem3) {
            NOTE_ARR = chosenPositions(ui->ListBox5, ui->ListBox6);
            PrintNoteReport();
        } else if (page == ui->TabItem4) {
            PrintLetter();
        } else if (page == ui->TabItem5) {
            PrintLabels();
        }
    });
}

void TPrntPrmpt1::CancelBtnClick()
{
    close();
}

void TPrntPrmpt1::HelpBtnClick()
{
    // The help window clears the request when it is made, so it is made first.
    if (!m_state.HELPWIN_FLG)
        emit helpWindowNeeded();
    m_state.FRMPRNT_FLG = true;
    emit helpRequested();
}

// ---- print jobs -----------------------------------------------------------------------------

void TPrntPrmpt1::runJob(const std::function<void(quillet::PageSink &)> &layout)
{
    QPrinter printer(QPrinter::HighResolution);
    // The Print Setup layout is reapplied to every job's fresh printer.
    if (PageSetup)
        printer.setPageLayout(*PageSetup);
    // A false result or a rejected dialog ends the job before anything is drawn.
    if (PrinterChooser) {
        if (!PrinterChooser(printer))
            return;
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // The busy cursor lasts until runJob returns; the sink, declared after it, is destroyed first.
    quillet::BusyCursor busy;
    PrinterPageSink sink(printer);
    // On any exception the document is abandoned, then the exception is rethrown for the caller's
    // guarded to handle.
    try {
        layout(sink);
    } catch (...) {
        sink.abandonDoc();
        throw;
    }
}

void TPrntPrmpt1::keepJobState(const quillet::PrintPage &page)
{
    // PageX and PageY are read from the class, not from this page.
    PageX = quillet::PrintPage::PageX;
    PageY = quillet::PrintPage::PageY;
    WkXRes = page.WkXRes;
    WkYRes = page.WkYRes;
    WkTxtWidth = page.WkTxtWidth;
    WkTxtHeight = page.WkTxtHeight;
}

void TPrntPrmpt1::nothingToPrint(const QString &why)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quillet"),
                    QStringLiteral("There is nothing to print: %1").arg(why), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("NothingToPrint"));
    quillet::makePlainText(box);
    box.exec();
}

void TPrntPrmpt1::printReport(quillet::ReportKind kind, quillet::ClientDataSet &table,
                              const QList<int> &columns, const QStringList &captions)
{
    // An empty table stops here with the message, before the edit is posted or a printer is asked
    // for.
    if (table.recordCount() == 0) {
        nothingToPrint(QStringLiteral("the list has no records."));
        return;
    }
    // The record being edited is printed as it stands: posted first. When it cannot be
    // posted, the report stops here, saying why, before the printer is even chosen.
    quillet::postPendingEdits({&table}, QStringLiteral("The report"));
    runJob([&](quillet::PageSink &sink) {
        quillet::PrintPage page(sink, MULTPLYFONT);
        const quillet::ReportResult result =
            quillet::printReport(page, kind, table, columns, captions, QDateTime::currentDateTime());
        keepJobState(page);
        PAGENO = result.PAGENO;
        // The writer's y is in ten-thousandths of an inch, so 15800 becomes 1.58 inches.
        PRINT_Y = result.PRINT_Y / 10000.0;
    });
}

void TPrntPrmpt1::PrintAddressReport()
{
    printReport(quillet::ReportKind::Addresses, *m_store.ClientDataSet1, ADDR_ARR, ADDRHDR_ARR);
}

void TPrntPrmpt1::PrintScheduleReport()
{
    printReport(quillet::ReportKind::Schedules, *m_store.ClientDataSet2, SCHD_ARR, SCHDHDR_ARR);
}

void TPrntPrmpt1::PrintNoteReport()
{
    printReport(quillet::ReportKind::Notes, *m_store.ClientDataSet3, NOTE_ARR, NOTEHDR_ARR);
}

QList<quillet::ContactFields> TPrntPrmpt1::savedContacts(const QList<int> &ids) const
{
    // A second cursor on the same file, so the main window's current contact does not move. IDs it
    // cannot find are skipped.
    quillet::SecondCursor cursor(m_store.ClientDataSet1b, m_store.ClientDataSet1->fileName());
    QList<quillet::ContactFields> contacts;
    for (int id : ids)
        if (cursor.find(id))
            contacts << quillet::ContactFields::fromRecord(cursor.table());
    return contacts;
}

void TPrntPrmpt1::PrintLetter()
{
    // The letter content is read only after some saved contact is known to be ticked.
    const QList<quillet::ContactFields> contacts = savedContacts(tickedIds(ui->ListBox7));
    if (contacts.isEmpty()) {
        nothingToPrint(QStringLiteral("no saved contact is ticked."));
        return;
    }
    const quillet::LetterContent letter = m_sources.letter();
    runJob([&](quillet::PageSink &sink) {
        quillet::PrintPage page(sink, MULTPLYFONT);
        quillet::printLetters(page, letter, contacts);
        keepJobState(page);
    });
}

void TPrntPrmpt1::PrintLabels()
{
    const QList<quillet::ContactFields> contacts = savedContacts(tickedIds(ui->ListBox8));
    if (contacts.isEmpty()) {
        nothingToPrint(QStringLiteral("no saved contact is ticked."));
        return;
    }
    quillet::LabelSettings settings = m_sources.labels();
    // The multiplier goes into the font size here, which is why the label page below is made with
    // 1: a size of 10 with MULTPLYFONT 2 prints at 20, not 40.
    settings.fontSize *= MULTPLYFONT;
    // A non-empty reason means the label grid does not fit; it is shown as a warning and no
    // printer is asked for.
    if (const QString why = quillet::labelGridProblem(settings); !why.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillet"), why, QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("LabelsTooSmall"));
        box.exec();
        return;
    }
    runJob([&](quillet::PageSink &sink) {
        quillet::PrintPage page(sink, 1);
        quillet::printLabels(page, settings, contacts);
        keepJobState(page);
    });
}
