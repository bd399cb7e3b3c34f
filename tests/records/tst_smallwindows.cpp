// The small windows (question, colour picker, photo viewer) and what the other secondary
// windows do when they are created, driven through their controls with a real main
// window in a scratch data folder.

#include "pemmo1.h"

#include "clientdataset.h"
#include "colorpanel.h"
#include "contrast.h"
#include "imagecontrol.h"

#include "cpygcont.h"
#include "emailloct.h"
#include "emailsetup.h"
#include "mailpage.h"
#include "helpwin.h"
#include "letterspage.h"
#include "mapoptn.h"
#include "messagewin.h"
#include "photofm.h"
#include "prntprmpt.h"
#include "selcolor.h"
#include "selfont.h"
#include "showmap.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "quillettest.h"

#include <functional>
#include <memory>

using quillettest::whenModal;

namespace {

// Turns a word into one way of answering an open dialog. "yes" and "no" click the button found by
// the given object name. "escape" sends Escape to the focused child, or to the dialog itself when
// nothing has focus. "return" sends Return to the dialog, so whichever button has focus answers.
// Any other word, such as "close", calls close() as the title-bar box would.
void answer(QDialog *w, const QString &how, const char *yesButton, const char *noButton)
{
    if (how == QLatin1String("yes"))
        w->findChild<QPushButton *>(QLatin1String(yesButton))->click();
    else if (how == QLatin1String("no"))
        w->findChild<QPushButton *>(QLatin1String(noButton))->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
    else if (how == QLatin1String("return"))
        QTest::keyClick(w, Qt::Key_Return);
    else
        w->close(); // the window's close box
}

// Builds a w by h ARGB32 image filled with one colour (40 by 30 unless given). Tests can then tell
// two pictures apart by size and by the pixel at (0, 0).
QImage solid(QRgb argb, int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(argb);
    return image;
}

} // namespace

// Each test slot runs against a fresh main window built by init() in its own scratch folder.
// cleanup() takes everything down again.
class SmallWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void questionAnswers_data();
    void questionAnswers();
    void questionsInARowGetTheirOwnWindows();

    void colourPicker_data();
    void colourPicker();
    void colourPickerStartsFromTransparentWhenNothingWasHandedIn();

    void photoViewerReplacesItsPicture();
    void windowsTakeTheMainWindowsStyleOnEveryShow_data();
    void windowsTakeTheMainWindowsStyleOnEveryShow();

    void helpWindowCreation();
    void setUpWindowFlagFollowsItsLife_data();
    void setUpWindowFlagFollowsItsLife();
    void setUpWindowFlagStaysWithTheNewWindow();
    void printWindowColumnLists();
    void addressPickerWithoutContactsFile();
    void addressPickerShowsNamesAndAddresses();
    void addressPickerReadsContactsAtFirstShow();
    void addressPickerTextReadsInEveryLook_data();
    void addressPickerTextReadsInEveryLook();

private:
    // Gives the absolute path of a name inside the scratch folder. Tests use it to check whether
    // the program created a data file there.
    QString file(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }

    // The scratch folder is made the current directory for each test, so every file the program
    // opens by a relative name lands in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Working directory from before the test, restored in cleanup() before the scratch folder is
    // removed.
    QString m_old;
    // Program-wide state, reset for every test. The same object is passed by reference to the
    // store, the main window and each secondary window, so a flag one of them sets can be read
    // through m_main->state() or directly.
    quillet::AppState m_appState;
    std::unique_ptr<quillet::Store> m_tables;
    std::unique_ptr<TPemmo1> m_main;
    // Raw pointers created in init() with the main window as parent and deleted explicitly in
    // cleanup() before the main window goes.
    TSelColor1 *m_colour = nullptr;
    TPhotoFm1 *m_photo = nullptr;
};

