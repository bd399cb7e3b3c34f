// The day planner driven as a user drives it: mouse, keys and its dialogs.

#include "datetimetext.h"
#include "contrast.h"
#include "dayplanner.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using quillet::DayPlanner;
using quillet::PlannerItem;

// Lets QSignalSpy keep PlannerItem pointers from signal arguments and value<PlannerItem *>() read
// them back.
Q_DECLARE_METATYPE(quillet::PlannerItem *)

namespace {

// Every time in these tests is built on this day.
const QDate Day(2016, 12, 10);

QDateTime at(int h, int m, QDate d = Day)
{
    return QDateTime(d, QTime(h, m));
}

// Fills the next item dialog and presses OK, or Cancel when title is null. Records what
// the dialog showed.
struct DialogAnswer {
    // Holds what the dialog showed before it was changed. shown is never cleared, so a reused
    // DialogAnswer stays true after its first dialog.
    bool shown = false;
    QDateTime start, end;
    QString title, text;
};

void answerNextDialog(DialogAnswer *seen, const QString &title, const QString &text = {},
                      const QDateTime &newStart = {}, const QDateTime &newEnd = {})
{
    // The answer waits on a zero timer, so it runs on the first event-loop turn, which the
    // dialog's own loop provides once it is open. If no dialog named PlannerItemDialog is modal at
    // that moment, nothing is done and seen.shown stays unchanged.
    QTimer::singleShot(0, [=] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QLatin1String("PlannerItemDialog"))
            return;
        auto *titleEdit = d->findChild<QLineEdit *>(QStringLiteral("TitleEdit"));
        auto *textEdit = d->findChild<QPlainTextEdit *>(QStringLiteral("TextEdit"));
        auto *startEdit = d->findChild<QDateTimeEdit *>(QStringLiteral("StartEdit"));
        auto *endEdit = d->findChild<QDateTimeEdit *>(QStringLiteral("EndEdit"));
        seen->shown = true;
        seen->start = startEdit->dateTime();
        seen->end = endEdit->dateTime();
        seen->title = titleEdit->text();
        seen->text = textEdit->toPlainText();
        auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("ButtonBox"));
        // A null title means Cancel; an empty but non-null title would be entered and confirmed.
        if (title.isNull()) {
            box->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        titleEdit->setText(title);
        textEdit->setPlainText(text);
        if (newStart.isValid()) {
            // Moving the start keeps the length: 09:00–09:30 moved to 14:00 gives 14:00–14:30.
            const qint64 length = startEdit->dateTime().secsTo(endEdit->dateTime());
            startEdit->setDateTime(newStart);
            endEdit->setDateTime(newStart.addSecs(length));
        }
        // Set after the move, so an explicit end overrides the kept length.
        if (newEnd.isValid())
            endEdit->setDateTime(newEnd);
        box->button(QDialogButtonBox::Ok)->click();
    });
}

} // namespace

class DayPlannerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qRegisterMetaType<PlannerItem *>();
        // Fixes the locale for the planner's date and time text, so results do not depend on the
        // machine; hourLabelsFit changes it and sets it back.
        quillet::DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void init()
    {
        // A fresh planner for every test, shown and exposed, because the geometry and mouse tests
        // need a laid-out viewport.
        m_planner = std::make_unique<DayPlanner>();
        m_planner->resize(400, 600);
        m_planner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_planner.get()));
        // The view begins at 08:00 on Day, so the rows the tests use are visible.
        m_planner->setViewStart(at(8, 0));
    }
    void cleanup() { m_planner.reset(); }

    void itemsAreLaidOutOnTheirRows();
    void overlappingItemsShareTheWidth();
    void dragOnEmptyRowsInsertsThroughTheDialog_data();
    void dragOnEmptyRowsInsertsThroughTheDialog();
    void doubleClickOnAnEmptyRowInsertsOneRow();
    void handlerMayRebuildDuringInsert();
    void dragMovesAnItem();
    void dragOnTheBottomEdgeResizes();
    void editDialogChangesTheItem();
    void endStaysOnTheStartDay();
    void itemTextIsReadableOnItsFill_data();
    void itemTextIsReadableOnItsFill();
    void hourLabelsFit();
    void deleteHandleAsksTheOwner_data();
    void deleteHandleAsksTheOwner();
    void deleteKeyDeletesTheActiveItem();
    void keyboardInsert_data();
    void keyboardInsert();
    void viewStartShowsTheDayAndTime();

