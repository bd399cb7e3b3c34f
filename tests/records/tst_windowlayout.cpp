// What the user sees of the windows' layout: on every page of the main window no two
// visible controls overlap (the month calendar and the day planner among them) and none is
// cut off by the window or its panel, at the first-start size, at the smallest size the
// window allows, and at common screen sizes; the calendar's day names and the print
// window's tabs are shown whole.

#include "emailloct.h"
#include "emailsetup.h"
#include "googleareasview.h"
#include "helpwin.h"
#include "mapoptn.h"
#include "messagewin.h"
#include "pemmo1.h"
#include "photofm.h"
#include "prntprmpt.h"
#include "selcolor.h"
#include "selfont.h"
#include "themes.h"

#include "ui_TPemmo1.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTextCharFormat>
#include <QTreeWidget>
#include <QToolButton>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QtTest>

#include "contrast.h"
#include "dayplanner.h"
#include "imagecontrol.h"
#include "quillettest.h"

namespace {

// A control the user reads or works: not a panel that only holds others.
bool isControl(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().trimmed().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QProgressBar *>(w) || qobject_cast<const QCalendarWidget *>(w) ||
           qobject_cast<const quillet::ImageControl *>(w) ||
           (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w));
}

// The controls inside a control (a list's scroll bars, a calendar's buttons) are its own.
bool insideAControl(const QWidget *w, const QWidget *page)
{
    for (const QWidget *p = w->parentWidget(); p && p != page; p = p->parentWidget())
        if (isControl(p) || qobject_cast<const QTabBar *>(p))
            return true;
    return false;
}

struct Placed {
    const QWidget *w;
    QRect r; // in the page's coordinates
};

QList<Placed> visibleControls(const QWidget *page)
{
    QList<Placed> found;
    for (const QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(page) || !isControl(w) || insideAControl(w, page))
            continue;
        found.append({w, QRect(w->mapTo(page, QPoint(0, 0)), w->size())});
    }
    return found;
}

QString describe(const Placed &p)
{
    const QRect r = p.r;
    return QStringLiteral("%1 (%2,%3 %4x%5)").arg(p.w->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What a user would find wrong on the page as it stands: overlapping controls, controls of
// no size, and controls cut off by a panel or the window edge.
QStringList faultsOf(QWidget *page, QWidget *window)
{
    QStringList faults;
    const QList<Placed> controls = visibleControls(page);
    for (const Placed &c : controls) {
        if (c.r.width() <= 0 || c.r.height() <= 0)
            faults << QStringLiteral("no size: ") + describe(c);
        // Within every panel it lies in, up to the window; a scroll area's content may be
        // larger than its view.
        for (const QWidget *p = c.w->parentWidget(); p; p = p->parentWidget()) {
            if (p->parentWidget() && qobject_cast<const QScrollArea *>(p->parentWidget()->parentWidget()) &&
                p->parentWidget()->objectName() == QLatin1String("qt_scrollarea_viewport"))
                break;
            const QRect inParent(c.w->mapTo(p, QPoint(0, 0)), c.w->size());
            if (!p->rect().contains(inParent)) {
                faults << QStringLiteral("cut off by %1: ").arg(p->objectName()) + describe(c);
                break;
            }
            if (p == window)
                break;
        }
    }
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (controls[i].r.intersects(controls[j].r))
                faults << QStringLiteral("overlap: %1 and %2").arg(describe(controls[i]), describe(controls[j]));
    return faults;
}

// The width of the room a button's style draws its caption in, as the style lays the
// button out: a push button's contents, a tool button less the frame and padding round its
// text, a check box's or radio button's text beside its indicator.
int captionRoom(const QAbstractButton *b)
{
    QStyle *style = b->style();
    if (const auto *push = qobject_cast<const QPushButton *>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(push);
        opt.text = push->text();
        opt.icon = push->icon();
        opt.iconSize = push->iconSize();
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        if (push->menu())
            opt.features |= QStyleOptionButton::HasMenu;
        if (push->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        int room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, push).width();
        if (!opt.icon.isNull())
            room -= opt.iconSize.width() + 4;
        if (push->menu())
            room -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, push);
        return room;
    }
    if (const auto *tool = qobject_cast<const QToolButton *>(b)) {
        QStyleOptionToolButton opt;
        opt.initFrom(tool);
        opt.text = tool->text();
        opt.toolButtonStyle = tool->toolButtonStyle();
        opt.subControls = QStyle::SC_ToolButton;
        return tool->width() - style->sizeFromContents(QStyle::CT_ToolButton, &opt, QSize(0, 0), tool).width();
    }
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool radio = qobject_cast<const QRadioButton *>(b);
    return style->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b)
        .width();
}

