#include "prntprmpt.h"

#include "ui_TPrntPrmpt1.h"

#include "clientdataset.h"
#include "pemmo1.h"

TPrntPrmpt1 *PrntPrmpt1 = nullptr;

TPrntPrmpt1::TPrntPrmpt1(QWidget *parent) : QDialog(parent), ui(new Ui::TPrntPrmpt1)
{
    ui->setupUi(this);
    FormCreate();
}

TPrntPrmpt1::~TPrntPrmpt1()
{
    delete ui;
    if (PrntPrmpt1 == this)
        PrntPrmpt1 = nullptr;
}

void TPrntPrmpt1::fillColumnList(QListWidget *list, const quillet::ClientDataSet *table,
                                 int dropLast)
{
    const QList<quillet::FieldDef> &fields = table->fields();
    for (int pos = 0; pos < fields.size() - dropLast; ++pos)
        list->addItem(fields.at(pos).name);
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void TPrntPrmpt1::FormCreate()
{
    move(Pemmo1->pos());
    for (QListWidget *list : {ui->ListBox1, ui->ListBox2, ui->ListBox3, ui->ListBox4,
                              ui->ListBox5, ui->ListBox6})
        list->clear();
    // Contacts: ID through SndBrthCrd (the last three flags are left out).
    // Appointments and notes: every column but the last.
    fillColumnList(ui->ListBox1, Pemmo1->ClientDataSet1, 3);
    fillColumnList(ui->ListBox3, Pemmo1->ClientDataSet2, 1);
    fillColumnList(ui->ListBox5, Pemmo1->ClientDataSet3, 1);
}

void TPrntPrmpt1::FormShow()
{
    setStyleSheet(Pemmo1->styleSheet());
}

void TPrntPrmpt1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}