private:
    PlannerItem *add(const QString &title, const QDateTime &s, const QDateTime &e, int tag = 0)
    {
        PlannerItem *it = m_planner->addItem();
        it->Title = title;
        it->StartTime = s;
        it->EndTime = e;
        it->Tag = tag;
        // Refresh after all fields are set, so the planner lays out the new values.
        m_planner->refresh();
        return it;
    }
    QWidget *vp() const { return m_planner->viewport(); }
    // The tests treat each row as a quarter hour from midnight: row 32 is 08:00, row 36 is 09:00
    // and row 95 is 23:45.
    QPoint rowPoint(int row) const { return m_planner->rowRect(row).center(); }

    std::unique_ptr<DayPlanner> m_planner;
};

void DayPlannerTest::itemsAreLaidOutOnTheirRows()
{
    PlannerItem *a = add(QStringLiteral("a"), at(9, 0), at(9, 30));
    PlannerItem *other = add(QStringLiteral("other day"), at(9, 0, Day.addDays(1)), at(10, 0, Day.addDays(1)));
    PlannerItem *noEnd = add(QStringLiteral("no end"), at(11, 0), QDateTime());
    PlannerItem *noStart = add(QStringLiteral("no start"), QDateTime(), at(12, 0));

    const QRect r = m_planner->itemRect(a);
    // 09:00–09:30 covers rows 36 and 37; its rectangle ends inside row 37 with a gap before row
    // 38.
    QCOMPARE(r.top(), m_planner->rowRect(36).top());
    QVERIFY(r.bottom() < m_planner->rowRect(38).top()); // ends with row 37, a gap below
    QVERIFY(r.bottom() >= m_planner->rowRect(37).bottom() - 1);
    // Items on another day, and items without a start, get a null rectangle.
    QVERIFY(m_planner->itemRect(other).isNull());
    // An item without an end is drawn one row high, less the one-pixel gap.
    QCOMPARE(m_planner->itemRect(noEnd).height() + 1, DayPlanner::DisplayUnitSize); // one row
    QVERIFY(m_planner->itemRect(noStart).isNull());
    // The delete handle sits in the item's top right corner.
    const QRect handle = m_planner->deleteHandleRect(a);
    QCOMPARE(handle.size(), QSize(DayPlanner::DeleteAreaSize, DayPlanner::DeleteAreaSize));
    QCOMPARE(handle.topRight(), r.topRight());

    m_planner->setDisplayDate(Day.addDays(1));
    QVERIFY(m_planner->itemRect(a).isNull());
    QVERIFY(!m_planner->itemRect(other).isNull());
}

void DayPlannerTest::overlappingItemsShareTheWidth()
{
    PlannerItem *a = add(QStringLiteral("a"), at(9, 0), at(10, 0));
    PlannerItem *b = add(QStringLiteral("b"), at(9, 30), at(10, 30));
    PlannerItem *c = add(QStringLiteral("c"), at(11, 0), at(12, 0));
    const QRect ra = m_planner->itemRect(a), rb = m_planner->itemRect(b), rc = m_planner->itemRect(c);
    // a and b overlap from 09:30 to 10:00, so they sit side by side at equal widths; c overlaps
    // nothing.
    QVERIFY(!ra.intersects(rb));
    QCOMPARE(ra.width(), rb.width());
    QVERIFY(rc.width() > ra.width() * 3 / 2); // alone again
}

