#pragma once
// What the schedule page's planner asks of Google Calendar while the planner shows a
// Google calendar (USEGOGSCHD_FLG): the planner's own handlers call these in place of
// writing the appointments table. A planner item shown from Google carries its event's
// ID (PlannerItem::EventId), and a change or delete acts on that event only.

#include <QDateTime>

namespace quillet {
struct PlannerItem;
}

namespace quillet::google {

class GoogleCalendarLink {
public:
    virtual ~GoogleCalendarLink() = default;
    // Rebuilds the planner's items from the loaded events of the chosen calendar.
    virtual void LoadPlanner2() = 0;
    // A new item: a new event in the chosen calendar (nothing without a chosen calendar).
    virtual void Planner1AfterInsertItem(const QDateTime &startTime, const QDateTime &endTime,
                                         quillet::PlannerItem *item) = 0;
    // A moved, resized or edited item: its event takes the item's title, text and times.
    virtual void Planner1ItemChanged(quillet::PlannerItem *item) = 0;
    // The delete handle: asks Yes/No; on Yes the item's event is deleted in Google.
    // *canDelete is cleared on No.
    virtual void Planner1BeforeDeleteItem(quillet::PlannerItem *item, bool *canDelete) = 0;
    // The toolbar's Delete on the Schedule page: asks Yes/No, deletes the active item's
    // event in Google and rebuilds the planner.
    virtual void deleteActiveItem(quillet::PlannerItem *item) = 0;
};

} // namespace quillet::google
