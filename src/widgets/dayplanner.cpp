/*
 * Draws one day as 96 quarter-hour rows under a date header and places its own items on them,
 * turning mouse and key input into row selection and into inserting, moving, resizing, editing and
 * deleting items. Items live in shared pointers in m_items, and m_indexOf maps each raw pointer
 * back to its index. layoutItems turns item times into content-pixel rects in m_rects and lists
 * the placed indexes in m_shown, which painting and hit-testing read, offset by the scroll bar
 * value. Each user action emits a signal whose handler may rebuild the items, so methods hold a
 * shared pointer from keep across each emit or modal dialog and check contains before touching the
 * item again. A small modal dialog edits title, text, start and end, keeping the end within a day
 * of the start.
 */
#include "dayplanner.h"

#include "datetimetext.h"

#include <QDateTimeEdit>

#include "contrast.h"
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

namespace quillet {

namespace {

// 15 minutes per row gives 900 seconds, and 96 rows of 25 pixels give a day 2400 pixels tall.
constexpr int UnitSeconds = DayPlanner::DisplayUnit * 60;
constexpr int DayHeight = DayPlanner::DisplayEnd * DayPlanner::DisplayUnitSize;
constexpr int SizeGrip = 5; // pixels above an item's bottom edge that resize it

// QColor::fromRgba reads the alpha from the top byte, so 0x80FF0000 is a half-transparent red.
QColor argb(quint32 colour)
{
    return QColor::fromRgba(colour);
}

// Blends each channel linearly; alpha is not carried over. With share 0.18, a channel is 82% of a
// plus 18% of b.
QColor mixed(const QColor &a, const QColor &b, double share)
{
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

// The insert and edit dialog: title, text, start and end of one item.
// How far the time line's hour and quarter-hour lines stand out from the ground.
constexpr double HourLineContrast = 2.2;
constexpr double QuarterLineContrast = 1.5;

// The latest end an item starting at `start` can have: the end's time alone is kept, and
// one earlier than the start is on the next day, so an item lasts less than a day.
QDateTime latestEnd(const QDateTime &start)
{
    // One minute short of a full day: a start of 09:00 allows an end up to 08:59 on the next day.
    return start.addSecs(24 * 3600 - 60);
}

// Only collects values: the caller reads them through the getters after exec returns Accepted, and
// nothing is written back to an item here.
class PlannerItemDialog : public QDialog {
public:
    PlannerItemDialog(QWidget *parent, const QString &caption, const QDateTime &start,
                      const QDateTime &end, const QString &title, const QString &text)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("PlannerItemDialog"));
        setWindowTitle(caption);
        m_title = new QLineEdit(title, this);
        m_title->setObjectName(QStringLiteral("TitleEdit"));
        m_text = new QPlainTextEdit(text, this);
        m_text->setObjectName(QStringLiteral("TextEdit"));
        m_text->setTabChangesFocus(true);
        const QString format = DateTimeText::dateFormat() + QLatin1Char(' ') + DateTimeText::timeFormat();
        m_start = new QDateTimeEdit(start, this);
        m_start->setObjectName(QStringLiteral("StartEdit"));
        // An invalid end falls back to the start, so the editor never shows an invalid value.
        m_end = new QDateTimeEdit(end.isValid() ? end : start, this);
        m_end->setObjectName(QStringLiteral("EndEdit"));
        for (QDateTimeEdit *e : {m_start, m_end}) {
            e->setLocale(DateTimeText::locale());
            e->setDisplayFormat(format);
            e->setCalendarPopup(true);
        }
        m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        m_buttons->setObjectName(QStringLiteral("ButtonBox"));
        connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // An item never ends before it starts, and ends less than a day after (only the
        // end's time is kept: an end time earlier than the start is on the next day).
        auto keepEndWithinADay = [this] {
            const QDateTime start = m_start->dateTime();
            // Narrowing the range also moves an end that falls outside it, so shifting the start
            // past the end pulls the end along with it.
            m_end->setDateTimeRange(start, latestEnd(start));
        };
        connect(m_start, &QDateTimeEdit::dateTimeChanged, this, keepEndWithinADay);
        // Run once before the dialog is shown, so the initial end is already held inside the
        // range.
        keepEndWithinADay();

        auto *form = new QFormLayout(this);
        form->addRow(QStringLiteral("Title"), m_title);
        form->addRow(QStringLiteral("Text"), m_text);
        form->addRow(QStringLiteral("Start"), m_start);
        form->addRow(QStringLiteral("End"), m_end);
        form->addRow(m_buttons);
        m_title->setFocus();
    }

    QString title() const { return m_title->text(); }
    QString text() const { return m_text->toPlainText(); }
    QDateTime start() const { return m_start->dateTime(); }
    QDateTime end() const { return m_end->dateTime(); }

private:
    QLineEdit *m_title;
    QPlainTextEdit *m_text;
    QDateTimeEdit *m_start;
    QDateTimeEdit *m_end;
    QDialogButtonBox *m_buttons;
};

} // namespace

