#include "selcolor.h"

#include "ui_TSelColor1.h"

#include "colorpanel.h"
#include "pemmo1.h"


TSelColor1 *SelColor1 = nullptr;

TSelColor1::TSelColor1(QWidget *parent) : QDialog(parent), ui(new Ui::TSelColor1)
{
    ui->setupUi(this);
    connect(ui->SelectBtn, &QPushButton::clicked, this, &TSelColor1::SelectBtnClick);
    connect(ui->ExitBtn, &QPushButton::clicked, this, &TSelColor1::ExitBtnClick);
}

TSelColor1::~TSelColor1()
{
    delete ui;
    if (SelColor1 == this)
        SelColor1 = nullptr;
}

quint32 TSelColor1::color() const
{
    return ui->ColorPanel1->color();
}

void TSelColor1::FormShow()
{
    setStyleSheet(Pemmo1->styleSheet());
    ui->ColorPanel1->setColor(Pemmo1->state().WKCOLOR);
    Pemmo1->state().CANCEL_FLG = true;
}

void TSelColor1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TSelColor1::SelectBtnClick()
{
    Pemmo1->state().CANCEL_FLG = false;
    close();
}

void TSelColor1::ExitBtnClick()
{
    close();
}

bool TSelColor1::Pick(quint32 &colour)
{
    if (!SelColor1)
        return false;
    SelColor1->exec();
    const bool chosen = !Pemmo1->state().CANCEL_FLG;
    if (chosen)
        colour = SelColor1->color();
    Pemmo1->state().CANCEL_FLG = false;
    return chosen;
}
