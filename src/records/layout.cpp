// The main window's layout rules: edits, memos and lists follow the window's size.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include <QResizeEvent>
#include <cmath>

namespace {

// Nearest whole number, halves to even.
int roundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

void setWidth(QWidget *w, int width) { w->resize(width, w->height()); }
void setHeight(QWidget *w, int height) { w->resize(w->width(), height); }
void setLeft(QWidget *w, int left) { w->move(left, w->y()); }
void setTop(QWidget *w, int top) { w->move(w->x(), top); }
int bottom(const QWidget *w) { return w->y() + w->height(); }

} // namespace

void TPemmo1::SetupAddressTab()
{
    const int pw = ui->Panel1->width();
    const int ph = ui->Panel1->height();
    const int half = roundEven((pw - 125) / 2.0);
    setWidth(ui->Edit1, pw - 200);
    setLeft(ui->CMBSALT, ui->Edit1->x() + ui->Edit1->width() + 10);
    for (QWidget *w : {ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5})
        setWidth(w, pw - 120);
    setWidth(ui->Edit6, half);
    setWidth(ui->Edit7, ui->Edit6->width());
    setLeft(ui->Edit7, ui->Edit6->x() + ui->Edit6->width() + 5);
    setWidth(ui->Edit8, half);
    setWidth(ui->Edit9, half);
    setLeft(ui->Edit9, ui->Edit8->x() + ui->Edit6->width() + 5);
    setWidth(ui->Edit10, half);
    setWidth(ui->Edit11, half);
    setLeft(ui->Edit11, ui->Edit10->x() + ui->Edit6->width() + 5);
    setWidth(ui->Edit33, ui->Edit4->width());
    ui->Memo1->resize(pw - 117, ph - 350);
    setTop(ui->CHKNEWMAPNO, bottom(ui->Memo1) + 10);
    setTop(ui->CHKBRTHCRD, bottom(ui->CHKNEWMAPNO) + 14);
    setTop(ui->CHKBRTHGFT, bottom(ui->CHKNEWMAPNO) + 14);
    setTop(ui->CHKXMASCRD, bottom(ui->CHKBRTHCRD) + 14);
    setTop(ui->CHKXMASGFT, bottom(ui->CHKBRTHCRD) + 14);
    setTop(ui->Label10, bottom(ui->CHKXMASGFT) + 1);
}

void TPemmo1::FormResize()
{
    SetupAddressTab();
    const int W = width();
    const int H = height();
    const int p2w = ui->Panel2->width();
    setWidth(ui->Edit12, p2w - 145);
    setWidth(ui->Edit13, p2w - 145);
    for (QWidget *w : {ui->Edit19, ui->Edit20, ui->Edit21})
        setWidth(w, p2w - 65);
    ui->Memo3->resize(p2w - 145, ui->Panel2->height() - 150);
    setTop(ui->Label12, bottom(ui->Edit21) + 4);
    ui->Memo4->resize(W - 157, ui->Panel3->height() - 300);
    setTop(ui->Edit19, bottom(ui->Memo3) + 3);
    setTop(ui->Edit20, bottom(ui->Edit19) + 3);
    setTop(ui->Edit21, bottom(ui->Edit20) + 3);
    setTop(ui->Label24, bottom(ui->ListBox2) + 3);
    setTop(ui->Label26, ui->Edit19->y() + 3);
    setTop(ui->Label27, ui->Edit20->y() + 3);
    setTop(ui->Label28, ui->Edit21->y() + 3);
    for (QWidget *w : {ui->Edit15, ui->Edit16, ui->Edit17, ui->Edit18})
        setWidth(w, W - 160);
    setTop(ui->ListBox2, bottom(ui->Memo4) + 3);
    setWidth(ui->ListBox2, W - 160);
    setWidth(ui->ListBox3, W - 10);
    ui->CloudListView1->resize(W - 10, ui->Panel5->height() - 190);
    setWidth(ui->ListBox1, W - 95);
    for (QLineEdit *e : toAddressEdits())
        setWidth(e, W - 180);
    setWidth(ui->Edit32, W - 180);
    setHeight(ui->TreeView1, H - 200);
    setLeft(ui->Panel6, roundEven(W / 2.0) - roundEven(ui->Panel6->width() / 2.0));
    setLeft(ui->Panel7, roundEven(W / 2.0) - roundEven(ui->Panel7->width() / 2.0));
    setLeft(ui->Panel9, W - 620);
}

void TPemmo1::Panel1Resize()
{
    SetupAddressTab();
}

void TPemmo1::connectLayout()
{
    // The pages' panels get their sizes from the window's layout after the window itself
    // was resized, so their rules run again whenever one of them changes size.
    for (QWidget *w : {ui->Panel1, ui->Panel2, ui->Panel3, ui->Panel5, ui->ToolBar1})
        w->installEventFilter(this);
}

void TPemmo1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

bool TPemmo1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == ui->Panel1)
            Panel1Resize();
        else if (watched == ui->ToolBar1) // "Help" keeps to the right edge
            setLeft(ui->HelpBtn, ui->ToolBar1->width() - ui->HelpBtn->width() - 4);
        else if (watched == ui->Panel2 || watched == ui->Panel3 || watched == ui->Panel5)
            FormResize();
    }
    return QMainWindow::eventFilter(watched, event);
}