// The header label sits in the top viewport margin, and rows scroll underneath it.
DayPlanner::DayPlanner(QWidget *parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    // Tracking is needed so mouseMoveEvent sees moves with no button pressed; it uses them to show
    // the resize cursor over an item's grip.
    viewport()->setMouseTracking(true);

    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("PlannerHeader"));
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setAutoFillBackground(true);
    m_header->setBackgroundRole(QPalette::Button);
    // The header strip is reserved through the viewport margin, and resizeEvent places the label
    // in it.
    const int headerHeight = fontMetrics().height() + 8;
    setViewportMargins(0, headerHeight, 0, 0);

    m_date = QDate::currentDate();
    updateHeader();
    updateScrollRange();
    // Row 32 is 32 × 15 minutes into the day, a scroll value of 800 pixels.
    setViewRow(32); // 08:00
}

DayPlanner::~DayPlanner() = default;

void DayPlanner::setStyleName(const QString &name)
{
    m_styleName = name;
    viewport()->update();
}

// ---- items --------------------------------------------------------------------------

PlannerItem *DayPlanner::addItem()
{
    // A new item goes at the end, so its index is size − 1; inside an update bracket the layout
    // waits for the bracket to close.
    m_items.push_back(std::make_shared<PlannerItem>());
    m_indexOf.insert(m_items.back().get(), int(m_items.size()) - 1);
    layoutItems();
    return m_items.back().get();
}

void DayPlanner::clearItems()
{
    // Drops the planner's shared pointers; an item someone still holds through keep lives on until
    // that holder lets go. The active and dragged pointers are reset so none is left pointing at a
    // removed item.
    m_items.clear();
    m_indexOf.clear();
    m_active = nullptr;
    m_dragItem = nullptr;
    m_drag = Drag::None;
    layoutItems();
}

void DayPlanner::removeItem(PlannerItem *item)
{
    // A pointer the planner doesn't hold gives −1 and is ignored.
    const int index = indexOf(item);
    if (index < 0)
        return;
    if (m_active == item)
        m_active = nullptr;
    if (m_dragItem == item) {
        m_dragItem = nullptr;
        m_drag = Drag::None;
    }
    // Erasing shifts every later item down by one, so their m_indexOf entries are rewritten:
    // removing index 1 of 4 makes the former 2 and 3 into 1 and 2.
    m_items.erase(m_items.begin() + index);
    m_indexOf.remove(item);
    for (size_t i = size_t(index); i < m_items.size(); ++i)
        m_indexOf[m_items[i].get()] = int(i);
    layoutItems();
}

PlannerItem *DayPlanner::item(int index) const
{
    // Out-of-range indexes give nullptr instead of failing.
    return index >= 0 && index < itemCount() ? m_items[size_t(index)].get() : nullptr;
}

bool DayPlanner::contains(const PlannerItem *item) const
{
    return indexOf(item) >= 0;
}

int DayPlanner::indexOf(const PlannerItem *item) const
{
    // Unknown pointers and nullptr both give −1.
    return m_indexOf.value(item, -1);
}

// Returns a second owner of the item, so the caller keeps it alive even if a signal handler calls
// clearItems or removeItem meanwhile.
std::shared_ptr<PlannerItem> DayPlanner::keep(const PlannerItem *item) const
{
    const int index = indexOf(item);
    return index < 0 ? nullptr : m_items[size_t(index)];
}

void DayPlanner::selectItem(PlannerItem *item)
{
    // A pointer that isn't one of the planner's items is ignored; nullptr clears the active item
    // without raising the signal.
    if (item && !contains(item))
        return;
    m_active = item;
    viewport()->update();
    if (item) {
        // Holds the item for the duration of the emit, so it stays valid even if a handler
        // rebuilds the items.
        const auto alive = keep(item);
        emit afterSelectItem(item);
    }
}

void DayPlanner::beginUpdate()
{
    // A nesting counter: brackets may be opened inside one another.
    ++m_updateDepth;
}

void DayPlanner::endUpdate()
{
    // An endUpdate without a matching begin can't push the depth below zero. layoutItems returns
    // early while the depth is still above zero, so only the outermost close lays the items out.
    if (m_updateDepth > 0)
        --m_updateDepth;
    layoutItems();
}

void DayPlanner::refresh()
{
    layoutItems();
}

// ---- what is shown ------------------------------------------------------------------

void DayPlanner::setDisplayDate(const QDate &date)
{
    if (!date.isValid())
        return;
    // Setting the same date again still clears the selection and relays the items, but raises
    // displayDateChanged only for a different day.
    const bool changed = date != m_date;
    m_date = date;
    clearSelection();
    updateHeader();
    layoutItems();
    if (changed)
        emit displayDateChanged(date);
}

