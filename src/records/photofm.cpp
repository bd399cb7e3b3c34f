#include "photofm.h"

#include "ui_TPhotoFm1.h"

#include "imagecontrol.h"
#include "pemmo1.h"

TPhotoFm1 *PhotoFm1 = nullptr;

TPhotoFm1::TPhotoFm1(QWidget *parent) : QDialog(parent), ui(new Ui::TPhotoFm1)
{
    ui->setupUi(this);
    setModal(false);
}

TPhotoFm1::~TPhotoFm1()
{
    delete ui;
    if (PhotoFm1 == this)
        PhotoFm1 = nullptr;
}

void TPhotoFm1::FormShow()
{
    setStyleSheet(Pemmo1->styleSheet());
}

void TPhotoFm1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}
