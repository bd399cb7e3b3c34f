#pragma once
// Day planner of the Schedule tab: one day in 15-minute rows with the appointments drawn
// as items over it.
//
// The planner knows nothing about tables. Its owner fills the items (addItem, inside a
// beginUpdate/endUpdate bracket) and listens to the events the user causes: inserting
// (a drag over empty rows or a double-click on one, then the insert dialog), moving and
// resizing with the mouse, editing in the edit dialog (double-click on an item),
// selecting, and deleting with an item's delete handle or the Delete key.
//
// Items are owned by the planner. An event handler may rebuild the items (clearItems)
// while the planner is still busy with the item it announced: the item then stays valid
// until the event has been delivered, and the planner only uses it again while it is
// still one of its items.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QAbstractScrollArea>
#include <QRect>
#include <QColor>
#include <QPalette>
#include <QString>
#include <memory>
#include <vector>

class QLabel;
class QMenu;

namespace quillet {

// One appointment on the planner. Colours are $AARRGGBB.
struct PlannerItem {
    // A colour of 0 is none chosen: the item is drawn in the theme's item colours.

    int Tag = 0;
    QString EventId; // the Google event an item shows in Google mode; empty otherwise
    QString Title;
    QString Text;
    QDateTime StartTime; // invalid: not set (the item is not drawn)
    QDateTime EndTime;   // invalid or not after StartTime: drawn one row high; less than a
                         // day after StartTime (it may pass midnight)
    quint32 TitleColor = 0;
    quint32 TitleFontColor = 0;
    quint32 Color = 0;
    quint32 FontColor = 0;
    bool Deletable = true;
};

class DayPlanner : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(QString styleName READ styleName WRITE setStyleName)
public:
    explicit DayPlanner(QWidget *parent = nullptr);

    // The colours an item is drawn in.
    struct ItemColours {
        QColor titleFill, titleText, fill, text;
    };
    static ItemColours itemColours(const PlannerItem &item, const QPalette &palette);
    ~DayPlanner() override;

    QString styleName() const { return m_styleName; }
    void setStyleName(const QString &name);

    // Time line: 96 rows of 15 minutes, 25 pixels each; delete handle 16 pixels.
    static constexpr int DisplayUnit = 15;
    static constexpr int DisplayEnd = 96;
    static constexpr int DisplayUnitSize = 25;
    static constexpr int DeleteAreaSize = 16;

    // What Return (or Insert) does with rows chosen with the keyboard: insert an empty
    // item at once, or ask in the insert dialog first.
    enum class KeyboardInsertMode { Selection, SelectionDialog };
    KeyboardInsertMode keyboardInsertMode() const { return m_keyboardInsertMode; }
    void setKeyboardInsertMode(KeyboardInsertMode mode) { m_keyboardInsertMode = mode; }

    // ---- items --------------------------------------------------------------------
    PlannerItem *addItem(); // a new item with the defaults above
    void clearItems();
    void removeItem(PlannerItem *item);
    int itemCount() const { return int(m_items.size()); }
    PlannerItem *item(int index) const;
    bool contains(const PlannerItem *item) const;
    int indexOf(const PlannerItem *item) const;
    PlannerItem *activeItem() const { return m_active; }
    // Makes item the active item and raises afterSelectItem (nullptr: none active).
    void selectItem(PlannerItem *item);

    // Changes inside the bracket are laid out and drawn once, when it closes.
    void beginUpdate();
    void endUpdate();
    // Redraw after item fields were changed directly.
    void refresh();

    // ---- what is shown --------------------------------------------------------------
    QDate displayDate() const { return m_date; }
    void setDisplayDate(const QDate &date);
    // Shows the day of `moment` with its time at the top.
    void setViewStart(const QDateTime &moment);
    // First row visible at the top (row 40 is 10:00).
    int viewRow() const;
    void setViewRow(int row);

    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    QMenu *popupMenu() const { return m_popupMenu; }

    // ---- geometry, in viewport coordinates ------------------------------------------
    QRect rowRect(int row) const;
    QRect itemRect(const PlannerItem *item) const; // empty when not on the shown day
    // The items on the shown day, by start time.
    std::vector<PlannerItem *> itemsOfTheDay() const;
    QRect deleteHandleRect(const PlannerItem *item) const;
    QDateTime timeOfRow(int row) const;