void DayPlanner::setViewStart(const QDateTime &moment)
{
    if (!moment.isValid())
        return;
    setDisplayDate(moment.date());
    // The time is rounded down to its row: 10:10 is 36600 seconds, and dividing by 900 gives row
    // 40, so 10:00 lands at the top.
    setViewRow(QTime(0, 0).secsTo(moment.time()) / UnitSeconds);
}

int DayPlanner::viewRow() const
{
    // Integer division: a scroll value of 810 pixels still gives row 32.
    return verticalScrollBar()->value() / DisplayUnitSize;
}

void DayPlanner::setViewRow(int row)
{
    // The range is refreshed first so the value is clamped against the current viewport height
    // rather than an older one.
    updateScrollRange();
    verticalScrollBar()->setValue(std::clamp(row, 0, DisplayEnd - 1) * DisplayUnitSize);
}

void DayPlanner::updateHeader()
{
    m_header->setText(DateTimeText::locale().toString(m_date, QLocale::LongFormat));
}

void DayPlanner::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int page = viewport()->height();
    // With a 400-pixel viewport, the value runs from 0 to 2000, so the last shown pixel is the end
    // of the day.
    bar->setRange(0, std::max(0, DayHeight - page));
    bar->setPageStep(page);
    bar->setSingleStep(DisplayUnitSize);
}

// ---- geometry -------------------------------------------------------------------------

int DayPlanner::labelWidth() const
{
    // As wide as the widest hour label needs, in the planner's font and the user's format.
    const QFontMetrics fm(font());
    int widest = 0;
    for (int hour = 0; hour < 24; ++hour)
        widest = std::max(widest, fm.horizontalAdvance(
                                      DateTimeText::locale().toString(QTime(hour, 0), QLocale::ShortFormat)));
    // At least 52 pixels, plus 12 pixels of padding beyond the widest of the 24 hour labels.
    return std::max(52, widest + 12);
}

QRect DayPlanner::rowRect(int row) const
{
    const int left = labelWidth();
    // Converts to viewport coordinates by subtracting the scroll value; spans the full width right
    // of the label column.
    return QRect(left, row * DisplayUnitSize - verticalScrollBar()->value(),
                 viewport()->width() - left, DisplayUnitSize);
}

QDateTime DayPlanner::timeOfRow(int row) const
{
    // Row 96 gives midnight at the start of the next day, so timeOfRow(last + 1) works as an
    // exclusive end.
    return QDateTime(m_date, QTime(0, 0)).addSecs(qint64(row) * UnitSeconds);
}

int DayPlanner::rowAt(int y) const
{
    // With a scroll value of 800, y = 30 gives 830 / 25 = row 33, which is 08:15. Values past
    // either end are clamped into 0..95.
    return std::clamp((y + verticalScrollBar()->value()) / DisplayUnitSize, 0, DisplayEnd - 1);
}

namespace {

// One item placed on the shown day: its index in m_items and its vertical extent in content
// pixels.
struct Span {
    int index;
    int top, bottom; // content pixels
};

} // namespace

