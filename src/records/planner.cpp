// The schedule page: the day planner shows the appointments of Schedules.cds, and what
// the user does in it (insert, move, resize, edit, delete, colour) is written back to the
// table. An item's Tag is its record's ID; items with tag 0 (the layout's sample item)
// belong to no record.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "texts.h"
#include "datetimetext.h"
#include "dayplanner.h"
#include "errordisplay.h"
#include "googlepage.h"
#include "questions.h"
#include "samplecolors.h"

#include <QAction>
#include <QHash>
#include <QCalendarWidget>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <algorithm>

using quillet::ClientDataSet;
using quillet::DateTimeText;
using quillet::DayPlanner;
using quillet::PlannerItem;

namespace {

// Columns of the appointments layout.
enum Column {
    cID = 0,
    cDate = 1,
    cDispDate = 2,
    cBTime = 3,
    cETime = 4,
    cEventDescription = 5,
    cEvent = 6,
    cTitleBkClr = 7,
    cTitleFntClr = 8,
    cSchdBkClr = 9,
    cSchdFntClr = 10,
    cLastUpdated = 11,
};
constexpr int TitleSize = 20; // EventDescription is text 20

// A moment as the date text and the time text the appointment columns hold: the
// date-time text split at its first blank (a moment at midnight has no time text).
struct DateAndTime {
    QString date;
    QString time;
};

DateAndTime splitDateTime(const QDateTime &moment)
{
    const QString text = DateTimeText::dateTimeText(moment);
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {text.trimmed(), QString()};
    return {text.left(blank).trimmed(), text.mid(blank + 1).trimmed()};
}

// The moment of a stored date text and time text; throws when they do not convert.
QDateTime joinDateTime(const QString &date, const QString &time)
{
    const QString text = date + QLatin1Char(' ') + time.trimmed();
    const QDateTime moment = DateTimeText::parseDateTime(text);
    if (!moment.isValid())
        throw std::runtime_error("not a date and time: " + text.toStdString());
    return moment;
}

// joinDateTime for many records: each distinct date text and time text is parsed once.
// A date text with a blank in it (which a date text never has) takes joinDateTime itself,
// so the result is always joinDateTime's.
class MomentReader {
public:
    QDateTime join(const QString &date, const QString &time)
    {
        if (date.isEmpty() || std::any_of(date.begin(), date.end(), [](QChar c) { return c.isSpace(); }))
            return joinDateTime(date, time);
        const QDate day = cached(m_dates, date, &DateTimeText::parseDate);
        const QTime clock = cached(m_times, time, &DateTimeText::parseTime);
        if (!day.isValid() || !clock.isValid())
            return joinDateTime(date, time); // throws
        return QDateTime(day, clock);
    }

private:
    template <typename T>
    static T cached(QHash<QString, T> &cache, const QString &text, T (*parse)(const QString &))
    {
        auto it = cache.constFind(text);
        if (it == cache.constEnd())
            it = cache.insert(text, parse(text));
        return *it;
    }
    QHash<QString, QDate> m_dates;
    QHash<QString, QTime> m_times;
};

QVariant colourValue(quint32 colour)
{
    return QVariant::fromValue(static_cast<qint64>(colour));
}

// A colour column: 0 or Null is no colour.
bool readColour(const ClientDataSet *t, int row, int column, quint32 &colour)
{
    const QVariant v = t->valueAt(row, column);
    if (!v.isValid())
        return false;
    const auto value = static_cast<quint32>(v.toLongLong() & 0xFFFFFFFFll);
    if (value == 0)
        return false;
    colour = value;
    return true;
}

// Clears a flag when the scope ends, however it ends.
struct FlagOff {
    bool &flag;
    ~FlagOff() { flag = false; }
};

} // namespace

