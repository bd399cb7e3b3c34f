#include "helpwin.h"

#include "ui_THelpWin1.h"

#include "pemmo1.h"

THelpWin1 *HelpWin1 = nullptr;

THelpWin1::THelpWin1(QWidget *parent) : QDialog(parent), ui(new Ui::THelpWin1)
{
    ui->setupUi(this);
    FormCreate();
}

THelpWin1::~THelpWin1()
{
    delete ui;
    if (HelpWin1 == this)
        HelpWin1 = nullptr;
    if (Pemmo1)
        Pemmo1->HELPWIN_FLG = false;
}

void THelpWin1::FormCreate()
{
    Pemmo1->HELPWIN_FLG = true;
    move(Pemmo1->pos());
    ui->ListBox1->setCurrentRow(0);
    Pemmo1->FRMPRNT_FLG = false;
}

void THelpWin1::FormShow()
{
    setStyleSheet(Pemmo1->styleSheet());
}

void THelpWin1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}
