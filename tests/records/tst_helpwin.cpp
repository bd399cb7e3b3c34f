// The help window: topics cut from the full help text, the topic chosen by the main
// window's active tab (or the print window), the topic list, Previous/Next, Contents,
// the text size and the resize rules. Driven through its controls with a real main window
// in a scratch data folder.

#include "pemmo1.h"
#include "ui_TPemmo1.h"

#include "helpwin.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Reads the document block by block, one entry per paragraph in order. A shown topic can then be
// compared line for line with a slice of the full text.
QStringList linesOf(const QTextDocument *doc)
{
    QStringList lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

// Format of the text of a block (its first fragment), as drawn.
QTextCharFormat textFormat(const QTextBlock &block)
{
    return block.begin().fragment().charFormat();
}

// First line of each topic, by topic number.
const char *const Headings[] = {"",
                                "Welcome to Quillet",
                                "The Schedule Tab",
                                "EMail",
                                "The Notes Tab",
                                "The Options Tab",
                                "Printing",
                                "About Quillet",
                                "Form Letters",
                                "Maps and Directions",
                                "Labels"};

} // namespace

// Each test gets a new scratch folder, store, main window and help window from init(). The help
// window's page opener is replaced, so pages it asks to open are only recorded in m_opened.
class HelpWinTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void topicsAreCutFromTheFullText_data();
    void topicsAreCutFromTheFullText();
    void unknownTopicShowsNothing();

    void topicFollowsTheActiveTab_data();
    void topicFollowsTheActiveTab();
    void printWindowRequestIsAnsweredOnce();
    void activationChoosesTheTopicAgain();

    void topicListEntries_data();
    void topicListEntries();
    void aboutOpensTheStorePagesOnEveryClick();

    void nextAndPrevious_data();
    void nextAndPrevious();

    void contentsShowsAndHidesTheTopicList();
    void doubleClickEnlargesTheText();
    void textTakesTheLastNameFieldsColour();

    void resizeKeepsTheButtonsInPlace_data();
    void resizeKeepsTheButtonsInPlace();

private:
    // Controls are found by object name each time they are needed, so these helpers depend on the
    // names set in the help window's form.
    QTextEdit *memo() const { return m_help->findChild<QTextEdit *>(QStringLiteral("Memo1")); }
    QListWidget *list() const { return m_help->findChild<QListWidget *>(QStringLiteral("ListBox1")); }
    QPushButton *button(const char *name) const
    {
        return m_help->findChild<QPushButton *>(QLatin1String(name));
    }
    // The heading is the first block of the shown topic, as topicsAreCutFromTheFullText checks for
    // every topic.
    QString shownHeading() const { return memo()->document()->begin().text(); }
    void clickEntry(int position);
    void showHelpOnTab(QWidget *page);

    // Made the working folder in init, so whatever the program reads or writes relative to it
    // lands in a folder removed after each test.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Working folder before init, restored in cleanup.
    QString m_old;
    quillet::AppState m_appState;
    std::unique_ptr<quillet::Store> m_tables;
    std::unique_ptr<TPemmo1> m_main;
    // Owned by the test and deleted in cleanup before the main window goes.
    THelpWin1 *m_help = nullptr;
    // Every URL handed to the page opener, in call order.
    QList<QUrl> m_opened;
};

void HelpWinTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_old = QDir::currentPath();
    // The folder is changed before the Store and main window are made, so they start in the empty
    // scratch folder.
    QDir::setCurrent(m_dir->path());
    m_appState = {};
    m_tables = std::make_unique<quillet::Store>(m_appState);
    m_main = std::make_unique<TPemmo1>(*m_tables, m_appState);
    m_main->FormCreate();
    m_main->move(70, 60);
    m_opened.clear();
    THelpWin1::Sources sources = m_main->helpWindowSources();
    // Pages are collected instead of opened, so tests can count and compare them.
    sources.openPage = [this](const QUrl &url) { m_opened << url; };
    m_help = new THelpWin1(m_appState, sources);
    // Telling the main window about this help window makes its Help actions show it instead of
    // asking for a new one, which topicFollowsTheActiveTab checks through helpWindowNeeded.
    TPemmo1::OtherWindows others;
    others.help = m_help;
    m_main->setOtherWindows(others);
}