// Order matters: the current directory is switched before the store and main window exist, so any
// file they read or write by name resolves inside the scratch folder.
void SmallWindowsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_old = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    // The state is cleared before the store is built on it, so no flag or colour carries over from
    // the previous test.
    m_appState = {};
    m_tables = std::make_unique<quillet::Store>(m_appState);
    m_main = std::make_unique<TPemmo1>(*m_tables, m_appState);
    m_main->FormCreate();
    // The question-window test expects its first window at (120, 80), the main window's position,
    // so this placement is part of its expected result.
    m_main->move(120, 80);
    // The colour picker and photo viewer are created once per test and handed to the main window
    // through setOtherWindows(). Later commands reach the same objects instead of building new
    // ones.
    m_colour = new TSelColor1(m_appState, m_main.get());
    m_photo = new TPhotoFm1(m_main.get());
    TPemmo1::OtherWindows others;
    others.photo = m_photo;
    others.colour = m_colour;
    m_main->setOtherWindows(others);
}

// The secondary windows are deleted first. Windows still waiting on deleteLater are then freed
// while the main window still exists. The working directory is restored before the temporary
// folder is removed.
void SmallWindowsTest::cleanup()
{
    delete m_colour;
    delete m_photo;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_main.reset();
    QDir::setCurrent(m_old);
    m_dir.reset();
}

// ---- confirmation window ---------------------------------------------------------------

void SmallWindowsTest::questionAnswers_data()
{
    // "how" picks the answer given through answer(). "yes" is whether Ask() should return true;
    // only the Yes button does.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << "yes" << true;
    QTest::newRow("No") << "no" << false;
    QTest::newRow("close box") << "close" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("Return answers the focused No") << "return" << false;
}

// Opens the question window through TMessageWin1::Ask and answers it in each way. The checks cover
// the label text, the initial focus, the cancel flag and that the window frees itself afterwards.
void SmallWindowsTest::questionAnswers()
{
    QFETCH(QString, how);
    QFETCH(bool, yes);
    // Clearing the flag first means a true value seen while the window is open proves the window
    // set it.
    m_main->state().CANCEL_FLG = false; // the window itself must set it on opening

    QPointer<TMessageWin1> seen;
    QString text;
    bool noHadFocus = false;
    bool flagWhileOpen = false;
    // The handler runs on the open question window while Ask() is still blocked. It records what
    // was shown before answering, because the window may be gone once Ask() returns.
    whenModal<TMessageWin1>([&](TMessageWin1 *w) {
        seen = w;
        text = w->findChild<QLabel *>(QStringLiteral("Label1"))->text();
        noHadFocus = w->focusWidget() == w->findChild<QPushButton *>(QStringLiteral("CornerButton2"));
        flagWhileOpen = m_main->state().CANCEL_FLG;
        answer(w, how, "CornerButton1", "CornerButton2");
    });
    const bool result = TMessageWin1::Ask(m_appState, m_main.get(), QStringLiteral("Do You want to Delete the Current Record ?"));

    QCOMPARE(text, QStringLiteral("Do You want to Delete the Current Record ?"));
    // Ask() keeps the message text in the shared state as well as on the label.
    QCOMPARE(m_main->state().MESSAGEWIN_MSG, text);
    QVERIFY(noHadFocus);
    QVERIFY(flagWhileOpen);
    QCOMPARE(result, yes);
    // Example: the "No" row returns false and leaves CANCEL_FLG true; the "Yes" row returns true
    // and leaves it false.
    QCOMPARE(m_main->state().CANCEL_FLG, !yes); // left for the caller to reset
    // The question window is freed through a deferred delete, so those events are flushed before
    // the guarded pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(seen.isNull()); // freed once closed
}