void DayPlannerTest::dragOnEmptyRowsInsertsThroughTheDialog_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void DayPlannerTest::dragOnEmptyRowsInsertsThroughTheDialog()
{
    QFETCH(bool, confirm);
    QSignalSpy inserted(m_planner.get(), &DayPlanner::afterInsertItem);
    QSignalSpy selected(m_planner.get(), &DayPlanner::afterSelectItem);
    DialogAnswer seen;
    answerNextDialog(&seen, confirm ? QStringLiteral("Dentist") : QString(), QStringLiteral("Bring the card"));

    // Press on row 36 and release on row 37: the insert spans 09:00 to the end of row 37, 09:30.
    QTest::mousePress(vp(), Qt::LeftButton, {}, rowPoint(36));
    QTest::mouseMove(vp(), rowPoint(37));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, rowPoint(37));

    QVERIFY(seen.shown);
    QCOMPARE(seen.start, at(9, 0));
    QCOMPARE(seen.end, at(9, 30));
    if (!confirm) {
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(m_planner->itemCount(), 0);
        return;
    }
    QCOMPARE(inserted.count(), 1);
    // The arguments are start, end, an int, then the new item at index 3.
    QCOMPARE(inserted[0][0].toDateTime(), at(9, 0));
    QCOMPARE(inserted[0][1].toDateTime(), at(9, 30));
    auto *item = inserted[0][3].value<PlannerItem *>();
    QCOMPARE(m_planner->itemCount(), 1);
    QCOMPARE(m_planner->item(0), item);
    QCOMPARE(item->Title, QStringLiteral("Dentist"));
    QCOMPARE(item->Text, QStringLiteral("Bring the card"));
    QCOMPARE(item->StartTime, at(9, 0));
    QCOMPARE(item->EndTime, at(9, 30));
    // Selected after the insert event.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected[0][0].value<PlannerItem *>(), item);
    QCOMPARE(m_planner->activeItem(), item);
}

void DayPlannerTest::doubleClickOnAnEmptyRowInsertsOneRow()
{
    QSignalSpy inserted(m_planner.get(), &DayPlanner::afterInsertItem);
    DialogAnswer seen;
    // A single click only selects the row.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, rowPoint(40));
    QCOMPARE(inserted.count(), 0);
    // Scrolled so that row 95 is on screen before the double click.
    m_planner->setViewRow(90);
    answerNextDialog(&seen, QStringLiteral("Late"));
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, rowPoint(95));
    QVERIFY(seen.shown);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][0].toDateTime(), at(23, 45));
    // Row 95 starts at 23:45, and its end is the next day's 00:00.
    QCOMPARE(inserted[0][1].toDateTime(), at(0, 0, Day.addDays(1))); // the end of the day
}

void DayPlannerTest::handlerMayRebuildDuringInsert()
{
    QList<PlannerItem *> selectedItems;
    connect(m_planner.get(), &DayPlanner::afterSelectItem, this,
            [&](PlannerItem *it) { selectedItems << it; });
    connect(m_planner.get(), &DayPlanner::afterInsertItem, this,
            [&](const QDateTime &s, const QDateTime &e, int, PlannerItem *it) {
                // The inserted item is tagged 7 before the rebuild; the selection afterwards goes
                // to the rebuilt item that carries tag 7.
                it->Tag = 7;
                const QString title = it->Title;
                m_planner->clearItems(); // the item must stay readable until we return
                add(QStringLiteral("other"), s, e, 3);
                add(title + QStringLiteral(" again"), s, e, 7);
                QCOMPARE(it->Title, title);
            });
    m_planner->insertItem(at(9, 0), at(10, 0), QStringLiteral("new"), {});
    // Only the handler's two items remain, and no extra item comes from the planner's own insert.
    QCOMPARE(m_planner->itemCount(), 2);
    QCOMPARE(selectedItems.size(), 1);
    QCOMPARE(selectedItems[0], m_planner->item(1)); // the rebuilt item with the tag
    QCOMPARE(m_planner->activeItem()->Title, QStringLiteral("new again"));
}

void DayPlannerTest::dragMovesAnItem()
{
    PlannerItem *it = add(QStringLiteral("a"), at(9, 0), at(9, 30));
    QSignalSpy changed(m_planner.get(), &DayPlanner::itemChanged);
    QSignalSpy sized(m_planner.get(), &DayPlanner::afterSizeItem);
    const QPoint from = m_planner->itemRect(it).center();
    QTest::mousePress(vp(), Qt::LeftButton, {}, from);
    // Four rows are one hour, so 09:00–09:30 becomes 10:00–10:30 with its length kept.
    QTest::mouseMove(vp(), from + QPoint(0, 4 * DayPlanner::DisplayUnitSize));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, from + QPoint(0, 4 * DayPlanner::DisplayUnitSize));
    QCOMPARE(changed.count(), 1);
    // A move reports itemChanged only, never afterSizeItem.
    QCOMPARE(sized.count(), 0);
    QCOMPARE(it->StartTime, at(10, 0));
    QCOMPARE(it->EndTime, at(10, 30));

    // A click without moving changes nothing.
    const QPoint now = m_planner->itemRect(it).center();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, now);
    QCOMPARE(changed.count(), 1);
}