// The buttons shown in `root` whose caption is wider than the room their style gives it.
QStringList clippedCaptions(const QWidget *root)
{
    QStringList faults;
    for (const QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->text().trimmed().isEmpty())
            continue;
        const int need = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width();
        const int room = captionRoom(b);
        if (need > room)
            faults << QStringLiteral("%1 \"%2\" needs %3, has %4").arg(b->objectName(), b->text()).arg(need).arg(room);
    }
    return faults;
}

} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_program = std::make_unique<quillettest::RunningProgram>(); }
    void cleanup() { m_program.reset(); }

    void pagesNeverOverlap_data();
    void pagesNeverOverlap();
    void theWindowHasAMinimumAndScrollsBelowIt();
    void calendarShowsWholeDayNames();
    void everyPrintTabIsVisible();
    void captionsFitInEveryTheme_data() { themeRows(); }
    void captionsFitInEveryTheme();
    void calendarWeekendsReadInEveryTheme_data() { themeRows(); }
    void calendarWeekendsReadInEveryTheme();
    void printFieldListsShowWholeNames();
    void shareListsShowWholeTexts();

private:
    static void themeRows();
    static void pickTheme(int position);
    std::unique_ptr<quillettest::RunningProgram> m_program;
};

void WindowLayoutTest::pagesNeverOverlap_data()
{
    QTest::addColumn<QSize>("size"); // empty: the first-start size; (0, 0)... the minimum
    QTest::newRow("first start") << QSize();
    QTest::newRow("minimum") << QSize(1, 1);
    QTest::newRow("1024x720") << QSize(1024, 720);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void WindowLayoutTest::pagesNeverOverlap()
{
    QFETCH(QSize, size);
    if (size.isValid())
        Pemmo1->resize(size); // (1, 1) is held at the minimum
    QVERIFY(QTest::qWaitForWindowExposed(Pemmo1));
    QTabWidget *tabs = Pemmo1->ui->TabControl1;
    QStringList faults;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QWidget *page = tabs->widget(i);
        QList<QWidget *> pages{page};
        // The Options page's own pages, each in turn.
        if (page == Pemmo1->ui->TabOptions)
            if (auto *inner = page->findChild<QTabWidget *>()) {
                pages.clear();
                for (int k = 0; k < inner->count(); ++k) {
                    inner->setCurrentIndex(k);
                    QCoreApplication::processEvents();
                    for (const QString &f : faultsOf(inner->widget(k), Pemmo1))
                        faults << inner->widget(k)->objectName() + QStringLiteral(": ") + f;
                }
            }
        for (QWidget *p : pages)
            for (const QString &f : faultsOf(p, Pemmo1))
                faults << p->objectName() + QStringLiteral(": ") + f;
        // The tool bar above the page, as it stands for this page.
        for (const QString &f : faultsOf(Pemmo1->ui->ToolBar1, Pemmo1))
            faults << page->objectName() + QStringLiteral(" ToolBar1: ") + f;
    }
    // Controls sized from the window keep that size once their page is shown.
    tabs->setCurrentWidget(Pemmo1->ui->TabOptions);
    QCoreApplication::processEvents();
    QVERIFY2(Pemmo1->ui->ListBox1->width() >= std::min(Pemmo1->width() - 95,
                                                       Pemmo1->ui->ListBox1->parentWidget()->width() - 2 -
                                                           Pemmo1->ui->ListBox1->x()),
             qPrintable(QString::number(Pemmo1->ui->ListBox1->width())));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("at %1x%2:\n").arg(Pemmo1->width()).arg(Pemmo1->height()) +
                                          faults.join(QLatin1Char('\n'))));
}

void WindowLayoutTest::theWindowHasAMinimumAndScrollsBelowIt()
{
    const QSize minimum = Pemmo1->minimumSize();
    QVERIFY(minimum.width() >= 600 && minimum.height() >= 400);
    QVERIFY(minimum.width() <= 1024 && minimum.height() <= 720);
    // On a screen smaller than that the pages scroll: their panel is larger than its view.
    auto *scroll = Pemmo1->findChild<QScrollArea *>(QStringLiteral("PageScroll"));
    QVERIFY(scroll);
    QCOMPARE(scroll->widget(), static_cast<QWidget *>(Pemmo1->ui->TabControl1));
    Pemmo1->setMinimumSize(0, 0); // as a window manager does on a small screen
    Pemmo1->resize(minimum.width() - 200, minimum.height() - 150);
    QCoreApplication::processEvents();
    QVERIFY(Pemmo1->ui->TabControl1->width() >= minimum.width() - 50);
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
}