// Two Ask() calls in a row must each get a new window, placed at wherever the main window is at
// that moment.
void SmallWindowsTest::questionsInARowGetTheirOwnWindows()
{
    struct Seen {
        QPointer<TMessageWin1> window;
        QString text;
        QPoint pos;
    };
    QList<Seen> seen;
    // Records the window, its label text and its position, then answers No so Ask() returns false.
    auto record = [&seen](TMessageWin1 *w) {
        seen.append({w, w->findChild<QLabel *>(QStringLiteral("Label1"))->text(), w->pos()});
        w->findChild<QPushButton *>(QStringLiteral("CornerButton2"))->click();
    };

    whenModal<TMessageWin1>(record);
    QVERIFY(!TMessageWin1::Ask(m_appState, m_main.get(), QStringLiteral("First question ?")));
    m_main->move(300, 210); // the main window moved between the two questions
    whenModal<TMessageWin1>([&](TMessageWin1 *w) {
        // Inside the second window's handler the first window's guarded pointer is already null.
        // So the first window was freed before the second opened, not reused.
        QVERIFY(seen.at(0).window.isNull()); // the first window is gone
        record(w);
    });
    QVERIFY(!TMessageWin1::Ask(m_appState, m_main.get(), QStringLiteral("Second question ?")));

    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).text, QStringLiteral("First question ?"));
    QCOMPARE(seen.at(0).pos, QPoint(120, 80));
    QCOMPARE(seen.at(1).text, QStringLiteral("Second question ?"));
    QCOMPARE(seen.at(1).pos, QPoint(300, 210));
}

// ---- colour picker ----------------------------------------------------------------------

void SmallWindowsTest::colourPicker_data()
{
    // Row example: WKCOLOR 0xFF00FF00 (opaque) is handed in, 0x80FF0000 is put on the panel, and
    // Select must return exactly 0x80FF0000 with its alpha of 0x80 intact.
    QTest::addColumn<quint32>("handedIn");   // WKCOLOR before the picker opens
    QTest::addColumn<quint32>("picked");     // colour put on the panel while it is open
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Select keeps the alpha") << 0xFF00FF00u << 0x80FF0000u << "yes" << true;
    QTest::newRow("Select unchanged colour") << 0x4000FF00u << 0x4000FF00u << "yes" << true;
    QTest::newRow("Close") << 0xFF0000FFu << 0x80FF0000u << "no" << false;
    QTest::newRow("close box") << 0xFF0000FFu << 0x80FF0000u << "close" << false;
    QTest::newRow("Escape in the colour panel") << 0xFF0000FFu << 0x80FF0000u << "escape" << false;
}

// Runs TSelColor1::Pick() on the picker built in init(). It checks what the panel shows on
// opening, the cancel flag while open, how each answer ends the window, and what reaches the
// caller.
void SmallWindowsTest::colourPicker()
{
    QFETCH(quint32, handedIn);
    QFETCH(quint32, picked);
    QFETCH(QString, how);
    QFETCH(bool, chosen);
    m_main->state().WKCOLOR = handedIn;
    m_main->state().CANCEL_FLG = false;

    quint32 shownAtStart = 0;
    bool flagWhileOpen = false;
    bool closedByAnswer = false;
    bool panelShown = false;
    // The handler reads the panel's starting colour, puts the row's colour on it and answers. It
    // then checks both that the answer hid the whole window and that every direct child of the
    // panel is still visible.
    whenModal<TSelColor1>([&](TSelColor1 *w) {
        auto *panel = w->findChild<quillet::ColorPanel *>(QStringLiteral("ColorPanel1"));
        shownAtStart = panel->color();
        flagWhileOpen = m_main->state().CANCEL_FLG;
        panel->setColor(picked);
        answer(w, how, "SelectBtn", "ExitBtn");
        closedByAnswer = w->isHidden();
        panelShown = true;
        // An Escape that only hid a part inside the panel would leave the window open; this loop
        // catches that case.
        const auto parts = panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *part : parts)
            panelShown = panelShown && !part->isHidden();
        // If the answer left the window open, closing it ends the modal loop so Pick() returns.
        // The check on closedByAnswer then fails instead of the test hanging.
        if (!closedByAnswer)
            w->close(); // do not hang the test
    });
    // The caller's variable starts on a colour none of the rows use. Any change therefore comes
    // from Pick() itself.
    quint32 colour = 0xFF123456u; // the caller's colour
    const bool result = m_colour->Pick(colour);

    QCOMPARE(shownAtStart, handedIn);
    QVERIFY(flagWhileOpen);
    QVERIFY(closedByAnswer);
    QVERIFY(panelShown); // nothing inside the picker went away instead
    QCOMPARE(result, chosen);
    // Example: the "Close" row returns false and leaves the caller's value at 0xFF123456; the
    // first row returns true with 0x80FF0000.
    QCOMPARE(colour, chosen ? picked : 0xFF123456u);
    QVERIFY(!m_main->state().CANCEL_FLG);           // every use ends with the flag clear
    QCOMPARE(m_main->state().WKCOLOR, handedIn);    // the picker never writes it
    QVERIFY(m_colour->isHidden()); // closing only hides
}

