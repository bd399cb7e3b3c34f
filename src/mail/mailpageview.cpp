/*
 * Builds the e-mail page's controls from its designer form and hands the page's own widgets to the
 * MailPage controller as one Widgets record.
 */
#include "mailpageview.h"

namespace quillet {

MailPageView::MailPageView(QWidget *parent)
    : QWidget(parent), m_form(std::make_unique<Ui::MailPageView>()), ui(m_form.get())
{
    ui->setupUi(this);
}

MailPageView::~MailPageView() = default;

MailPage::Widgets MailPageView::pageWidgets() const
{
    MailPage::Widgets w;
    w.StringGrid3 = ui->StringGrid3;
    w.Edit15 = ui->Edit15;
    w.Edit16 = ui->Edit16;
    w.Edit17 = ui->Edit17;
    w.Edit18 = ui->Edit18;
    w.Memo4 = ui->Memo4;
    w.ListBox2 = ui->ListBox2;
    w.SaveAttBtn = ui->SaveAttBtn;
    w.AttachBtn = ui->AttachBtn;
    w.DellAttBtn = ui->DellAttBtn;
    w.ViewBtn = ui->ViewBtn;
    w.DellMsgBtn = ui->DellMsgBtn;
    w.Label24 = ui->Label24;
    w.Label25 = ui->Label25;
    w.AniIndicator1 = ui->AniIndicator1;
    w.Panel3 = ui->Panel3;
    return w;
}

} // namespace quillet