void WindowLayoutTest::calendarShowsWholeDayNames()
{
    Pemmo1->ui->TabControl1->setCurrentWidget(Pemmo1->ui->TabSchedule);
    QCoreApplication::processEvents();
    QCalendarWidget *calendar = Pemmo1->ui->Calendar1;
    auto *view = calendar->findChild<QTableView *>();
    QVERIFY(view);
    const QFontMetrics fm(view->font());
    int widest = 0;
    for (int day = 1; day <= 7; ++day)
        widest = std::max(widest, fm.horizontalAdvance(calendar->locale().dayName(day, QLocale::ShortFormat)));
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (!view->isColumnHidden(c) && view->columnWidth(c) > 0)
            QVERIFY2(view->columnWidth(c) >= widest, qPrintable(QString::number(c)));
    // It lies beside the planner and covers neither its hour labels nor its items.
    quillet::DayPlanner *planner = Pemmo1->ui->Planner1;
    const QRect calendarRect(calendar->mapTo(Pemmo1, QPoint(0, 0)), calendar->size());
    const QRect plannerRect(planner->mapTo(Pemmo1, QPoint(0, 0)), planner->size());
    QVERIFY2(!calendarRect.intersects(plannerRect), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(calendarRect.x()).arg(calendarRect.y())
                                                                  .arg(calendarRect.width()).arg(calendarRect.height())));
}

void WindowLayoutTest::everyPrintTabIsVisible()
{
    programblock::windows().PrntPrmpt1->show();
    QVERIFY(QTest::qWaitForWindowExposed(programblock::windows().PrntPrmpt1));
    auto *tabs = programblock::windows().PrntPrmpt1->findChild<QTabWidget *>(QStringLiteral("TabControl1"));
    QTabBar *bar = tabs->tabBar();
    QCOMPARE(bar->count(), 5);
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        QVERIFY2(bar->rect().contains(r) && r.width() >= bar->fontMetrics().horizontalAdvance(bar->tabText(i)),
                 qPrintable(bar->tabText(i)));
    }
    for (const QString &arrow : {QStringLiteral("ScrollLeftButton"), QStringLiteral("ScrollRightButton")})
        if (auto *b = bar->findChild<QWidget *>(arrow))
            QVERIFY(!b->isVisible());
    programblock::windows().PrntPrmpt1->hide();
}

void WindowLayoutTest::themeRows()
{
    QTest::addColumn<int>("position"); // in the style list; -1: none picked
    QTest::newRow("default") << -1;
    for (int i = 0; i < themes::Count; ++i)
        QTest::newRow(qPrintable(themes::load(i)->name)) << i;
}

// Picks the theme at `position` in the style list as the user does (-1: none).
void WindowLayoutTest::pickTheme(int position)
{
    if (position < 0)
        return;
    QListWidget *styles = Pemmo1->ui->ListBox1;
    styles->setCurrentRow(position);
    Pemmo1->ListBox1ItemClick(styles->item(position));
}