void DayPlannerTest::dragOnTheBottomEdgeResizes()
{
    PlannerItem *it = add(QStringLiteral("a"), at(9, 0), at(9, 30));
    QStringList order;
    connect(m_planner.get(), &DayPlanner::afterSizeItem, this,
            [&](PlannerItem *i, const QDateTime &s, const QDateTime &e, int) {
                order << QStringLiteral("size");
                QCOMPARE(s, at(9, 0));
                QCOMPARE(e, at(10, 0));
                QCOMPARE(i->EndTime, e);
            });
    connect(m_planner.get(), &DayPlanner::itemChanged, this,
            [&](PlannerItem *) { order << QStringLiteral("changed"); });
    const QRect r = m_planner->itemRect(it);
    // One pixel above the bottom edge, the resize grip rather than the move area.
    const QPoint grip(r.center().x(), r.bottom() - 1);
    QTest::mousePress(vp(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(vp(), rowPoint(39));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, rowPoint(39));
    // afterSizeItem comes before itemChanged, and the item already holds the new end when it does.
    QCOMPARE(order, (QStringList{QStringLiteral("size"), QStringLiteral("changed")}));
    QCOMPARE(it->EndTime, at(10, 0));
}

// Only the end's time is stored, and one earlier than the start means the next day: the
// dialog takes an end past midnight up to just under a day after the start; a resize on the
// start's day stops at midnight.
void DayPlannerTest::endStaysOnTheStartDay()
{
    PlannerItem *it = add(QStringLiteral("late"), at(23, 0), at(23, 30));
    DialogAnswer seen;
    // 01:00 on the next day is earlier than the 23:00 start, so it is taken as the next day.
    answerNextDialog(&seen, QStringLiteral("late"), {}, {}, at(1, 0, Day.addDays(1)));
    m_planner->editWithDialog(it);
    QVERIFY(seen.shown);
    QCOMPARE(it->StartTime, at(23, 0));
    QCOMPARE(it->EndTime, at(1, 0, Day.addDays(1)));
    answerNextDialog(&seen, QStringLiteral("late"), {}, {}, at(23, 30, Day.addDays(1)));
    m_planner->editWithDialog(it);
    // 23:30 on the next day would be more than a day after the start, so the end stops at 22:59,
    // one minute under a day.
    QCOMPARE(it->EndTime, at(22, 59, Day.addDays(1)));

    it->EndTime = at(23, 30);
    m_planner->refresh();
    // View at 23:00 so the item is near the top; the drag then goes far below the viewport.
    m_planner->setViewStart(at(23, 0));
    const QRect r = m_planner->itemRect(it);
    QTest::mousePress(vp(), Qt::LeftButton, {}, QPoint(r.center().x(), r.bottom() - 1));
    const QPoint below(r.center().x(), vp()->height() + 200);
    QTest::mouseMove(vp(), below);
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, below);
    // The resize stops at midnight, the end of the start's day.
    QCOMPARE(it->EndTime, at(0, 0, Day.addDays(1)));
}

void DayPlannerTest::itemTextIsReadableOnItsFill_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<quint32>("titleFill");
    QTest::addColumn<quint32>("titleText");
    QTest::addColumn<quint32>("fill");
    // 0 in any colour column means no colour was chosen.
    QTest::addColumn<quint32>("text");
    QPalette light, dark;
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::Highlight, QColor(0x30, 0x60, 0xA0));
    light.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    dark.setColor(QPalette::Highlight, QColor(0x50, 0x90, 0xE0));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    QTest::newRow("none chosen, light theme") << light << 0u << 0u << 0u << 0u;
    QTest::newRow("none chosen, dark theme") << dark << 0u << 0u << 0u << 0u;
    QTest::newRow("all black") << light << 0xFF000000u << 0xFF000000u << 0xFF000000u << 0xFF000000u;
    QTest::newRow("blue on black") << dark << 0xFF000000u << 0xFF0000FFu << 0xFF000000u << 0xFF0000FFu;
    QTest::newRow("white on yellow") << light << 0xFFFFFF00u << 0xFFFFFFFFu << 0xFFFFFF00u << 0xFFFFFFFFu;
    QTest::newRow("chosen fill, theme text") << dark << 0xFFFFFFFFu << 0u << 0xFFF0F0F0u << 0u;
}

