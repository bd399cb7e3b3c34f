/*
 * Shows a modal colour picker seeded from WKCOLOR on each show; showing sets CANCEL_FLG and only
 * Select clears it, so Pick, once exec returns, copies the panel's colour only after Select and
 * then resets the flag.
 */
#include "selcolor.h"

#include "ui_TSelColor1.h"

#include "appstate.h"
#include "colorpanel.h"

TSelColor1::TSelColor1(quillet::AppState &state, QWidget *styleSource, QWidget *parent)
    : QDialog(parent), ui(new Ui::TSelColor1), m_state(state), m_styleSource(styleSource)
{
    ui->setupUi(this);
    connect(ui->SelectBtn, &QPushButton::clicked, this, &TSelColor1::SelectBtnClick);
    connect(ui->ExitBtn, &QPushButton::clicked, this, &TSelColor1::ExitBtnClick);
}

TSelColor1::~TSelColor1()
{
    delete ui;
}

quint32 TSelColor1::color() const
{
    return ui->ColorPanel1->color();
}

void TSelColor1::FormShow()
{
    setStyleSheet(m_styleSource ? m_styleSource->styleSheet() : QString());
    ui->ColorPanel1->setColor(m_state.WKCOLOR);
    // Any close other than Select, whether Exit or the title bar, leaves this set and so reads as
    // a cancel.
    m_state.CANCEL_FLG = true;
}

void TSelColor1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TSelColor1::SelectBtnClick()
{
    m_state.CANCEL_FLG = false;
    close();
}

void TSelColor1::ExitBtnClick()
{
    close();
}

bool TSelColor1::Pick(quint32 &colour)
{
    exec();
    const bool chosen = !m_state.CANCEL_FLG;
    if (chosen)
        colour = color();
    m_state.CANCEL_FLG = false;
    return chosen;
}
