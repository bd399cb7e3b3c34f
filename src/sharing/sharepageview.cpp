/*
 * Creates the share page's designer form on this widget and hands its controls to the page
 * controller by filling a SharePageWidgets.
 */
#include "sharepageview.h"

#include "ui_SharePageView.h"

#include "sharepage.h"

namespace quillet {

SharePageView::SharePageView(QWidget *parent)
    : QWidget(parent), m_form(std::make_unique<Ui::SharePageView>()), ui(m_form.get())
{
    ui->setupUi(this);
}

SharePageView::~SharePageView() = default;

// SharePage copies the struct when it is built, so this must run before that; later changes to w
// do not reach the page.
void SharePageView::fill(SharePageWidgets &w)
{
    w.TabControl3 = ui->TabControl3;
    w.TabItem5 = ui->TabItem5;
    w.TabItem6 = ui->TabItem6;
    w.TabItem7 = ui->TabItem7;
    w.TreeView1 = ui->TreeView1;
    w.TreeView2 = ui->TreeView2;
    w.TreeView3 = ui->TreeView3;
    w.CHKALL = ui->CHKALL;
    w.SendBtn = ui->SendBtn;
    w.SendGoogBtn = ui->SendGoogBtn;
    w.Label29 = ui->Label29;
    w.Memo5 = ui->Memo5;
    w.Image5 = ui->Image5;
    w.Splitter5 = ui->Splitter5;
    w.CMBUSERS = ui->CMBUSERS;
    w.ConnectBtn = ui->ConnectBtn;
    w.Edit34 = ui->Edit34;
}

} // namespace quillet