void HelpWinTest::cleanup()
{
    // The help window was built from m_appState and the main window's sources, so it goes first.
    delete m_help;
    m_help = nullptr;
    m_main.reset();
    // The old folder is made current again before the scratch folder is removed, so the folder
    // being deleted is not the working folder.
    QDir::setCurrent(m_old);
    m_dir.reset();
}

// Brings the list within reach of a real mouse click. It shows the window if needed and opens the
// contents panel if it is hidden. It then clicks the item's centre in the viewport, so the list's
// own click handling runs as it would for a user.
void HelpWinTest::clickEntry(int position)
{
    // isHidden sees only the list's own flag; !isVisible also catches a hidden window or panel
    // above it.
    if (list()->isHidden() || !list()->isVisible()) {
        if (!m_help->isVisible())
            m_help->show();
        if (m_help->findChild<QWidget *>(QStringLiteral("Panel1"))->isHidden())
            button("ContentBtn")->click();
    }
    QListWidgetItem *item = list()->item(position);
    list()->scrollToItem(item);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualItemRect(item).center());
}

// Chooses the tab first, because pressing Help picks the topic from the active tab.
void HelpWinTest::showHelpOnTab(QWidget *page)
{
    m_main->ui->TabControl1->setCurrentWidget(page);
    m_main->HelpBtnClick();
    QVERIFY(m_help->isVisible());
}

// ---- topics ---------------------------------------------------------------------------

void HelpWinTest::topicsAreCutFromTheFullText_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    const int ranges[][2] = {{0, 15},   {16, 25},   {26, 52},   {53, 60},   {61, 96},
                             {97, 107}, {108, 123}, {135, 154}, {124, 134}, {155, 170}};
    for (int t = 1; t <= 10; ++t)
        QTest::addRow("topic %d", t) << t << ranges[t - 1][0] << ranges[t - 1][1];
}

void HelpWinTest::topicsAreCutFromTheFullText()
{
    QFETCH(int, topic);
    QFETCH(int, first);
    QFETCH(int, last);

    // Memo2 holds the whole help text, 171 lines, and is never shown.
    const QStringList full =
        linesOf(m_help->findChild<QPlainTextEdit *>(QStringLiteral("Memo2"))->document());
    QCOMPARE(full.size(), 171);
    QVERIFY(m_help->findChild<QPlainTextEdit *>(QStringLiteral("Memo2"))->isHidden());

    m_help->SetHelp(topic);
    const QStringList shown = linesOf(memo()->document());
    QCOMPARE(shown, full.mid(first, last - first + 1));
    // Each passage begins with its own heading and ends with real text, so a range that
    // is off by a line shows here.
    QCOMPARE(shown.first(), QString::fromLatin1(Headings[topic]));
    QVERIFY(!shown.last().trimmed().isEmpty());
    if (last < 170)
        QVERIFY(!full.at(last + 1).trimmed().isEmpty()); // the next topic's heading
    for (QTextBlock b = memo()->document()->begin(); b.isValid(); b = b.next())
        QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The list marks row topic - 1 for each topic chosen directly.
    QCOMPARE(list()->currentRow(), topic - 1);
    QVERIFY(memo()->isReadOnly());
}

void HelpWinTest::unknownTopicShowsNothing()
{
    // A topic is shown first, so text left over after an out-of-range number would make the checks
    // below fail.
    m_help->SetHelp(3);
    m_help->SetHelp(11);
    QVERIFY(memo()->toPlainText().isEmpty());
    m_help->SetHelp(0);
    QVERIFY(memo()->toPlainText().isEmpty());
}

// ---- choice by tab ---------------------------------------------------------------------