void TPemmo1::connectPlanner()
{
    DayPlanner *planner = ui->Planner1;

    // The layout's sample item; it stays until a rebuild finds appointments.
    PlannerItem *sample = planner->addItem();
    sample->Title = QStringLiteral("Sample Item");
    sample->Text = QStringLiteral("Notes");
    sample->StartTime = QDateTime(QDate::currentDate(), QTime(8, 0));
    sample->EndTime = QDateTime(QDate::currentDate(), QTime(9, 0));
    planner->refresh();

    // The planner's menu, also opened by the toolbar's "Menu".
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu3"));
    auto addItem = [menu](const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // Shortcut keys shown for the text commands; no command is attached to them.
    addItem("MenuItem1", QStringLiteral("Copy Selected Text"))->setShortcut(QKeySequence::Copy);
    addItem("MenuItem2", QStringLiteral("Cut Selected Text "))->setShortcut(QKeySequence::Cut);
    addItem("MenuItem3", QStringLiteral("Paste Text "))->setShortcut(QKeySequence::Paste);
    for (QAction *a : menu->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
    menu->addSeparator()->setObjectName(QStringLiteral("MenuItem4"));
    QAction *m6 = addItem("MenuItem6", QStringLiteral("Set Title Background Color"));
    QAction *m7 = addItem("MenuItem7", QStringLiteral("Set Title Font Color"));
    QAction *m8 = addItem("MenuItem8", QStringLiteral("Set Background Color"));
    QAction *m9 = addItem("MenuItem9", QStringLiteral("Set Font Color"));
    QAction *m10 = addItem("MenuItem10", QStringLiteral("Set Grid Background Color"));
    menu->addSeparator()->setObjectName(QStringLiteral("MenuItem5"));
    QAction *google = addItem("mnuAddSchdfrGog", QStringLiteral("Add to Schedule or Google Calendar"));
    google->setVisible(false);
    google->setEnabled(false);
    planner->setPopupMenu(menu);

    connect(m6, &QAction::triggered, this, [this] { MenuItem6Click(); });
    connect(m7, &QAction::triggered, this, [this] { MenuItem7Click(); });
    connect(m8, &QAction::triggered, this, [this] { MenuItem8Click(); });
    connect(m9, &QAction::triggered, this, [this] { MenuItem9Click(); });
    connect(m10, &QAction::triggered, this, &TPemmo1::MenuItem10Click); // grid colour

    connect(planner, &DayPlanner::afterInsertItem, this,
            [this](const QDateTime &start, const QDateTime &end, int position, PlannerItem *item) {
                quillet::guarded(this, [&] { Planner1AfterInsertItem(start, end, position, item); });
            });
    connect(planner, &DayPlanner::itemChanged, this, [this](PlannerItem *item) {
        quillet::guarded(this, [&] { Planner1ItemChanged(item); });
    });
    connect(planner, &DayPlanner::afterSelectItem, this, [this](PlannerItem *item) {
        quillet::guarded(this, [&] { Planner1AfterSelectItem(item); });
    });
    connect(planner, &DayPlanner::afterSizeItem, this,
            [this](PlannerItem *item, const QDateTime &start, const QDateTime &end, int position) {
                quillet::guarded(this, [&] { Planner1AfterSizeItem(item, start, end, position); });
            });
    connect(planner, &DayPlanner::beforeDeleteItem, this, [this](PlannerItem *item, bool *canDelete) {
        quillet::guarded(this, [&] { Planner1BeforeDeleteItem(item, canDelete); });
    });
    // A day chosen by the user: clicked, or Return on the day picked with the keys.
    // The calendar marks the day the planner shows, however the planner came to it.
    connect(planner, &DayPlanner::displayDateChanged, ui->Calendar1, &QCalendarWidget::setSelectedDate);
    // Below the calendar, the shown day's appointments; a click selects one in the planner.
    connect(planner, &DayPlanner::itemsLaidOut, this, &TPemmo1::fillDayList);
    connect(ui->DayList, &QListWidget::itemClicked, this, [this](QListWidgetItem *entry) {
        DayPlanner *p = ui->Planner1;
        auto *item = static_cast<PlannerItem *>(entry->data(Qt::UserRole).value<void *>());
        if (!p->contains(item))
            return;
        p->setViewRow(QTime(0, 0).secsTo(std::max(item->StartTime, QDateTime(p->displayDate(), QTime(0, 0))).time()) /
                      (DayPlanner::DisplayUnit * 60));
        quillet::guarded(this, [&] { p->selectItem(item); });
    });
    fillDayList();
    auto daySelect = [this](const QDate &date) {
        quillet::guarded(this, [&] { Calendar1DaySelect(date); });
    };
    connect(ui->Calendar1, &QCalendarWidget::clicked, this, daySelect);
    connect(ui->Calendar1, &QCalendarWidget::activated, this, daySelect);
}

// The list below the calendar: start time and title of each appointment on the shown day.
void TPemmo1::fillDayList()
{
    QListWidget *list = ui->DayList;
    list->clear();
    const QDate day = ui->Planner1->displayDate();
    for (PlannerItem *item : ui->Planner1->itemsOfTheDay()) {
        const QString time = item->StartTime.date() < day
                                 ? QStringLiteral("...")
                                 : DateTimeText::locale().toString(item->StartTime.time(), QLocale::ShortFormat);
        auto *entry = new QListWidgetItem(time + QLatin1Char(' ') + item->Title, list);
        entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(item)));
    }
}

