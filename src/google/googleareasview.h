#pragma once
// The Google areas of the share page: signing in to Google Contacts, importing, exporting
// and deleting contacts there with their list (ListBox3); signing in to Google Calendar,
// the calendars (CMBCALNDRS), importing, exporting and deleting appointments with the
// chosen calendar's events (CloudListView1). A widget of its own, which the main window
// puts into the share page's Google frame (Panel12).

#include "ui_GoogleAreasView.h"

#include <QWidget>

#include <memory>

namespace quillet::google {

struct GooglePageWidgets;

class GoogleAreasView : public QWidget {
    Q_OBJECT
public:
    explicit GoogleAreasView(QWidget *parent = nullptr);
    ~GoogleAreasView() override;

    // Puts the areas' controls into `w`; the share lists and the planner are left.
    void fill(GooglePageWidgets &w);

private:
    std::unique_ptr<Ui::GoogleAreasView> m_form; // declared before `ui`

public:
    Ui::GoogleAreasView *const ui;
};

} // namespace quillet::google