// Every caption of the main window's tool bar and pages, and of the small windows, is
// shown whole in every theme and at every size of the main window.
void WindowLayoutTest::captionsFitInEveryTheme()
{
    QFETCH(int, position);
    QVERIFY(QTest::qWaitForWindowExposed(Pemmo1));
    const QSize firstStart = Pemmo1->size();
    pickTheme(position);
    QStringList faults;
    QTabWidget *tabs = Pemmo1->ui->TabControl1;
    for (const QSize &size : {firstStart, QSize(1, 1), QSize(1024, 720), QSize(1920, 1080)}) {
        Pemmo1->resize(size);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QList<QWidget *> pages{tabs->widget(i)};
            if (auto *inner = tabs->widget(i)->findChild<QTabWidget *>())
                for (int k = 0; k < inner->count(); ++k) {
                    inner->setCurrentIndex(k);
                    QCoreApplication::processEvents();
                    for (const QString &f : clippedCaptions(inner->widget(k)))
                        faults << QStringLiteral("%1x%2 %3: ").arg(Pemmo1->width()).arg(Pemmo1->height())
                                          .arg(inner->widget(k)->objectName()) + f;
                }
            for (QWidget *w : {tabs->widget(i), static_cast<QWidget *>(Pemmo1->ui->ToolBar1)})
                for (const QString &f : clippedCaptions(w))
                    faults << QStringLiteral("%1x%2 %3 %4: ").arg(Pemmo1->width()).arg(Pemmo1->height())
                                      .arg(tabs->widget(i)->objectName(), w->objectName()) + f;
        }
    }
    Pemmo1->state().MESSAGEWIN_MSG = QStringLiteral("Do You want to Delete the Current Record ?");
    TMessageWin1 question(Pemmo1->state(), Pemmo1, Pemmo1);
    const programblock::Windows &program = programblock::windows();
    auto *printTabs = program.PrntPrmpt1->findChild<QTabWidget *>(QStringLiteral("TabControl1"));
    const QList<QWidget *> windows{program.PrntPrmpt1, program.EMailSet1, program.EMailLoct1, program.HelpWin1, program.SelColor1,
                                   program.SelFont1,   program.PhotoFm1,  program.MapOptn1,   &question};
    for (QWidget *w : windows) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (int k = 0; k < (w == program.PrntPrmpt1 ? printTabs->count() : 1); ++k) {
            if (w == program.PrntPrmpt1)
                printTabs->setCurrentIndex(k);
            QCoreApplication::processEvents();
            for (const QString &f : clippedCaptions(w))
                faults << w->objectName() + QStringLiteral(": ") + f;
        }
        w->hide();
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The calendar's weekend days are red, in a red that reads on the calendar's ground.
void WindowLayoutTest::calendarWeekendsReadInEveryTheme()
{
    QFETCH(int, position);
    pickTheme(position);
    QCalendarWidget *calendar = Pemmo1->ui->Calendar1;
    const QColor fill = calendar->palette().color(QPalette::Base);
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        const QColor text = calendar->weekdayTextFormat(day).foreground().color();
        QVERIFY2(quillet::contrastRatio(text, fill) >= quillet::ReadableContrast,
                 qPrintable(text.name() + QStringLiteral(" on ") + fill.name()));
        QVERIFY(text.red() > text.green() && text.red() > text.blue()); // still red
    }
}

// The print window's lists of fields show every field name whole, without scrolling sideways.
void WindowLayoutTest::printFieldListsShowWholeNames()
{
    programblock::windows().PrntPrmpt1->show();
    QVERIFY(QTest::qWaitForWindowExposed(programblock::windows().PrntPrmpt1));
    auto *tabs = programblock::windows().PrntPrmpt1->findChild<QTabWidget *>(QStringLiteral("TabControl1"));
    for (int page = 0; page < 3; ++page) {
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (const char *name : {"ListBox1", "ListBox3", "ListBox5"}) {
            auto *list = programblock::windows().PrntPrmpt1->findChild<QListWidget *>(QLatin1String(name));
            if (!list->isVisible())
                continue;
            QVERIFY2(list->count() > 0, name);
            QVERIFY2(list->sizeHintForColumn(0) <= list->viewport()->width(), name); // the widest entry
            for (int i = 0; i < list->count(); ++i)
                QVERIFY2(list->fontMetrics().horizontalAdvance(list->item(i)->text()) < list->viewport()->width(),
                         qPrintable(list->item(i)->text()));
        }
    }
    programblock::windows().PrntPrmpt1->hide();
}

// The share page's contact list spans its page, and the Google appointment list's headings
// are shown whole.
void WindowLayoutTest::shareListsShowWholeTexts()
{
    QVERIFY(QTest::qWaitForWindowExposed(Pemmo1));
    for (const QSize &size : {QSize(1, 1), QSize(1024, 720), QSize(1920, 1080)}) {
        Pemmo1->resize(size);
        Pemmo1->ui->TabControl1->setCurrentWidget(Pemmo1->ui->TabOptions);
        Pemmo1->ui->TabControl2->setCurrentWidget(Pemmo1->ui->TabItem3);
        QCoreApplication::processEvents();
        QTreeWidget *contacts = Pemmo1->ui->SharePageView->ui->TreeView1;
        QVERIFY2(contacts->width() >= contacts->parentWidget()->width() - 4,
                 qPrintable(QStringLiteral("%1 of %2").arg(contacts->width()).arg(contacts->parentWidget()->width())));
        QTreeWidget *appointments = Pemmo1->googleAreasView().ui->CloudListView1;
        const QFontMetrics heading = appointments->header()->fontMetrics();
        for (int c = 0; c < appointments->columnCount(); ++c)
            QVERIFY2(appointments->columnWidth(c) >= heading.horizontalAdvance(appointments->headerItem()->text(c)) + 8,
                     qPrintable(appointments->headerItem()->text(c)));
    }
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_windowlayout.moc"