void TPemmo1::LoadSchdSelections()
{
    m_state.BEG_TIME.clear();
    m_state.END_TIME.clear();
}

// Rebuilds the planner's items from the appointments, in the table's order. A record
// whose date or time does not convert ends the rebuild there, silently; the items built
// so far stay. An empty table leaves the planner empty too.
//
// The first rebuild that finds appointments opens the planner on the first one; every
// later rebuild (after an insert, a delete, a merge) keeps the day and the hour the user
// is looking at.
void TPemmo1::LoadPlanner()
{
    ClientDataSet *t = m_store.ClientDataSet2;
    DayPlanner *planner = ui->Planner1;
    planner->clearItems();
    if (t->recordCount() == 0)
        return;
    t->first();
    const quillet::PlannerUpdate bracket(planner);
    try {
        if (!t->isNull(cDispDate) && !t->isNull(cBTime)) {
            // Every mouse insert asks in the insert dialog and every edit is made in the
            // edit dialog; only the keyboard's insert mode changes here.
            planner->setKeyboardInsertMode(DayPlanner::KeyboardInsertMode::Selection);
            if (!m_plannerDayShown)
                planner->setViewStart(joinDateTime(t->text(cDispDate), t->text(cBTime)));
            m_plannerDayShown = true;
        }
        MomentReader moments;
        const int count = t->recordCount();
        for (int row = 0; row < count; ++row) {
            PlannerItem *item = planner->addItem();
            const QVariant title = t->valueAt(row, cEventDescription);
            const QVariant text = t->valueAt(row, cEvent);
            const QVariant date = t->valueAt(row, cDispDate);
            const QVariant begin = t->valueAt(row, cBTime);
            const QVariant end = t->valueAt(row, cETime);
            if (title.isValid())
                item->Title = title.toString();
            if (text.isValid())
                item->Text = text.toString();
            if (date.isValid() && begin.isValid())
                item->StartTime = moments.join(date.toString(), begin.toString());
            if (date.isValid() && end.isValid()) {
                QDateTime finish = moments.join(date.toString(), end.toString());
                // Only the end's time is stored: one earlier than the start is on the next
                // day (an appointment ending at midnight has no end time at all).
                if (item->StartTime.isValid() && finish < item->StartTime)
                    finish = finish.addDays(1);
                item->EndTime = finish;
            }
            item->Tag = t->valueAt(row, cID).toInt();
            readColour(t, row, cTitleBkClr, item->TitleColor);
            readColour(t, row, cTitleFntClr, item->TitleFontColor);
            readColour(t, row, cSchdBkClr, item->Color);
            readColour(t, row, cSchdFntClr, item->FontColor);
        }
    } catch (const std::exception &) {
        // The rebuild ends at the record that failed.
    }
}

