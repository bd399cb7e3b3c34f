/*
 * Builds the non-modal photo dialog from its form and, on every show, copies the style sheet of
 * its style source, or clears it once that source is gone.
 */
#include "photofm.h"

#include "ui_TPhotoFm1.h"

#include "imagecontrol.h"

TPhotoFm1::TPhotoFm1(QWidget *styleSource, QWidget *parent)
    : QDialog(parent), ui(new Ui::TPhotoFm1), m_styleSource(styleSource)
{
    ui->setupUi(this);
    setModal(false);
}

TPhotoFm1::~TPhotoFm1()
{
    delete ui;
}

void TPhotoFm1::FormShow()
{
    setStyleSheet(m_styleSource ? m_styleSource->styleSheet() : QString());
}

void TPhotoFm1::showEvent(QShowEvent *event)
{
    // Runs on every show, not only the first, so later style changes of the source are picked up.
    FormShow();
    QDialog::showEvent(event);
}