void HelpWinTest::topicFollowsTheActiveTab_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("fromPrintWindow");
    QTest::addColumn<int>("topic");
    // Each tab gives its own topic, for example TabLetters gives 8. With the print-window flag
    // set, every tab gives topic 6, Printing.
    const std::pair<const char *, int> tabs[] = {{"TabAddress", 1}, {"TabSchedule", 2},
                                                 {"TabEMail", 3},   {"TabNotes", 4},
                                                 {"TabOptions", 5}, {"TabLetters", 8}};
    for (const auto &[tab, topic] : tabs) {
        QTest::addRow("%s", tab) << QString::fromLatin1(tab) << false << topic;
        QTest::addRow("%s from print window", tab) << QString::fromLatin1(tab) << true << 6;
    }
}

void HelpWinTest::topicFollowsTheActiveTab()
{
    QFETCH(QString, tab);
    QFETCH(bool, fromPrintWindow);
    QFETCH(int, topic);

    auto *page = m_main->findChild<QWidget *>(tab);
    QVERIFY(page);
    m_main->state().FRMPRNT_FLG = fromPrintWindow;
    showHelpOnTab(page);
    QCOMPARE(shownHeading(), QString::fromLatin1(Headings[topic]));
    QCOMPARE(list()->currentRow(), topic - 1);

    // The context menus' Help shows the same window; no second one is made.
    m_help->hide();
    // Set again so the menu's Help gets the same request whether or not showing the window cleared
    // the flag.
    m_main->state().FRMPRNT_FLG = fromPrintWindow;
    QSignalSpy made(m_main.get(), &TPemmo1::helpWindowNeeded);
    m_main->mnuHelpClick();
    // No signal means the existing window was reused.
    QCOMPARE(made.count(), 0);
    QVERIFY(m_help->isVisible());
    QCOMPARE(shownHeading(), QString::fromLatin1(Headings[topic]));
}

void HelpWinTest::printWindowRequestIsAnsweredOnce()
{
    // Help from the print window shows the printing topic whatever the tab ...
    m_main->state().FRMPRNT_FLG = true;
    showHelpOnTab(m_main->ui->TabLetters);
    QCOMPARE(shownHeading(), QString::fromLatin1(Headings[6]));

    // ... but only for that request: once the help window is closed, Help on the main
    // window shows the active tab's topic again.
    QPointer<THelpWin1> help = m_help;
    m_help->close();
    // Runs any pending deleteLater, so the guarded pointer would be null had closing deleted the
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(help); // closing only hides it
    QVERIFY(m_help->isHidden());
    // Closing the help window clears the print-window flag.
    QVERIFY(!m_main->state().FRMPRNT_FLG);
    showHelpOnTab(m_main->ui->TabLetters);
    // The flag is gone, so TabLetters gives topic 8 again.
    QCOMPARE(shownHeading(), QString::fromLatin1(Headings[8]));
}

void HelpWinTest::activationChoosesTheTopicAgain()
{
    // The main window must be shown and exposed so activation can really pass between the two
    // windows.
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_main->state().FRMPRNT_FLG = true;
    showHelpOnTab(m_main->ui->TabNotes);
    m_help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_help));
    // Activating the help window chooses the topic again; the flag is still set, so Printing is
    // shown.
    QCOMPARE(shownHeading(), QString::fromLatin1(Headings[6]));

    // A topic picked by the user stays while the window keeps the focus.
    clickEntry(7);
    QCOMPARE(shownHeading(), QString::fromLatin1(Headings[8]));

    // Turning to the main window ends the print window's request; coming back chooses by
    // the active tab again.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QVERIFY(!m_main->state().FRMPRNT_FLG);
    // Activating the main window clears the flag but leaves the shown text as it was.
    QCOMPARE(shownHeading(), QString::fromLatin1(Headings[8]));
    m_help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_help));
    // Back in the help window, the Notes tab gives topic 4.
    QCOMPARE(shownHeading(), QString::fromLatin1(Headings[4]));
    m_main->hide();
}

// ---- topic list -------------------------------------------------------------------------