// In Google mode the planner shows the chosen Google calendar's events.
void TPemmo1::LoadPlanner2()
{
    m_googlePage->calendarLink().LoadPlanner2();
}

// Deletes the table's current record; a failure leaves the record in place, silently.
void TPemmo1::DeleteSchedule()
{
    try {
        m_store.ClientDataSet2->deleteRecord();
    } catch (const std::exception &) {
    }
}

// The toolbar's Delete on the Schedule page (asked and answered already): deletes the
// appointment of the planner's active item. Without an active item, or when no record
// has its tag, nothing happens.
void TPemmo1::deleteActiveAppointment()
{
    PlannerItem *item = ui->Planner1->activeItem();
    if (!item)
        return;
    ClientDataSet *t = m_store.ClientDataSet2;
    if (!t->locate(QStringLiteral("ID"), {item->Tag}))
        return;
    t->deleteRecord();
    t->saveToFile();
    LoadPlanner();
    LoadTreeView2();
}

// Writes an item's date, times, title, text, the Options tab's appointment colours and a
// stamp into the appointments table's record being edited or inserted.
static void writeAppointment(ClientDataSet *t, const Ui::TPemmo1 *ui, const QString &date,
                             const QString &beginTime, const QString &endTime,
                             const PlannerItem *item)
{
    t->setValue(cDate, date);
    t->setValue(cDispDate, date);
    t->setValue(cBTime, beginTime);
    t->setValue(cETime, endTime);
    t->setValue(cEventDescription, quillet::leftOnCharacterBoundary(item->Title, TitleSize));
    t->setValue(cEvent, item->Text);
    t->setValue(cTitleBkClr, colourValue(samplecolors::chosenColor(ui->Edit36)));
    t->setValue(cTitleFntClr, colourValue(samplecolors::chosenColor(ui->Edit37)));
    t->setValue(cSchdBkClr, colourValue(samplecolors::chosenColor(ui->Edit38)));
    t->setValue(cSchdFntClr, colourValue(samplecolors::chosenColor(ui->Edit39)));
    t->setValue(cLastUpdated, DateTimeText::stamp());
}

void TPemmo1::Planner1AfterInsertItem(const QDateTime &startTime, const QDateTime &endTime,
                                      int, PlannerItem *item)
{
    const DateAndTime start = splitDateTime(startTime);
    const DateAndTime end = splitDateTime(endTime);
    m_state.BEG_TIME = start.time;
    m_state.END_TIME = end.time;
    if (m_state.USEGOGSCHD_FLG) {
        m_googlePage->calendarLink().Planner1AfterInsertItem(startTime, endTime, item);
        return;
    }

    ClientDataSet *t = m_store.ClientDataSet2;
    t->append();
    try {
        writeAppointment(t, ui, start.date, m_state.BEG_TIME, m_state.END_TIME, item);
        t->post();
    } catch (...) {
        // No record: no item either.
        if (t->state() == quillet::DataSetState::Insert)
            t->cancel();
        ui->Planner1->removeItem(item);
        throw;
    }
    item->Tag = t->value(cID).toInt();
    // The planner keeps the inserted item alive until this event is over and then
    // selects the rebuilt item with the same tag. The planner shows the posted record
    // even when writing the file fails (the record is written with the next save).
    try {
        t->saveToFile();
    } catch (...) {
        LoadPlanner();
        LoadTreeView2();
        throw;
    }
    LoadPlanner();
    LoadTreeView2();
}

void TPemmo1::Planner1AfterSelectItem(PlannerItem *item)
{
    ui->Label11->setText(DateTimeText::dateTimeText(item->StartTime) + QStringLiteral(" - ") +
                         item->Title + QStringLiteral(" - ") +
                         DateTimeText::dateTimeText(item->EndTime));
    if (m_state.USEGOGSCHD_FLG)
        return;
    m_store.ClientDataSet2->locate(QStringLiteral("ID"), {item->Tag});
}