// Whatever colours were chosen, or none, the title and the text read on their fills; an
// item without chosen colours takes the theme's.
void DayPlannerTest::itemTextIsReadableOnItsFill()
{
    QFETCH(QPalette, palette);
    QFETCH(quint32, titleFill);
    QFETCH(quint32, titleText);
    QFETCH(quint32, fill);
    QFETCH(quint32, text);
    PlannerItem item;
    item.TitleColor = titleFill;
    item.TitleFontColor = titleText;
    item.Color = fill;
    item.FontColor = text;
    const DayPlanner::ItemColours c = DayPlanner::itemColours(item, palette);
    // Both pairs must reach a contrast ratio of at least 4.5, whichever colours were chosen.
    QVERIFY2(quillet::contrastRatio(c.titleText, c.titleFill) >= 4.5, qPrintable(c.titleText.name()));
    QVERIFY2(quillet::contrastRatio(c.text, c.fill) >= 4.5, qPrintable(c.text.name()));
    if (titleFill == 0)
        QCOMPARE(c.titleFill, palette.color(QPalette::Highlight));
    else
        QCOMPARE(c.titleFill.rgba(), titleFill);
    // A chosen fill is kept as it is; only text colour gives way to stay readable.
    if (fill != 0)
        QCOMPARE(c.fill.rgba(), fill);
    if (text == 0xFF0000FFu) // a readable chosen colour stays, an unreadable one gives way
        QCOMPARE(c.text, QColor(Qt::white));
}

// Every hour label fits left of the time line, in a 12-hour format as well.
void DayPlannerTest::hourLabelsFit()
{
    // US English uses a 12-hour format with a day-period mark, German a 24-hour one; both are
    // checked at a 16-point font.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        quillet::DateTimeText::setLocale(locale);
        QFont big = m_planner->font();
        big.setPointSize(16);
        m_planner->setFont(big);
        const QFontMetrics fm(big);
        for (int h = 0; h < 24; ++h)
            QVERIFY(fm.horizontalAdvance(locale.toString(QTime(h, 0), QLocale::ShortFormat)) + 6 <
                    m_planner->rowRect(0).left());
    }
    // The enlarged font needs no undoing, because init builds a new planner.
    quillet::DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void DayPlannerTest::editDialogChangesTheItem()
{
    PlannerItem *it = add(QStringLiteral("a"), at(9, 0), at(9, 30));
    it->Text = QStringLiteral("old");
    QSignalSpy changed(m_planner.get(), &DayPlanner::itemChanged);
    DialogAnswer seen;
    answerNextDialog(&seen, QStringLiteral("b"), QStringLiteral("new"), at(14, 0, Day.addDays(2)));
    // A double click on an item opens its edit dialog, filled with its current values.
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, m_planner->itemRect(it).center());
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("a"));
    QCOMPARE(seen.text, QStringLiteral("old"));
    QCOMPARE(seen.start, at(9, 0));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(it->Title, QStringLiteral("b"));
    QCOMPARE(it->Text, QStringLiteral("new"));
    QCOMPARE(it->StartTime, at(14, 0, Day.addDays(2)));
    QCOMPARE(it->EndTime, at(14, 30, Day.addDays(2)));
    QVERIFY(m_planner->itemRect(it).isNull()); // now on another day

    // Cancel leaves it alone.
    m_planner->setDisplayDate(Day.addDays(2));
    answerNextDialog(&seen, QString());
    m_planner->editWithDialog(it);
    QCOMPARE(changed.count(), 1);
}