// Places every item of the shown day; overlapping items share the width side by side.
void DayPlanner::layoutItems()
{
    // Inside an update bracket nothing is laid out; endUpdate calls this again once the bracket
    // closes.
    if (m_updateDepth > 0)
        return;
    // One entry per item, so m_rects shares indexes with m_items; a null rect means the item has
    // no place on this day.
    m_rects.assign(m_items.size(), QRect());
    m_shown.clear();
    const QDateTime dayStart(m_date, QTime(0, 0));
    const QDateTime dayEnd = dayStart.addDays(1);
    // Measured between the two midnights instead of assumed, so toPixels always stretches the
    // day's real length over DayHeight.
    const qint64 daySeconds = dayStart.secsTo(dayEnd);
    auto toPixels = [&](const QDateTime &t) {
        // Times outside the day are clamped, so an item crossing midnight is cut at the top or
        // bottom edge.
        const qint64 secs = std::clamp(dayStart.secsTo(t), qint64(0), daySeconds);
        // For a 86400-second day, 10:30 is 37800 s, and 37800 × 2400 / 86400 = 1050 pixels, the
        // top of row 42.
        return int(secs * DayHeight / std::max<qint64>(1, daySeconds));
    };

    std::vector<Span> spans;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const PlannerItem &it = *m_items[i];
        if (!it.StartTime.isValid())
            continue;
        // A missing end, or one not after the start, counts as one row long, matching the header's
        // rule for EndTime.
        const QDateTime end = it.EndTime.isValid() && it.EndTime > it.StartTime
                                  ? it.EndTime
                                  : it.StartTime.addSecs(UnitSeconds);
        // Items that end by midnight or start at the next midnight or later get no place on this
        // day.
        if (end <= dayStart || it.StartTime >= dayEnd)
            continue;
        const int top = toPixels(it.StartTime);
        // At least half a row (12 pixels) tall, so a very short item can still be hit and drawn.
        const int bottom = std::max(toPixels(end), top + DisplayUnitSize / 2);
        spans.push_back({int(i), top, bottom});
    }
    // Earlier items come first; among items with the same top, the taller goes first, so it gets
    // the leftmost column.
    std::stable_sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
        return a.top != b.top ? a.top < b.top : a.bottom > b.bottom;
    });

    const int left = labelWidth() + 2;
    const int width = std::max(10, viewport()->width() - left - 2);
    size_t first = 0;
    // Each pass takes one cluster and gives every member a column, then splits the width evenly
    // among the cluster's columns.
    while (first < spans.size()) {
        // One cluster: items that overlap one another in a chain.
        size_t last = first;
        int clusterBottom = spans[first].bottom;
        std::vector<int> columnBottoms;
        std::vector<int> columnOf;
        // A span joins the cluster while it starts above the lowest bottom seen so far. For A
        // 0–100, B 50–150, C 100–200: B overlaps A, and C starts at 100, below B's 150, so all
        // three share one cluster.
        for (; last < spans.size() && (last == first || spans[last].top < clusterBottom); ++last) {
            clusterBottom = std::max(clusterBottom, spans[last].bottom);
            size_t col = 0;
            // Takes the first column whose last span has ended by this span's top. In the example,
            // A gets column 0, B column 1, and C fits back into column 0 because A ends at 100.
            while (col < columnBottoms.size() && columnBottoms[col] > spans[last].top)
                ++col;
            if (col == columnBottoms.size())
                columnBottoms.push_back(0);
            columnBottoms[col] = spans[last].bottom;
            columnOf.push_back(int(col));
        }
        // Each item gets an equal slice of the width; with 2 columns and a width of 200, column 1
        // covers left + 100 to left + 200. The −1 in the rect leaves a one-pixel gap between
        // neighbours.
        const int columns = int(columnBottoms.size());
        for (size_t k = first; k < last; ++k) {
            const int col = columnOf[k - first];
            const int x0 = left + width * col / columns;
            const int x1 = left + width * (col + 1) / columns;
            m_rects[size_t(spans[k].index)] =
                QRect(x0, spans[k].top, x1 - x0 - 1, spans[k].bottom - spans[k].top - 1);
        }
        first = last;
    }
    // Built in index order, so m_shown stays ascending, which painting and itemAt rely on for
    // stacking.
    for (size_t i = 0; i < m_rects.size(); ++i)
        if (!m_rects[i].isNull())
            m_shown.push_back(int(i));
    viewport()->update();
    emit itemsLaidOut();
}

std::vector<PlannerItem *> DayPlanner::itemsOfTheDay() const
{
    std::vector<PlannerItem *> items;
    items.reserve(m_shown.size());
    for (int i : m_shown)
        items.push_back(m_items[size_t(i)].get());
    // A stable sort by start time, so items with equal starts keep their order in m_items.
    std::stable_sort(items.begin(), items.end(),
                     [](const PlannerItem *a, const PlannerItem *b) { return a->StartTime < b->StartTime; });
    return items;
}

QRect DayPlanner::itemRect(const PlannerItem *item) const
{
    const int index = indexOf(item);
    // Unknown items, and items not placed on the shown day, give an empty rect; the size check
    // also covers indexes added after the last layout.
    if (index < 0 || size_t(index) >= m_rects.size() || m_rects[size_t(index)].isNull())
        return {};
    return m_rects[size_t(index)].translated(0, -verticalScrollBar()->value());
}

QRect DayPlanner::deleteHandleRect(const PlannerItem *item) const
{
    const QRect r = itemRect(item);
    if (r.isNull() || !item->Deletable)
        return {};
    // A square in the item's top-right corner, shrunk to fit small items: a 12-pixel-tall item
    // gets a 12 × 12 handle.
    const int size = std::min({DeleteAreaSize, r.width(), r.height()});
    return QRect(r.right() - size + 1, r.top(), size, size);
}

PlannerItem *DayPlanner::itemAt(const QPoint &pos) const
{
    // The last drawn item is on top.
    const QPoint content = pos + QPoint(0, verticalScrollBar()->value());
    // Walks m_shown backwards because paintEvent draws in ascending order, so later items lie on
    // top.
    for (auto i = m_shown.rbegin(); i != m_shown.rend(); ++i)
        if (size_t(*i) < m_items.size() && m_rects[size_t(*i)].contains(content))
            return item(*i);
    return nullptr;
}

void DayPlanner::setSelection(int first, int last)
{
    // The ends may be given in either order and are clamped into 0..95.
    m_selFirst = std::clamp(std::min(first, last), 0, DisplayEnd - 1);
    m_selLast = std::clamp(std::max(first, last), 0, DisplayEnd - 1);
    viewport()->update();
}

