#include "messagewin.h"

#include "ui_TMessageWin1.h"

#include "pemmo1.h"

TMessageWin1 *MessageWin1 = nullptr;

TMessageWin1::TMessageWin1(QWidget *parent) : QDialog(parent), ui(new Ui::TMessageWin1)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->CornerButton1, &QPushButton::clicked, this, &TMessageWin1::CornerButton1Click);
    connect(ui->CornerButton2, &QPushButton::clicked, this, &TMessageWin1::CornerButton2Click);
    // "No" answers Return and has the focus when the window opens.
    ui->CornerButton2->setFocus();
    FormCreate();
}

TMessageWin1::~TMessageWin1()
{
    delete ui;
    if (MessageWin1 == this)
        MessageWin1 = nullptr;
}

void TMessageWin1::FormCreate()
{
    ui->Label1->setText(Pemmo1->state().MESSAGEWIN_MSG);
    move(Pemmo1->pos());
    Pemmo1->state().CANCEL_FLG = true;
}

void TMessageWin1::FormShow()
{
    setStyleSheet(Pemmo1->styleSheet());
}

void TMessageWin1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TMessageWin1::CornerButton1Click()
{
    Pemmo1->state().CANCEL_FLG = false;
    close();
}

void TMessageWin1::CornerButton2Click()
{
    Pemmo1->state().CANCEL_FLG = true;
    close();
}

bool TMessageWin1::Ask(const QString &question)
{
    Pemmo1->state().MESSAGEWIN_MSG = question;
    // Owned by the application: no parent. It deletes itself when closed, which may
    // happen inside exec(); nothing of it is touched afterwards.
    auto *window = new TMessageWin1();
    window->exec();
    return !Pemmo1->state().CANCEL_FLG;
}
