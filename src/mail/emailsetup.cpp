#include "emailsetup.h"

#include "ui_TEMailSet1.h"

#include "mailvars.h"
#include "pemmo1.h"

TEMailSet1 *EMailSet1 = nullptr;

TEMailSet1::TEMailSet1(QWidget *parent) : QDialog(parent), ui(new Ui::TEMailSet1)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // finished() is emitted for every way a dialog closes, including the close box.
    connect(this, &QDialog::finished, this, &TEMailSet1::FormClose);
    FormCreate();
}

TEMailSet1::~TEMailSet1()
{
    delete ui;
    if (EMailSet1 == this)
        EMailSet1 = nullptr;
}

void TEMailSet1::FormCreate()
{
    ui->cboAuthType->clear();
    ui->cboAuthType->addItems({QStringLiteral("None"), QStringLiteral("Simple Login")});
    // Closing writes what was posted but not yet written; reopening stands on the first
    // account in the table's order.
    Pemmo1->ClientDataSet4->close();
    Pemmo1->ClientDataSet4->open();
    // The password edits show the current account's plain passwords.
    ui->POPPassword->setText(POP_PASSWORD);
    ui->SMTPPassword->setText(SMTP_PASSWORD);
    Pemmo1->EMSETUP_FLG = true;
}

void TEMailSet1::FormShow()
{
    setStyleSheet(Pemmo1->styleSheet());
}

void TEMailSet1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TEMailSet1::FormClose()
{
    if (Pemmo1)
        Pemmo1->EMSETUP_FLG = false;
}
