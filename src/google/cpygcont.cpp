#include "cpygcont.h"

#include "ui_TCpyGCont1.h"

#include "appstate.h"

TCpyGCont1 *CpyGCont1 = nullptr;

TCpyGCont1::TCpyGCont1(quillet::AppState &state, QWidget *styleSource, QWidget *parent)
    : QDialog(parent), ui(new Ui::TCpyGCont1), m_state(state), m_styleSource(styleSource)
{
    ui->setupUi(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TCpyGCont1::OKBtnClick);
}

TCpyGCont1::~TCpyGCont1()
{
    delete ui;
    if (CpyGCont1 == this)
        CpyGCont1 = nullptr;
}

void TCpyGCont1::FormShow()
{
    if (m_styleSource)
        setStyleSheet(m_styleSource->styleSheet());
}

void TCpyGCont1::OKBtnClick()
{
    close();
}

void TCpyGCont1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}
