#include "showmap.h"

#include "ui_TShowMap1.h"

#include "pemmo1.h"

TShowMap1 *ShowMap1 = nullptr;

TShowMap1::TShowMap1(QWidget *parent) : QDialog(parent), ui(new Ui::TShowMap1)
{
    ui->setupUi(this);
    setModal(false);
}

TShowMap1::~TShowMap1()
{
    delete ui;
    if (ShowMap1 == this)
        ShowMap1 = nullptr;
}

void TShowMap1::FormShow()
{
    setStyleSheet(Pemmo1->styleSheet());
}

void TShowMap1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}
