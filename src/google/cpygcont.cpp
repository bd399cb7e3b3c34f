#include "cpygcont.h"

#include "ui_TCpyGCont1.h"

#include "pemmo1.h"

TCpyGCont1 *CpyGCont1 = nullptr;

TCpyGCont1::TCpyGCont1(QWidget *parent) : QDialog(parent), ui(new Ui::TCpyGCont1)
{
    ui->setupUi(this);
}

TCpyGCont1::~TCpyGCont1()
{
    delete ui;
    if (CpyGCont1 == this)
        CpyGCont1 = nullptr;
}

void TCpyGCont1::FormShow()
{
    setStyleSheet(Pemmo1->styleSheet());
}

void TCpyGCont1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}
