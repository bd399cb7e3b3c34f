#include "selfont.h"

#include "ui_TSelFont1.h"

#include "colorpanel.h"
#include "pemmo1.h"

TSelFont1 *SelFont1 = nullptr;

TSelFont1::TSelFont1(QWidget *parent) : QDialog(parent), ui(new Ui::TSelFont1)
{
    ui->setupUi(this);
}

TSelFont1::~TSelFont1()
{
    delete ui;
    if (SelFont1 == this)
        SelFont1 = nullptr;
}

void TSelFont1::showEvent(QShowEvent *event)
{
    setStyleSheet(Pemmo1->styleSheet());
    QDialog::showEvent(event);
}