void DayPlanner::clearSelection()
{
    // −1 marks that no rows are selected; hasSelection checks only m_selFirst.
    m_selFirst = m_selLast = m_selAnchor = -1;
    viewport()->update();
}

// ---- what the user does -------------------------------------------------------------

void DayPlanner::insertWithDialog(const QDateTime &start, const QDateTime &end)
{
    PlannerItemDialog dialog(this, QStringLiteral("New Item"), start, end, {}, {});
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The selection is cleared whether the dialog was accepted or cancelled.
    clearSelection();
    if (ok)
        insertItem(dialog.start(), dialog.end(), dialog.title(), dialog.text());
}

void DayPlanner::insertItem(const QDateTime &start, const QDateTime &end, const QString &title,
                            const QString &text)
{
    clearSelection();
    // The local shared pointer keeps the new item alive through the signal, even if the handler
    // rebuilds the items.
    auto created = std::make_shared<PlannerItem>();
    created->Title = title;
    created->Text = text;
    created->StartTime = start;
    created->EndTime = end;
    m_items.push_back(created);
    m_indexOf.insert(created.get(), int(m_items.size()) - 1);
    layoutItems();

    // The position argument is always 0 here.
    emit afterInsertItem(start, end, 0, created.get());

    // The handler may have rebuilt the items; then select the rebuilt one.
    if (contains(created.get())) {
        selectItem(created.get());
    } else if (created->Tag != 0) {
        for (const auto &it : m_items)
            if (it->Tag == created->Tag) {
                selectItem(it.get());
                break;
            }
    }
}

void DayPlanner::editWithDialog(PlannerItem *item)
{
    // The modal dialog runs an event loop, so the item could be removed meanwhile; alive keeps the
    // memory valid and contains is checked before writing.
    const auto alive = keep(item);
    if (!alive)
        return;
    PlannerItemDialog dialog(this, QStringLiteral("Edit Item"), item->StartTime,
                             item->EndTime, item->Title, item->Text);
    if (dialog.exec() != QDialog::Accepted || !contains(item))
        return;
    item->Title = dialog.title();
    item->Text = dialog.text();
    item->StartTime = dialog.start();
    item->EndTime = dialog.end();
    // The layout happens before the signal, so handlers see the item's new place.
    layoutItems();
    emit itemChanged(item);
}

void DayPlanner::deleteByUser(PlannerItem *item)
{
    const auto alive = keep(item);
    if (!alive)
        return;
    // Starts from the item's own Deletable flag; a handler may clear it through the pointer to
    // keep the item.
    bool canDelete = item->Deletable;
    emit beforeDeleteItem(item, &canDelete);
    if (canDelete)
        removeItem(item);
}

void DayPlanner::moveItem(PlannerItem *item, const QDateTime &start, const QDateTime &end)
{
    setItemTimes(item, start, end, false);
}

void DayPlanner::sizeItem(PlannerItem *item, const QDateTime &start, const QDateTime &end)
{
    setItemTimes(item, start, end, true);
}

// A move or resize by the user: new times, relaid, then the owner is told (a resize
// first reports the new size; the owner may have removed the item meanwhile).
void DayPlanner::setItemTimes(PlannerItem *item, const QDateTime &start, const QDateTime &end,
                              bool resized)
{
    // Unknown items are ignored; alive keeps the item valid while the signals run.
    const auto alive = keep(item);
    if (!alive)
        return;
    item->StartTime = start;
    item->EndTime = end;
    layoutItems();
    if (resized) {
        // Resizes are announced first through afterSizeItem; if its handler removed the item,
        // itemChanged is not sent.
        emit afterSizeItem(item, start, end, 0);
        if (!contains(item))
            return;
    }
    emit itemChanged(item);
}

// ---- events ---------------------------------------------------------------------------

void DayPlanner::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QMargins m = viewportMargins();
    // Places the header across the top margin strip, inside the frame.
    m_header->setGeometry(frameWidth(), frameWidth(), width() - 2 * frameWidth(), m.top());
    updateScrollRange();
    layoutItems();
}

// An item's colours as drawn: the chosen ones, the theme's where none was chosen (0), and
// text that stays readable on its fill whatever was chosen.
DayPlanner::ItemColours DayPlanner::itemColours(const PlannerItem &item, const QPalette &pal)
{
    ItemColours c;
    // A colour field of 0 means none was chosen and the palette's colour is used; the default fill
    // is Base with 18% Highlight mixed in.
    c.titleFill = item.TitleColor ? argb(item.TitleColor) : pal.color(QPalette::Highlight);
    c.fill = item.Color ? argb(item.Color)
                        : mixed(pal.color(QPalette::Base), pal.color(QPalette::Highlight), 0.18);
    const QColor titleText = item.TitleFontColor ? argb(item.TitleFontColor) : pal.color(QPalette::HighlightedText);
    const QColor text = item.FontColor ? argb(item.FontColor) : pal.color(QPalette::Text);
    // The chosen or default text colours are passed through readableOn against the fill they are
    // drawn over.
    c.titleText = readableOn(titleText, c.titleFill);
    c.text = readableOn(text, c.fill);
    return c;
}

