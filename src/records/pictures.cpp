// The picture controls show the current record's own picture: they are reset on every
// change of current record, so one record's picture never reaches another record.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "imagecontrol.h"

namespace {

void showPicture(quillet::ImageControl *control, const quillet::ClientDataSet *table, int column)
{
    if (!table->active() || table->isEmpty() || table->isNull(column) ||
        !control->loadPng(table->value(column).toByteArray()))
        control->clear();
}

} // namespace

void TPemmo1::connectPictures()
{
    connect(ClientDataSet1, &quillet::ClientDataSet::currentChanged, this,
            [this] { showPicture(ui->ImageControl1, ClientDataSet1, 15); });
    connect(ClientDataSet3, &quillet::ClientDataSet::currentChanged, this,
            [this] { showPicture(ui->Image1, ClientDataSet3, 7); });
}
