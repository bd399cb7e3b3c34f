/*
 * A dialog whose only behaviour is taking its style source's style sheet on each show, or none
 * once that window is gone.
 */
#include "selfont.h"

#include "ui_TSelFont1.h"

#include "colorpanel.h"

TSelFont1::TSelFont1(QWidget *styleSource, QWidget *parent)
    : QDialog(parent), ui(new Ui::TSelFont1), m_styleSource(styleSource)
{
    ui->setupUi(this);
}

TSelFont1::~TSelFont1()
{
    delete ui;
}

void TSelFont1::showEvent(QShowEvent *event)
{
    setStyleSheet(m_styleSource ? m_styleSource->styleSheet() : QString());
    QDialog::showEvent(event);
}
