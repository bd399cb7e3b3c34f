// The schedule page's planner. Filling it from the appointments comes with the planner
// itself; until then the appointments are kept and listed on the share page only.

#include "pemmo1.h"

void TPemmo1::LoadSchdSelections()
{
    BEG_TIME.clear();
    END_TIME.clear();
}

void TPemmo1::LoadPlanner() {}

void TPemmo1::LoadPlanner2() {}

// Deletes the appointment of the planner's active item (its tag is the record's ID).
// The planner holds no items yet, so there is nothing to delete.
void TPemmo1::deleteActiveAppointment() {}
