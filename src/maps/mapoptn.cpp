#include "mapoptn.h"

#include "ui_TMapOptn1.h"

#include <algorithm>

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
}

void TMapOptn1::FormShow()
{
    if (m_styleSource)
        setStyleSheet(m_styleSource->styleSheet());
    // "Exit" gets the room its caption needs in the current style, keeping its right edge.
    for (QToolButton *b : {ui->ExitBtn, ui->ExitBtn2}) {
        const int right = b->x() + b->width();
        const int width = std::max(24, b->sizeHint().width());
        b->setGeometry(right - width, b->y(), width, b->height());
    }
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