void DayPlanner::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setFont(font()); // the font the label column was measured in
    const QPalette &pal = palette();
    const QFontMetrics fm(font());
    const int left = labelWidth();
    const int scroll = verticalScrollBar()->value();
    const int w = viewport()->width();
    const int h = viewport()->height();

    // The label column gets AlternateBase, so it stands apart from the rows.
    painter.fillRect(QRect(0, 0, w, h), pal.color(QPalette::Base));
    painter.fillRect(QRect(0, 0, left, h), pal.color(QPalette::AlternateBase));

    if (hasSelection()) {
        QColor sel = pal.color(QPalette::Highlight);
        sel.setAlpha(90);
        // The highlight spans from the top of the first selected row to the bottom of the last, in
        // viewport coordinates.
        const QRect a = rowRect(m_selFirst), b = rowRect(m_selLast);
        painter.fillRect(QRect(a.topLeft(), b.bottomRight()), sel);
    }

    // The theme's shades, made to show on its ground (a dark theme's Mid is about its
    // Base, a light theme's Midlight about white).
    const QColor ground = pal.color(QPalette::Base);
    const QColor hourLine = readableTint(pal.color(QPalette::Mid), ground, HourLineContrast);
    const QColor quarterLine = readableTint(pal.color(QPalette::Midlight), ground, QuarterLineContrast);
    // Only rows inside the viewport are drawn. lastRow may reach 96, so the closing line at the
    // day's end, at 2400 pixels, is drawn too.
    const int firstRow = std::max(0, scroll / DisplayUnitSize);
    const int lastRow = std::min(DisplayEnd, (scroll + h) / DisplayUnitSize + 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = row * DisplayUnitSize - scroll;
        // Every fourth row (60 / 15) begins an hour and gets a solid line and a label; the rows
        // between get dotted lines.
        const bool hour = row % (60 / DisplayUnit) == 0;
        painter.setPen(hour ? QPen(hourLine, 1) : QPen(quarterLine, 1, Qt::DotLine));
        painter.drawLine(left, y, w, y);
        // No label is drawn at row 96, the next day's midnight.
        if (hour && row < DisplayEnd) {
            painter.setPen(pal.color(QPalette::Text));
            const QString label = DateTimeText::locale().toString(
                QTime(row * DisplayUnit / 60, 0), QLocale::ShortFormat);
            painter.drawText(QRect(0, y + 1, left - 6, fm.height()), Qt::AlignRight | Qt::AlignTop,
                             label);
        }
    }
    painter.setPen(hourLine);
    painter.drawLine(left, 0, left, h);

    // The title band is one text line plus 4 pixels, cut down to the item's height for short
    // items.
    const int titleHeight = fm.height() + 4;
    for (int i : m_shown) {
        const PlannerItem *it = item(i);
        const QRect r = itemRect(it);
        // Items lying fully above or below the viewport are skipped.
        if (r.isNull() || r.bottom() < 0 || r.top() > h)
            continue;
        painter.save();
        // The clip keeps fills and wrapped text inside the item; the 1-pixel growth covers the
        // rect's inclusive right and bottom edges.
        painter.setClipRect(r.adjusted(0, 0, 1, 1));
        const ItemColours colours = itemColours(*it, pal);
        painter.fillRect(r, colours.fill);
        const QRect title(r.left(), r.top(), r.width(), std::min(titleHeight, r.height()));
        painter.fillRect(title, colours.titleFill);
        const QRect handle = deleteHandleRect(it);
        painter.setPen(colours.titleText);
        // The title stops short of the delete handle by the handle's width plus 2 pixels; without
        // a handle, only the 2-pixel margin is kept.
        painter.drawText(title.adjusted(4, 0, -(handle.width() + 2), 0),
                         Qt::AlignLeft | Qt::AlignVCenter, it->Title);
        if (!handle.isNull())
            painter.drawText(handle, Qt::AlignCenter, QStringLiteral("\u00D7"));
        painter.setPen(colours.text);
        // The body shows the start time, then " - " and the end time if it is valid, then the
        // item's text on a new line.
        QString body = DateTimeText::locale().toString(it->StartTime.time(), QLocale::ShortFormat);
        if (it->EndTime.isValid())
            body += QStringLiteral(" - ") +
                    DateTimeText::locale().toString(it->EndTime.time(), QLocale::ShortFormat);
        if (!it->Text.isEmpty())
            body += QLatin1Char('\n') + it->Text;
        painter.drawText(r.adjusted(4, titleHeight + 1, -4, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         body);
        // Restored before the outline is drawn, so the 2-pixel active border isn't cut by the
        // clip.
        painter.restore();
        const bool active = it == m_active;
        // The edge shows on the ground whatever the item's colours (a black item on a dark
        // theme).
        painter.setPen(active ? QPen(pal.color(QPalette::Highlight), 2)
                              : QPen(readableTint(colours.titleFill.darker(130), ground, VisibleContrast), 1));
        painter.drawRect(r);
    }

    // The drag preview is a dashed outline across the full item area, from m_previewStart to
    // m_previewEnd.
    if (m_drag == Drag::Move || m_drag == Drag::Size) {
        const QDateTime dayStart(m_date, QTime(0, 0));
        // Converted at 25 pixels per 900 seconds: 10:00 is 36000 × 25 / 900 = 1000 pixels before
        // scrolling.
        const int top = int(dayStart.secsTo(m_previewStart) * DisplayUnitSize / UnitSeconds) - scroll;
        const int bottom = int(dayStart.secsTo(m_previewEnd) * DisplayUnitSize / UnitSeconds) - scroll;
        painter.setPen(QPen(pal.color(QPalette::Highlight), 2, Qt::DashLine));
        painter.drawRect(QRect(left + 2, top, w - left - 5, std::max(4, bottom - top - 1)));
    }
}

