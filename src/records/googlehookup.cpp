// The Google areas of the share page and the planner's Google mode: the window hands the
// controller its widgets and what only the window can do.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "bindings.h"
#include "googlepage.h"
#include "samplecolors.h"

void TPemmo1::createGooglePage()
{
    quillet::google::GooglePageWidgets w;
    w.window = this;
    w.TabControl3 = ui->TabControl3;
    w.TabItem5 = ui->TabItem5;
    w.TabItem6 = ui->TabItem6;
    w.TreeView1 = ui->TreeView1;
    w.TreeView2 = ui->TreeView2;
    w.TGConnectBtn2 = ui->TGConnectBtn2;
    w.ImportFileBtn2 = ui->ImportFileBtn2;
    w.ExportFileBtn2 = ui->ExportFileBtn2;
    w.DelGContctBtn = ui->DelGContctBtn;
    w.ListBox3 = ui->ListBox3;
    w.TGConnectBtn = ui->TGConnectBtn;
    w.CMBCALNDRS = ui->CMBCALNDRS;
    w.ImportFileBtn = ui->ImportFileBtn;
    w.ExportFileBtn = ui->ExportFileBtn;
    w.DelGSchdBtn = ui->DelGSchdBtn;
    w.CloudListView1 = ui->CloudListView1;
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