    // ---- what the user does (also driven by mouse and keys) ------------------------
    // Insert dialog for [start, end); on OK a new item is added and announced.
    void insertWithDialog(const QDateTime &start, const QDateTime &end);
    // Adds and announces an item for [start, end) with the given texts.
    void insertItem(const QDateTime &start, const QDateTime &end, const QString &title,
                    const QString &text);
    void editWithDialog(PlannerItem *item);
    // The delete handle: asks the owner (beforeDeleteItem), then removes the item
    // while the can-delete flag stays set.
    void deleteByUser(PlannerItem *item);
    // Applies a move or resize made with the mouse and announces it.
    void moveItem(PlannerItem *item, const QDateTime &start, const QDateTime &end);
    void sizeItem(PlannerItem *item, const QDateTime &start, const QDateTime &end);
    void setItemTimes(PlannerItem *item, const QDateTime &start, const QDateTime &end, bool resized);

    QSize sizeHint() const override { return {320, 420}; }

signals:
    // The user inserted `item` for [start, end) at position (column) `position`. The
    // planner selects the item afterwards (or, when the handler rebuilt the items, the
    // item with the same tag).
    void afterInsertItem(const QDateTime &start, const QDateTime &end, int position,
                         quillet::PlannerItem *item);
    // An item was moved, resized or edited.
    void itemChanged(quillet::PlannerItem *item);
    void afterSelectItem(quillet::PlannerItem *item);
    // Raised before the itemChanged of the same resize; the item holds the new times.
    void afterSizeItem(quillet::PlannerItem *item, const QDateTime &newStart,
                       const QDateTime &newEnd, int newPosition);
    // Clear *canDelete to keep the item. It starts as the item's Deletable.
    void beforeDeleteItem(quillet::PlannerItem *item, bool *canDelete);
    // The shown day changed (by setDisplayDate or setViewStart).
    void displayDateChanged(const QDate &date);
    // The items were placed anew (added, removed, changed, or another day shown).
    void itemsLaidOut();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    enum class Drag { None, Select, Move, Size };

    std::shared_ptr<PlannerItem> keep(const PlannerItem *item) const;
    void layoutItems();
    void updateScrollRange();
    void updateHeader();
    int labelWidth() const;
    int rowAt(int y) const; // clamped to 0..DisplayEnd-1
    PlannerItem *itemAt(const QPoint &pos) const;
    bool hasSelection() const { return m_selFirst >= 0; }
    void setSelection(int first, int last);
    void clearSelection();

    std::vector<std::shared_ptr<PlannerItem>> m_items;
    // Where each item of m_items is drawn, in content pixels (null: not on the shown day).
    std::vector<QRect> m_rects;
    // The items with a place (index into m_items, ascending): all that paint and hit-tests
    // look at.
    std::vector<int> m_shown;
    // Each item's index in m_items.
    QHash<const PlannerItem *, int> m_indexOf;
    PlannerItem *m_active = nullptr;
    QString m_styleName;
    QDate m_date;
    KeyboardInsertMode m_keyboardInsertMode = KeyboardInsertMode::SelectionDialog;
    QMenu *m_popupMenu = nullptr;
    QLabel *m_header = nullptr;
    int m_updateDepth = 0;

    int m_selFirst = -1, m_selLast = -1, m_selAnchor = -1;
    Drag m_drag = Drag::None;
    PlannerItem *m_dragItem = nullptr;
    int m_dragStartRow = 0;
    QDateTime m_dragStart, m_dragEnd;          // the item's times when the drag began
    QDateTime m_previewStart, m_previewEnd;    // where the drag would put it
};

// Holds a planner's update bracket (beginUpdate/endUpdate) for the life of the scope, so it
// closes however the scope ends.
class PlannerUpdate {
public:
    explicit PlannerUpdate(DayPlanner *planner) : m_planner(planner) { m_planner->beginUpdate(); }
    ~PlannerUpdate() { m_planner->endUpdate(); }
    PlannerUpdate(const PlannerUpdate &) = delete;
    PlannerUpdate &operator=(const PlannerUpdate &) = delete;

private:
    DayPlanner *m_planner;
};

} // namespace quillet