void DayPlanner::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    PlannerItem *hit = itemAt(pos);
    // A right click only makes the item under the cursor active; contextMenuEvent shows the menu
    // afterwards.
    if (event->button() == Qt::RightButton) {
        if (hit && hit != m_active)
            selectItem(hit);
        return; // the context menu follows
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Any left press ends the row selection.
    clearSelection();
    if (hit) {
        // The delete handle is checked before anything else, so a press on it never starts a drag.
        if (deleteHandleRect(hit).contains(pos)) {
            deleteByUser(hit);
            return;
        }
        if (hit != m_active) {
            selectItem(hit);
            // The afterSelectItem handler may have removed the item; if so, no drag starts.
            if (!contains(hit))
                return;
        }
        m_dragItem = hit;
        // A press within 5 pixels of the item's bottom edge resizes it; a press anywhere else
        // moves it.
        m_drag = pos.y() >= itemRect(hit).bottom() - SizeGrip ? Drag::Size : Drag::Move;
        m_dragStartRow = rowAt(pos.y());
        m_dragStart = hit->StartTime;
        // The same one-row fallback as layoutItems, so the drag starts from the extent that is
        // drawn.
        m_dragEnd = hit->EndTime.isValid() && hit->EndTime > hit->StartTime
                        ? hit->EndTime
                        : hit->StartTime.addSecs(UnitSeconds);
        m_previewStart = m_dragStart;
        m_previewEnd = m_dragEnd;
        return;
    }
    // A press on empty rows drops the active item without raising afterSelectItem and starts a row
    // selection at the pressed row.
    m_active = nullptr;
    m_drag = Drag::Select;
    m_selAnchor = rowAt(pos.y());
    setSelection(m_selAnchor, m_selAnchor);
}