void DayPlannerTest::deleteHandleAsksTheOwner_data()
{
    QTest::addColumn<bool>("deletable");
    QTest::addColumn<bool>("ownerKeeps");
    QTest::addColumn<bool>("removed");
    // Both rows make the item deletable; they differ only in whether the owner refuses.
    QTest::newRow("owner agrees") << true << false << true;
    QTest::newRow("owner refuses") << true << true << false;
}

void DayPlannerTest::deleteHandleAsksTheOwner()
{
    QFETCH(bool, deletable);
    QFETCH(bool, ownerKeeps);
    QFETCH(bool, removed);
    PlannerItem *it = add(QStringLiteral("a"), at(9, 0), at(10, 0));
    it->Deletable = deletable;
    int asked = 0;
    connect(m_planner.get(), &DayPlanner::beforeDeleteItem, this, [&](PlannerItem *i, bool *can) {
        ++asked;
        QCOMPARE(i, it);
        // A deletable item arrives with deletion allowed; only the handler may refuse it.
        QVERIFY(*can);
        if (ownerKeeps)
            *can = false;
    });
    QTest::mouseClick(vp(), Qt::LeftButton, {}, m_planner->deleteHandleRect(it).center());
    QCOMPARE(asked, 1);
    QCOMPARE(m_planner->itemCount(), removed ? 0 : 1);
}

void DayPlannerTest::deleteKeyDeletesTheActiveItem()
{
    PlannerItem *it = add(QStringLiteral("a"), at(9, 0), at(10, 0));
    QSignalSpy asked(m_planner.get(), &DayPlanner::beforeDeleteItem);
    // With no active item, Delete asks nothing.
    QTest::keyClick(m_planner.get(), Qt::Key_Delete); // nothing active
    QCOMPARE(asked.count(), 0);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, m_planner->itemRect(it).center());
    QCOMPARE(m_planner->activeItem(), it);
    QTest::keyClick(m_planner.get(), Qt::Key_Delete);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(m_planner->itemCount(), 0);
    // Deleting the active item also clears the active item.
    QCOMPARE(m_planner->activeItem(), nullptr);
}

void DayPlannerTest::keyboardInsert_data()
{
    QTest::addColumn<bool>("withDialog");
    QTest::newRow("selection") << false;
    QTest::newRow("selection dialog") << true;
}

void DayPlannerTest::keyboardInsert()
{
    QFETCH(bool, withDialog);
    // Selection inserts the selected rows at once with an empty title; SelectionDialog asks for
    // the title through the dialog first.
    m_planner->setKeyboardInsertMode(withDialog ? DayPlanner::KeyboardInsertMode::SelectionDialog
                                                : DayPlanner::KeyboardInsertMode::Selection);
    QSignalSpy inserted(m_planner.get(), &DayPlanner::afterInsertItem);
    DialogAnswer seen;
    if (withDialog)
        answerNextDialog(&seen, QStringLiteral("typed"));
    m_planner->setFocus();
    QTest::keyClick(m_planner.get(), Qt::Key_Down);              // row 32, 08:00
    QTest::keyClick(m_planner.get(), Qt::Key_Down, Qt::ShiftModifier); // to 08:30
    QTest::keyClick(m_planner.get(), Qt::Key_Return);
    QCOMPARE(seen.shown, withDialog);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][0].toDateTime(), at(8, 0));
    QCOMPARE(inserted[0][1].toDateTime(), at(8, 30));
    QCOMPARE(m_planner->item(0)->Title, withDialog ? QStringLiteral("typed") : QString());
}

void DayPlannerTest::viewStartShowsTheDayAndTime()
{
    m_planner->setViewStart(at(14, 15, Day.addDays(5)));
    QCOMPARE(m_planner->displayDate(), Day.addDays(5));
    // 14:15 is row 57, since 14 × 4 + 1 = 57.
    QCOMPARE(m_planner->viewRow(), 57);
    m_planner->setViewRow(40);
    QCOMPARE(m_planner->viewRow(), 40);
    // Rows are counted from midnight of the displayed date, so row 40 is 10:00 on that day.
    QCOMPARE(m_planner->timeOfRow(40), at(10, 0, Day.addDays(5)));
}

QTEST_MAIN(DayPlannerTest)
#include "tst_dayplanner.moc"