// Shows the new times while the record waits for the change that follows the resize.
void TPemmo1::Planner1AfterSizeItem(PlannerItem *, const QDateTime &newStart, const QDateTime &newEnd, int)
{
    ui->Label11->setText(splitDateTime(newStart).time + QStringLiteral("    - ") +
                         DateTimeText::dateTimeText(newEnd));
}

void TPemmo1::Planner1ItemChanged(PlannerItem *item)
{
    const DateAndTime start = splitDateTime(item->StartTime);
    const DateAndTime end = splitDateTime(item->EndTime);
    if (m_state.USEGOGSCHD_FLG) {
        m_googlePage->calendarLink().Planner1ItemChanged(item);
        return;
    }
    ClientDataSet *t = m_store.ClientDataSet2;
    if (!t->locate(QStringLiteral("ID"), {item->Tag}))
        return;
    t->edit();
    writeAppointment(t, ui, start.date, start.time, end.time, item);
    t->post();
    t->saveToFile();
}

void TPemmo1::Planner1BeforeDeleteItem(PlannerItem *item, bool *canDelete)
{
    if (m_state.USEGOGSCHD_FLG) {
        m_googlePage->calendarLink().Planner1BeforeDeleteItem(item, canDelete);
        return;
    }
    ClientDataSet *t = m_store.ClientDataSet2;
    if (!t->locate(QStringLiteral("ID"), {item->Tag}))
        return;
    const QString question = QStringLiteral("Do You want to Delete this Scheduled Event: ") +
                             t->text(cDate) + QStringLiteral(" - ") + t->text(cDispDate) +
                             QStringLiteral("?");
    // Only "Yes" deletes: closing the box or Escape keeps the appointment.
    if (!quillet::askYesNoWarning(this, question)) {
        *canDelete = false;
        return;
    }
    DeleteSchedule();
}


void TPemmo1::Calendar1DaySelect(const QDate &date)
{
    DayPlanner *planner = ui->Planner1;
    planner->setDisplayDate(date);
    planner->setViewStart(QDateTime(date, QTime(0, 0)));
    planner->setViewRow(40); // 10:00
}

namespace {

// The colour commands of the planner's menu: colour the active item and its record.
void colourActiveItem(TPemmo1 *w, quint32 PlannerItem::*property, int column)
{
    DayPlanner *planner = w->ui->Planner1;
    PlannerItem *item = planner->activeItem();
    if (!item)
        return;
    // The picker starts from WKCOLOR as it is: the last colour an Options sample handed in.
    quint32 colour = 0;
    if (!w->pickColour(colour) || !planner->contains(item))
        return;
    item->*property = colour;
    planner->refresh();

    w->state().SKIP_FLG = true;
    FlagOff skipOff{w->state().SKIP_FLG};
    ClientDataSet *t = w->store().ClientDataSet2;
    if (t->locate(QStringLiteral("ID"), {item->Tag})) {
        t->edit();
        t->setValue(column, colourValue(colour));
        t->post();
    }
    w->state().CANCEL_FLG = false;
}

} // namespace

void TPemmo1::MenuItem6Click()
{
    quillet::guarded(this, [this] { colourActiveItem(this, &PlannerItem::TitleColor, cTitleBkClr); });
}

void TPemmo1::MenuItem7Click()
{
    quillet::guarded(this, [this] { colourActiveItem(this, &PlannerItem::TitleFontColor, cTitleFntClr); });
}

void TPemmo1::MenuItem8Click()
{
    quillet::guarded(this, [this] { colourActiveItem(this, &PlannerItem::Color, cSchdBkClr); });
}

void TPemmo1::MenuItem9Click()
{
    quillet::guarded(this, [this] { colourActiveItem(this, &PlannerItem::FontColor, cSchdFntClr); });
}