void HelpWinTest::topicListEntries_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("topic");
    // The row marked afterwards is topic - 1 in every case, so it can differ from the clicked row.
    // Share Information marks Settings (4), and Labels at 8 marks 9.
    QTest::addColumn<int>("marked");
    QTest::newRow("Addresses") << 0 << "Addresses" << 1 << 0;
    QTest::newRow("Schedule") << 1 << "Schedule" << 2 << 1;
    QTest::newRow("EMail") << 2 << "EMail" << 3 << 2;
    QTest::newRow("Notes") << 3 << "Notes" << 4 << 3;
    QTest::newRow("Settings") << 4 << "Settings" << 5 << 4;
    QTest::newRow("Printing") << 5 << "Printing" << 6 << 5;
    QTest::newRow("Share Information") << 6 << "Share Information" << 5 << 4;
    QTest::newRow("Form Letters") << 7 << "Form Letters" << 8 << 7;
    QTest::newRow("Labels") << 8 << "Labels" << 10 << 9;
    QTest::newRow("About Quillet") << 9 << "About Quillet" << 7 << 6;
}

void HelpWinTest::topicListEntries()
{
    QFETCH(int, position);
    QFETCH(QString, entry);
    QFETCH(int, topic);
    QFETCH(int, marked);

    QCOMPARE(list()->count(), 10);
    QCOMPARE(list()->item(position)->text(), entry);
    // A known tab makes the topic picked when clickEntry shows the window definite before the
    // click.
    m_main->ui->TabControl1->setCurrentWidget(m_main->ui->TabSchedule);
    clickEntry(position);
    QCOMPARE(shownHeading(), QString::fromLatin1(Headings[topic]));
    QCOMPARE(list()->currentRow(), marked);
    // Only About, at position 9, opens pages, two per click.
    QCOMPARE(m_opened.size(), position == 9 ? 2 : 0);
}

void HelpWinTest::aboutOpensTheStorePagesOnEveryClick()
{
    clickEntry(9);
    clickEntry(9);
    const QList<QUrl> pages = THelpWin1::storePages();
    QCOMPARE(pages.size(), 2);
    for (const QUrl &page : pages)
        QCOMPARE(page.scheme(), QStringLiteral("https"));
    // Two clicks open both pages twice, so m_opened holds the list twice in order.
    QCOMPARE(m_opened, pages + pages);
}

void HelpWinTest::nextAndPrevious_data()
{
    QTest::addColumn<int>("start"); // list position before the clicks
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QList<int>>("topics"); // shown after each click
    // Next and Previous step by topic number and stop at 10 and 1. From Printing (6), Next reaches
    // topic 9, Maps and Directions, which no list entry shows.
    QTest::newRow("next on the last") << 9 << "NNN" << QList<int>{10, 10, 10};
    QTest::newRow("previous on the first") << 0 << "PP" << QList<int>{1, 1};
    QTest::newRow("from Printing onwards") << 5 << "NNNNN" << QList<int>{7, 8, 9, 10, 10};
    QTest::newRow("back from Labels") << 9 << "PPP" << QList<int>{9, 8, 7};
    QTest::newRow("there and back") << 2 << "NPP" << QList<int>{4, 3, 2};
}

void HelpWinTest::nextAndPrevious()
{
    QFETCH(int, start);
    QFETCH(QString, clicks);
    QFETCH(QList<int>, topics);

    // start is a list position, so it names topic start + 1.
    m_help->SetHelp(start + 1);
    for (int i = 0; i < clicks.size(); ++i) {
        button(clicks.at(i) == QLatin1Char('N') ? "NextBtn" : "PreviousBtn")->click();
        QCOMPARE(shownHeading(), QString::fromLatin1(Headings[topics.at(i)]));
        QCOMPARE(list()->currentRow(), topics.at(i) - 1);
    }
}

// ---- text and panel -----------------------------------------------------------------------