// In fresh state WKCOLOR is 0, and the panel opens on that fully transparent value. Select then
// hands 0 back, overwriting the caller's 0xFFFFFFFF.
void SmallWindowsTest::colourPickerStartsFromTransparentWhenNothingWasHandedIn()
{
    QCOMPARE(m_main->state().WKCOLOR, 0u);
    // Starts at 1 so the check fails if the handler never ran.
    quint32 shownAtStart = 1;
    whenModal<TSelColor1>([&](TSelColor1 *w) {
        shownAtStart = w->findChild<quillet::ColorPanel *>(QStringLiteral("ColorPanel1"))->color();
        w->findChild<QPushButton *>(QStringLiteral("SelectBtn"))->click();
    });
    quint32 colour = 0xFFFFFFFFu;
    QVERIFY(m_colour->Pick(colour));
    QCOMPARE(shownAtStart, 0u);
    QCOMPARE(colour, 0u);
}

// ---- photo viewer and styles -----------------------------------------------------------

void SmallWindowsTest::photoViewerReplacesItsPicture()
{
    // The viewer is never modal. Showing it again reuses the same window with whatever bitmap its
    // Image1 control now holds, and closing keeps it alive.
    auto *image = m_photo->findChild<quillet::ImageControl *>(QStringLiteral("Image1"));
    QVERIFY(image);
    QPointer<TPhotoFm1> viewer = m_photo;

    image->setBitmap(solid(0xFFFF0000u));
    m_photo->show();
    QVERIFY(m_photo->isVisible());
    // The viewer opens without a modal loop, so show() returns at once and no handler is needed.
    QVERIFY(!m_photo->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // A second View while the viewer is open: same window, the new picture.
    image->setBitmap(solid(0xFF0000FFu, 20, 50));
    // The second picture (20 by 50, blue) must replace the first in the same window object, which
    // the guarded pointer confirms.
    m_photo->show();
    QCOMPARE(m_photo, viewer.data());
    QCOMPARE(image->bitmap().size(), QSize(20, 50));
    QCOMPARE(image->bitmap().pixel(0, 0), 0xFF0000FFu);

    // Closing hides it; it keeps its copy of the picture.
    m_photo->close();
    // After deferred deletes are flushed the guarded pointer is still set, so closing only hid the
    // viewer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!viewer.isNull());
    QVERIFY(m_photo->isHidden());
    QCOMPARE(image->bitmap().pixel(0, 0), 0xFF0000FFu);
}

// Each row names one window class, built by that name in the test below.
void SmallWindowsTest::windowsTakeTheMainWindowsStyleOnEveryShow_data()
{
    QTest::addColumn<QString>("window");
    for (const char *name : {"TPhotoFm1", "THelpWin1", "TPrntPrmpt1", "TEMailLoct1", "TEMailSet1",
                             "TCpyGCont1", "TShowMap1", "TMapOptn1", "TSelFont1"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// For each window, the main window's style sheet is applied, the window is shown, and the sheet is
// changed before showing it again. Each show must take the current sheet and drop the old one.
void SmallWindowsTest::windowsTakeTheMainWindowsStyleOnEveryShow()
{
    QFETCH(QString, window);
    // Declared before w so it is destroyed after it; the TShowMap1 built below keeps a reference
    // to it.
    TMapOptn1 routeWindow(m_main.get()); // the map window lists its routes there
    std::unique_ptr<QDialog> w;
    if (window == QLatin1String("TPhotoFm1")) w = std::make_unique<TPhotoFm1>(m_main.get());
    else if (window == QLatin1String("THelpWin1")) w = std::make_unique<THelpWin1>(m_appState, m_main->helpWindowSources());
    else if (window == QLatin1String("TPrntPrmpt1"))
        w = std::make_unique<TPrntPrmpt1>(m_main->store(), m_main->state(),
                                          m_main->lettersPage().printWindowSources());
    else if (window == QLatin1String("TEMailLoct1")) w = std::make_unique<TEMailLoct1>(m_appState, m_main->mailPage(), m_main.get());
    else if (window == QLatin1String("TEMailSet1")) w = std::make_unique<TEMailSet1>(*m_tables, m_appState, m_main->mailPage(), m_main.get());
    else if (window == QLatin1String("TCpyGCont1")) w = std::make_unique<TCpyGCont1>(m_main->state(), m_main.get());
    else if (window == QLatin1String("TShowMap1"))
        w = std::make_unique<TShowMap1>(m_main->state(), routeWindow, TShowMap1::ContactsTab{}, m_main.get());
    else if (window == QLatin1String("TMapOptn1")) w = std::make_unique<TMapOptn1>(m_main.get());
    else w = std::make_unique<TSelFont1>(m_main.get());
    w->setAttribute(Qt::WA_DeleteOnClose, false); // the test owns it

    // The two sheets differ only in one colour, so a sheet that still contains the first after the
    // second show was appended to, not replaced.
    const QString first = QStringLiteral("QPushButton { color: #102030; }");
    const QString second = QStringLiteral("QPushButton { color: #405060; }");
    m_main->setStyleSheet(first);
    w->show();
    QVERIFY(w->styleSheet().contains(first));
    w->hide();
    m_main->setStyleSheet(second);
    w->show();
    QVERIFY(w->styleSheet().contains(second));
    QVERIFY(!w->styleSheet().contains(first));
    w->hide();
}

// ---- creation of the other windows ------------------------------------------------------

void SmallWindowsTest::helpWindowCreation()
{
    // The flags are set to the opposite of what construction should leave, so both changes are
    // visible. Construction alone sets HELPWIN_FLG, clears FRMPRNT_FLG, takes the main window's
    // position and selects the first row of ListBox1.
    m_main->state().HELPWIN_FLG = false;
    m_main->state().FRMPRNT_FLG = true;
    auto help = std::make_unique<THelpWin1>(m_appState, m_main->helpWindowSources());
    QVERIFY(m_main->state().HELPWIN_FLG);
    QVERIFY(!m_main->state().FRMPRNT_FLG);
    QCOMPARE(help->pos(), m_main->pos());
    QCOMPARE(help->findChild<QListWidget *>(QStringLiteral("ListBox1"))->currentRow(), 0);
}

void SmallWindowsTest::setUpWindowFlagFollowsItsLife_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << "close";
    QTest::newRow("Escape") << "escape";
}

// The mail setup window is created on the heap with the main window as parent and never deleted by
// the test. The guarded pointer shows it frees itself after either way of closing.
void SmallWindowsTest::setUpWindowFlagFollowsItsLife()
{
    QFETCH(QString, how);
    QVERIFY(!QFileInfo::exists(file("EMailCfg.cds")));
    // Both passwords are set in the shared state, so empty edits prove the window did not copy
    // them in.
    m_appState.POP_PASSWORD = QStringLiteral("pop secret");
    m_appState.SMTP_PASSWORD = QStringLiteral("smtp secret");
    // Construction alone sets EMSETUP_FLG and, as checked below, creates EMailCfg.cds in the
    // scratch folder.
    auto *setup = new TEMailSet1(*m_tables, m_appState, m_main->mailPage(), m_main.get());
    QPointer<TEMailSet1> window = setup;
    QVERIFY(m_main->state().EMSETUP_FLG);
    // Without an account the password edits show nothing (never the current account's).
    QVERIFY(setup->findChild<QLineEdit *>(QStringLiteral("POPPassword"))->text().isEmpty());
    QVERIFY(setup->findChild<QLineEdit *>(QStringLiteral("SMTPPassword"))->text().isEmpty());
    // Closing the accounts table wrote the file that did not exist yet; it is open again.
    QVERIFY(QFileInfo::exists(file("EMailCfg.cds")));
    QVERIFY(m_main->store().ClientDataSet4->active());

    setup->show();
    if (how == QLatin1String("escape"))
        QTest::keyClick(setup, Qt::Key_Escape);
    else
        setup->close();
    // The flag must be clear as soon as the window closes, before it is freed.
    QVERIFY(!m_main->state().EMSETUP_FLG);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
}

// "Setup" right after a close makes a new window while the closed one still waits to be
// freed: freeing it leaves the flag to the new one.
void SmallWindowsTest::setUpWindowFlagStaysWithTheNewWindow()
{
    // Sequence checked: closing the first window clears the flag, and building a second sets it.
    // Freeing the first, already closed window leaves the flag as the second set it. Deleting the
    // second without closing it clears the flag.
    QPointer<TEMailSet1> closed = new TEMailSet1(*m_tables, m_appState, m_main->mailPage(), m_main.get());
    closed->show();
    closed->close();
    QVERIFY(!m_appState.EMSETUP_FLG);
    auto *current = new TEMailSet1(*m_tables, m_appState, m_main->mailPage(), m_main.get());
    QVERIFY(m_appState.EMSETUP_FLG);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closed.isNull());
    QVERIFY(m_appState.EMSETUP_FLG);
    delete current; // freed without a close
    QVERIFY(!m_appState.EMSETUP_FLG);
}

void SmallWindowsTest::printWindowColumnLists()
{
    // The print window takes the main window's position when it is constructed, here (64, 48).
    m_main->move(64, 48);
    auto print = std::make_unique<TPrntPrmpt1>(m_main->store(), m_main->state(),
                                               m_main->lettersPage().printWindowSources());
    QCOMPARE(print->pos(), QPoint(64, 48));

    // Collects the text of every item in the named list, in row order.
    auto names = [&print](const char *list) {
        QStringList out;
        auto *w = print->findChild<QListWidget *>(QLatin1String(list));
        for (int i = 0; i < w->count(); ++i)
            out << w->item(i)->text();
        return out;
    };
    auto current = [&print](const char *list) {
        return print->findChild<QListWidget *>(QLatin1String(list))->currentRow();
    };
    // The field lists come from the three tables: 18 contact fields from ID to SndBrthCrd, 11
    // appointment fields ending in SchdFntClr, and 8 note fields ending in Picture1.
    const QStringList contacts = names("ListBox1");
    QCOMPARE(contacts.size(), 18);
    QCOMPARE(contacts.first(), QStringLiteral("ID"));
    QCOMPARE(contacts.at(1), QStringLiteral("LastName"));
    QCOMPARE(contacts.last(), QStringLiteral("SndBrthCrd"));
    const QStringList appointments = names("ListBox3");
    QCOMPARE(appointments.size(), 11);
    QCOMPARE(appointments.last(), QStringLiteral("SchdFntClr"));
    const QStringList notes = names("ListBox5");
    QCOMPARE(notes.size(), 8);
    QCOMPARE(notes.last(), QStringLiteral("Picture1"));
    for (const char *list : {"ListBox1", "ListBox3", "ListBox5"})
        QCOMPARE(current(list), 0);
    // The second list of each pair starts with no items.
    for (const char *list : {"ListBox2", "ListBox4", "ListBox6"})
        QVERIFY(names(list).isEmpty());
}

// On a first start with no Addresses.cds, the picker's table stays closed through construction and
// show. The grid has no rows, and closing only hides the picker without creating the file.
void SmallWindowsTest::addressPickerWithoutContactsFile()
{
    QVERIFY(!QFileInfo::exists(file("Addresses.cds"))); // first start
    auto picker = std::make_unique<TEMailLoct1>(m_appState, m_main->mailPage(), m_main.get());
    QVERIFY(!picker->ClientDataSet4->active());
    auto *grid = picker->findChild<QTableView *>(QStringLiteral("StringGrid1"));
    // An empty grid may have no model at all, so either case passes.
    QVERIFY(!grid->model() || grid->model()->rowCount() == 0);
    picker->show();
    QVERIFY(!picker->ClientDataSet4->active());
    picker->close();
    QVERIFY(picker->isHidden());
    QVERIFY(!QFileInfo::exists(file("Addresses.cds")));
}

// The picker holds no copy of the contacts until it is first shown; then it shows the
// contacts saved until that show, and keeps them while the program runs.
void SmallWindowsTest::addressPickerReadsContactsAtFirstShow()
{
    // Each save appends a contact, posts it and writes the contacts file. This shows which file
    // contents the picker read and when.
    quillet::ClientDataSet *contacts = m_main->store().ClientDataSet1;
    auto save = [contacts](const QString &lastName) {
        contacts->append();
        contacts->setValue(QStringLiteral("LastName"), lastName);
        contacts->post();
        contacts->saveToFile();
    };
    save(QStringLiteral("Early"));
    // "Early" is on disk before the picker exists, but construction alone must not open its table.
    auto picker = std::make_unique<TEMailLoct1>(m_appState, m_main->mailPage(), m_main.get());
    QVERIFY(!picker->ClientDataSet4->active());
    // "Later" is saved after construction but before the first show, and the first show must still
    // list it.
    save(QStringLiteral("Later"));

    auto *grid = picker->findChild<QTableView *>(QStringLiteral("StringGrid1"));
    auto shownNames = [&] {
        // The column is looked up by field name because the grid's columns follow the picker's
        // table fields, not a fixed order.
        const int column = picker->ClientDataSet4->fieldIndex(QStringLiteral("LastName"));
        QStringList names;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            names << grid->model()->index(row, column).data().toString();
        return names;
    };
    picker->show();
    QCOMPARE(shownNames(), (QStringList{QStringLiteral("Early"), QStringLiteral("Later")}));
    picker->close();
    // "Last" is saved after the first show and must not appear on the second: the picker keeps
    // what it read the first time.
    save(QStringLiteral("Last"));
    picker->show();
    QCOMPARE(shownNames(), (QStringList{QStringLiteral("Early"), QStringLiteral("Later")}));
}

// The contacts are saved in the order Young, Adams. The picker must show them sorted, show only
// three columns, and leave the contacts file byte for byte as it was.
void SmallWindowsTest::addressPickerShowsNamesAndAddresses()
{
    quillet::ClientDataSet *contacts = m_main->store().ClientDataSet1;
    const struct {
        const char *last, *mail1, *mail2;
    } people[] = {{"Young", "y@example.org", ""}, {"Adams", "a@example.org", "a2@example.org"}};
    for (const auto &p : people) {
        contacts->append();
        contacts->setValue(QStringLiteral("LastName"), QString::fromLatin1(p.last));
        contacts->setValue(QStringLiteral("Email1"), QString::fromLatin1(p.mail1));
        contacts->setValue(QStringLiteral("Email2"), QString::fromLatin1(p.mail2));
        contacts->post();
    }
    contacts->saveToFile();
    // Reads the file as written so it can be compared after the picker is destroyed. An empty
    // array here fails the next check.
    const QByteArray written = [this] {
        QFile f(file("Addresses.cds"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(!written.isEmpty());
    m_main->move(200, 150);

    auto picker = std::make_unique<TEMailLoct1>(m_appState, m_main->mailPage(), m_main.get());
    // Like the other secondary windows, the picker takes the main window's position at
    // construction.
    QCOMPARE(picker->pos(), QPoint(200, 150));
    picker->show(); // the picker reads the contacts file at its first show
    QVERIFY(picker->ClientDataSet4->active());
    QCOMPARE(picker->ClientDataSet4->recordCount(), 2);

    auto *grid = picker->findChild<QTableView *>(QStringLiteral("StringGrid1"));
    QHeaderView *header = grid->horizontalHeader();
    QStringList shown;
    // Walks the header in visual order and maps each position to its logical column. Hidden
    // columns are skipped, so the list holds exactly what a user sees from left to right.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            shown << grid->model()->headerData(logical, Qt::Horizontal).toString();
    }
    QCOMPARE(shown, (QStringList{QStringLiteral("LastName"), QStringLiteral("Email1"),
                                 QStringLiteral("Email2")}));
    // Rows in last-name order.
    const int lastNameColumn = picker->ClientDataSet4->fieldIndex(QStringLiteral("LastName"));
    QCOMPARE(grid->model()->index(0, lastNameColumn).data().toString(), QStringLiteral("Adams"));
    QCOMPARE(grid->model()->index(1, lastNameColumn).data().toString(), QStringLiteral("Young"));

    // The picker only reads: the file is the same after it is gone.
    picker.reset();
    QFile f(file("Addresses.cds"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), written);
}

// The grid colour the main window last applied may be one the picker's own fill swallows
// (white text on the default white grid): the names must still read.
void SmallWindowsTest::addressPickerTextReadsInEveryLook_data()
{
    // Theme numbers are rows of the style list: 18 is Light and 7 is Dark.
    QTest::addColumn<int>("theme"); // -1: the look the program starts with
    QTest::addColumn<quint32>("fontColour");
    QTest::newRow("start look, white text") << -1 << 0xFFFFFFFFu;
    QTest::newRow("start look, pale grey text") << -1 << 0xFFF5F5DCu;
    QTest::newRow("Light, white text") << 18 << 0xFFFFFFFFu;
    QTest::newRow("Dark, black text") << 7 << 0xFF000000u;
    QTest::newRow("Dark, readable chosen colour kept") << 7 << 0xFFFFFF00u;
}

// One contact is saved so the grid has a row. The theme and font colour are then set before the
// picker is built and shown, and the picker's grid text must meet ReadableContrast on its fill.
void SmallWindowsTest::addressPickerTextReadsInEveryLook()
{
    QFETCH(int, theme);
    QFETCH(quint32, fontColour);
    quillet::ClientDataSet *contacts = m_main->store().ClientDataSet1;
    contacts->append();
    contacts->setValue(QStringLiteral("LastName"), QStringLiteral("Visible"));
    contacts->post();
    contacts->saveToFile();
    if (theme >= 0)
        m_main->SetStyle(theme);
    // Set after the theme is applied, so this is the value the picker finds when it is shown.
    m_appState.FONT_COLOR = fontColour;

    auto picker = std::make_unique<TEMailLoct1>(m_appState, m_main->mailPage(), m_main.get());
    picker->show();
    auto *grid = picker->findChild<QTableView *>(QStringLiteral("StringGrid1"));
    const QColor text = grid->palette().color(QPalette::Text);
    const QColor fill = grid->palette().color(QPalette::Base);
    QVERIFY2(quillet::contrastRatio(text, fill) >= quillet::ReadableContrast,
             qPrintable(QStringLiteral("%1 on %2").arg(text.name(), fill.name())));
    // When the chosen colour already reads on the fill it must be used as it is. Example: the
    // yellow row on Dark must keep 0xFFFFFF00 exactly; white on a white fill is the case where
    // another colour is shown.
    if (quillet::contrastRatio(QColor::fromRgba(fontColour), fill) >= quillet::ReadableContrast)
        QCOMPARE(text.rgba(), fontColour);
}

QTEST_MAIN(SmallWindowsTest)
#include "tst_smallwindows.moc"
