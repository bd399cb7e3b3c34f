// The Google areas of the share page and the planner's Google mode: the window puts the
// areas' widget into the share page's Google frame and hands the controller its widgets
// and what only the window can do.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "bindings.h"
#include "googleareasview.h"
#include "googlepage.h"
#include "samplecolors.h"
#include "sharepageview.h"

#include <QVBoxLayout>

void TPemmo1::createGooglePage()
{
    quillet::google::GooglePageWidgets w;
    w.window = this;
    w.TabControl3 = ui->SharePageView->ui->TabControl3;
    w.TabItem5 = ui->SharePageView->ui->TabItem5;
    w.TabItem6 = ui->SharePageView->ui->TabItem6;
    w.TreeView1 = ui->SharePageView->ui->TreeView1;
    w.TreeView2 = ui->SharePageView->ui->TreeView2;
    // The Google areas fill the share page's Google frame.
    QFrame *frame = ui->SharePageView->ui->Panel12;
    m_googleAreasView = new quillet::google::GoogleAreasView(frame);
    auto *areas = new QVBoxLayout(frame);
    areas->setContentsMargins(0, 0, 0, 0);
    areas->setSpacing(0);
    areas->addWidget(m_googleAreasView);
    m_googleAreasView->fill(w);
    w.Planner1 = ui->Planner1;
    w.Calendar1 = ui->Calendar1;
    quillet::google::GooglePageHost host;
    host.LoadPlanner = [this] { LoadPlanner(); };
    host.LoadTreeView1 = [this] { LoadTreeView1(); };
    host.refreshContacts = [this] { m_contactsBinder->refresh(); };
    host.appointmentColours = [this] {
        return quillet::google::AppointmentColours{
            samplecolors::fontColor(ui->Edit36), samplecolors::fontColor(ui->Edit37),
            samplecolors::fontColor(ui->Edit38), samplecolors::fontColor(ui->Edit39)};
    };
    m_googlePage = new quillet::google::GooglePage(m_store, m_state, w, std::move(host), this);
}