void HelpWinTest::contentsShowsAndHidesTheTopicList()
{
    m_help->show();
    auto *panel = m_help->findChild<QWidget *>(QStringLiteral("Panel1"));
    // The topic list starts hidden; the button's caption tells which action it will take.
    QVERIFY(panel->isHidden());
    QCOMPARE(button("ContentBtn")->text(), QStringLiteral("Contents"));

    button("ContentBtn")->click();
    QVERIFY(panel->isVisible());
    QCOMPARE(button("ContentBtn")->text(), QStringLiteral("Contents Off"));
    // The panel lies inside the text view at a fixed place, over the text.
    QCOMPARE(panel->parentWidget(), memo());
    QCOMPARE(panel->geometry(), QRect(6, 5, 139, 195));

    button("ContentBtn")->click();
    QVERIFY(panel->isHidden());
    QCOMPARE(button("ContentBtn")->text(), QStringLiteral("Contents"));
}

void HelpWinTest::doubleClickEnlargesTheText()
{
    m_help->show();
    const qreal start = m_help->textPointSize();
    QVERIFY(start > 0);
    for (int i = 1; i <= 3; ++i) {
        // A point near the top left of the text area, inside the viewport.
        QTest::mouseDClick(memo()->viewport(), Qt::LeftButton, {}, QPoint(60, 10));
        QCOMPARE(m_help->textPointSize(), start + i);
        // The new size is applied to the shown text at once.
        QCOMPARE(textFormat(memo()->document()->begin()).fontPointSize(), start + i);
    }
    // The size stays for every later topic and showing.
    button("NextBtn")->click();
    m_help->hide();
    m_help->show();
    QCOMPARE(m_help->textPointSize(), start + 3);
    QCOMPARE(textFormat(memo()->document()->lastBlock()).fontPointSize(), start + 3);
}

void HelpWinTest::textTakesTheLastNameFieldsColour()
{
    // Two colours, so the second proves the text follows a change instead of keeping one fixed
    // colour.
    const QColor colours[] = {QColor(0xC0, 0x10, 0x20), QColor(0x10, 0x80, 0x30)};
    for (const QColor &colour : colours) {
        QPalette p = m_main->ui->Edit1->palette();
        p.setColor(QPalette::Text, colour);
        m_main->ui->Edit1->setPalette(p);
        // The colour is read from Edit1 when the window is shown, hence the hide and show.
        m_help->hide();
        m_help->show();
        for (QTextBlock b = memo()->document()->begin(); b.isValid(); b = b.next())
            if (!b.text().isEmpty())
                QCOMPARE(textFormat(b).foreground().color(), colour);
        // Choosing another topic keeps the colour.
        m_help->SetHelp(6);
        QCOMPARE(textFormat(memo()->document()->begin()).foreground().color(), colour);
    }
}

// ---- layout -------------------------------------------------------------------------------

void HelpWinTest::resizeKeepsTheButtonsInPlace_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("contentLeft");
    QTest::addColumn<int>("nextLeft");
    // "Next" (65 wide): half the window width rounded, halves to even, minus 32 (32.5
    // rounded to even), minus 9. "Contents" (111 wide): width - 111 - 30.
    QTest::newRow("400") << 400 << 259 << 159;
    QTest::newRow("401 (200.5 -> 200)") << 401 << 260 << 159;
    QTest::newRow("403 (201.5 -> 202)") << 403 << 262 << 161;
    QTest::newRow("640") << 640 << 499 << 279;
}

void HelpWinTest::resizeKeepsTheButtonsInPlace()
{
    QFETCH(int, width);
    QFETCH(int, contentLeft);
    QFETCH(int, nextLeft);

    m_help->show();
    m_help->resize(width, 400);
    // The width must be taken exactly, or the positions would be checked for another width.
    QCOMPARE(m_help->width(), width);
    QCOMPARE(button("ContentBtn")->x(), contentLeft);
    QCOMPARE(button("NextBtn")->x(), nextLeft);
    // Previous keeps its place and size at every width.
    QCOMPARE(button("PreviousBtn")->geometry(), QRect(12, 10, 80, 22));
    QCOMPARE(button("NextBtn")->y(), 10);
    QCOMPARE(button("ContentBtn")->y(), 10);
}

QTEST_MAIN(HelpWinTest)
#include "tst_helpwin.moc"