void DayPlanner::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // With no drag, moves only change the cursor over an item's resize grip.
    if (m_drag == Drag::None) {
        PlannerItem *hit = itemAt(pos);
        const bool grip = hit && pos.y() >= itemRect(hit).bottom() - SizeGrip;
        viewport()->setCursor(grip ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    const int row = rowAt(pos.y());
    if (m_drag == Drag::Select) {
        setSelection(m_selAnchor, row);
        return;
    }
    // The dragged item may have been removed while the button was held; the drag then ends
    // quietly.
    if (!m_dragItem || !contains(m_dragItem)) {
        m_drag = Drag::None;
        return;
    }
    const QDateTime dayStart(m_date, QTime(0, 0));
    const QDateTime dayEnd = dayStart.addDays(1);
    if (m_drag == Drag::Move) {
        // The item moves by whole rows, counted from the row where the press happened.
        qint64 delta = qint64(row - m_dragStartRow) * UnitSeconds;
        // Stay on the shown day: an item that starts on it keeps its start there (its
        // end may pass midnight); one that began the day before keeps its end there.
        const bool startsHere = m_dragStart >= dayStart;
        const QDateTime &anchor = startsHere ? m_dragStart : m_dragEnd;
        // For an item that began the day before, its end stays between 00:15 and the next
        // midnight.
        const QDateTime low = startsHere ? dayStart : dayStart.addSecs(UnitSeconds);
        const QDateTime high = startsHere ? dayEnd.addSecs(-UnitSeconds) : dayEnd;
        if (anchor.addSecs(delta) < low)
            delta = anchor.secsTo(low);
        if (anchor.addSecs(delta) > high)
            delta = anchor.secsTo(high);
        m_previewStart = m_dragStart.addSecs(delta);
        m_previewEnd = m_dragEnd.addSecs(delta);
    } else {
        // The end snaps to the bottom of the row under the cursor: row 40 gives 10:15. An end at
        // or before the start becomes one row after it.
        QDateTime end = timeOfRow(row + 1);
        if (end <= m_dragStart)
            end = m_dragStart.addSecs(UnitSeconds);
        // Less than a day after the start (an item resized on the day after its start
        // ends on that day).
        const QDateTime lastEnd = m_dragStart.addSecs(24 * 3600 - UnitSeconds);
        if (end > lastEnd)
            end = lastEnd;
        m_previewEnd = end;
    }
    viewport()->update();
}

void DayPlanner::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The drag state is cleared before any dialog or signal runs, so events during them don't see
    // the stale drag.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    PlannerItem *dragged = m_dragItem;
    m_dragItem = nullptr;
    viewport()->update();
    if (drag == Drag::Select) {
        // A single-row click inserts nothing; only a drag over two or more rows opens the insert
        // dialog. For rows 32–35, that is 08:00 to 09:00.
        if (hasSelection() && m_selLast > m_selFirst)
            insertWithDialog(timeOfRow(m_selFirst), timeOfRow(m_selLast + 1));
        return;
    }
    if (!dragged || !contains(dragged))
        return;
    // Releasing without the time changing does nothing, so a plain click on an item doesn't raise
    // itemChanged.
    if (drag == Drag::Move && m_previewStart != m_dragStart)
        moveItem(dragged, m_previewStart, m_previewEnd);
    else if (drag == Drag::Size && m_previewEnd != m_dragEnd)
        sizeItem(dragged, m_previewStart, m_previewEnd);
}

void DayPlanner::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Clears the drag begun by the first click, so the release that follows does nothing.
    m_drag = Drag::None;
    m_dragItem = nullptr;
    const QPoint pos = event->position().toPoint();
    if (PlannerItem *hit = itemAt(pos)) {
        // A double-click on the delete handle opens no editor.
        if (!deleteHandleRect(hit).contains(pos))
            editWithDialog(hit);
        return;
    }
    const int row = rowAt(pos.y());
    setSelection(row, row);
    // A double-click on an empty row asks for a one-row item: row 40 offers 10:00 to 10:15.
    insertWithDialog(timeOfRow(row), timeOfRow(row + 1));
}

void DayPlanner::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Up and Down move the row selection; Shift grows it from the anchor instead of moving the
        // anchor along.
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        const bool extend = event->modifiers() & Qt::ShiftModifier;
        if (!hasSelection()) {
            m_selAnchor = viewRow();
            setSelection(m_selAnchor, m_selAnchor);
        } else {
            // The end away from the anchor is the one that moves. With an anchor of 32 and rows
            // 32–35, Down makes rows 32–36 with Shift, or row 36 alone without it.
            const int moving = m_selFirst == m_selAnchor ? m_selLast : m_selFirst;
            const int next = std::clamp(moving + step, 0, DisplayEnd - 1);
            if (!extend)
                m_selAnchor = next;
            setSelection(m_selAnchor, next);
        }
        const int shown = m_selFirst == m_selAnchor ? m_selLast : m_selFirst;
        // Scrolls just enough to show the moving row: row 50 needs pixel 1275, so with a scroll of
        // 800 and a 400-pixel view, the value becomes 875.
        if (shown < viewRow())
            setViewRow(shown);
        else if ((shown + 1) * DisplayUnitSize > verticalScrollBar()->value() + viewport()->height())
            verticalScrollBar()->setValue((shown + 1) * DisplayUnitSize - viewport()->height());
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert:
        if (hasSelection()) {
            const QDateTime start = timeOfRow(m_selFirst), end = timeOfRow(m_selLast + 1);
            // In Selection mode, an item with empty title and text is inserted at once; otherwise
            // the insert dialog asks first.
            if (m_keyboardInsertMode == KeyboardInsertMode::Selection)
                insertItem(start, end, {}, {});
            else
                insertWithDialog(start, end);
            return;
        }
        break;
    case Qt::Key_Delete:
        if (m_active) {
            deleteByUser(m_active);
            return;
        }
        break;
    case Qt::Key_Escape:
        if (hasSelection()) {
            clearSelection();
            return;
        }
        break;
    default:
        break;
    }
    // Keys not used above, and used keys that had nothing to act on, go to the scroll area, which
    // scrolls for paging keys.
    QAbstractScrollArea::keyPressEvent(event);
}

void DayPlanner::contextMenuEvent(QContextMenuEvent *event)
{
    // With no menu set, the right click only changes the active item.
    if (m_popupMenu)
        m_popupMenu->popup(event->globalPos());
}

} // namespace quillet
