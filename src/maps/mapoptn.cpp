#include "mapoptn.h"

#include "ui_TMapOptn1.h"

#include "pemmo1.h"

TMapOptn1 *MapOptn1 = nullptr;

TMapOptn1::TMapOptn1(QWidget *parent) : QDialog(parent), ui(new Ui::TMapOptn1)
{
    ui->setupUi(this);
    setModal(false);
}

TMapOptn1::~TMapOptn1()
{
    delete ui;
    if (MapOptn1 == this)
        MapOptn1 = nullptr;
}

void TMapOptn1::FormShow()
{
    setStyleSheet(Pemmo1->styleSheet());
}

void TMapOptn1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}
