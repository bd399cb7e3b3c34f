#include "mapoptn.h"

#include "ui_TMapOptn1.h"

TMapOptn1 *MapOptn1 = nullptr;

TMapOptn1::TMapOptn1(QWidget *styleSource, QWidget *parent)
    : QDialog(parent), ui(new Ui::TMapOptn1), m_styleSource(styleSource)
{
    ui->setupUi(this);
    setModal(false);
    connect(ui->ExitBtn, &QToolButton::clicked, this, &TMapOptn1::ExitBtnClick);
}

TMapOptn1::~TMapOptn1()
{
    delete ui;
    if (MapOptn1 == this)
        MapOptn1 = nullptr;
}

void TMapOptn1::FormShow()
{
    if (m_styleSource)
        setStyleSheet(m_styleSource->styleSheet());
}

void TMapOptn1::ExitBtnClick()
{
    close(); // hides: the window lives for the whole run
}

void TMapOptn1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}
