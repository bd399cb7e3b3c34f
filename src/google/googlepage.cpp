#include "googlepage.h"

#include <QCalendarWidget>

namespace quillet::google {

GooglePage::GooglePage(Store &store, AppState &state, const GooglePageWidgets &w, const GooglePageHost &host,
                       QObject *parent)
    : QObject(parent)
{
    m_contactsArea = new GoogleContactsArea(
        store, state,
        {w.window, w.TabControl3, w.TabItem5, w.TreeView1, w.TGConnectBtn2, w.ImportFileBtn2, w.ExportFileBtn2,
         w.DelGContctBtn, w.ListBox3},
        {host.LoadTreeView1, host.refreshContacts}, this);
    QCalendarWidget *month = w.Calendar1;
    m_calendarArea = new GoogleCalendarArea(
        store, state,
        {w.window, w.TabControl3, w.TabItem6, w.TreeView2, w.TGConnectBtn, w.CMBCALNDRS, w.ImportFileBtn,
         w.ExportFileBtn, w.DelGSchdBtn, w.CloudListView1},
        {host.LoadPlanner, host.appointmentColours, [month] { return month->selectedDate(); }}, this);
    m_calendarLink = new GoogleCalendarLink(state, *m_calendarArea, {w.window, w.Planner1, w.Calendar1}, this);
}

GooglePage::~GooglePage() = default;

void GooglePage::setBrowser(const GoogleAuth::Browser &browser)
{
    m_contactsArea->setBrowser(browser);
    m_calendarArea->setBrowser(browser);
}

} // namespace quillet::google
