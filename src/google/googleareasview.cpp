/*
 * Hosts the GoogleAreasView form and hands its Google contact and calendar controls to a
 * GooglePageWidgets through fill().
 */
#include "googleareasview.h"

#include "ui_GoogleAreasView.h"

#include "googlepage.h"

namespace quillet::google {

// ui is set from m_form.get() in the initialiser list, which works only because m_form is declared
// before ui.
GoogleAreasView::GoogleAreasView(QWidget *parent)
    : QWidget(parent), m_form(std::make_unique<Ui::GoogleAreasView>()), ui(m_form.get())
{
    ui->setupUi(this);
}

GoogleAreasView::~GoogleAreasView() = default;

// Members of w other than these eleven keep their values.
void GoogleAreasView::fill(GooglePageWidgets &w)
{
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
}

} // namespace quillet::google
