// Opening the data files. Each opener names its table's file, so a table can be reopened
// on its file by closing it and calling the opener again.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include <QFileInfo>

using quillet::ClientDataSet;

namespace {

// Opens the table on its file, or creates it empty from its columns when the file is
// missing. A table that is already open is left as it is.
void openOrCreate(ClientDataSet *table, const QString &path)
{
    table->setFileName(path);
    if (table->active())
        return;
    if (QFileInfo::exists(path))
        table->open();
    else
        table->createDataSet();
}

} // namespace

void TPemmo1::OpenDataFile()
{
    openOrCreate(ClientDataSet1, ROOTPATH + FILE_DELIM + QStringLiteral("Addresses.cds"));
    if (ClientDataSet1->recordCount() > 0) {
        ClientDataSet1->edit();
        ui->Edit2->setFocus();
    } else {
        ClientDataSet1->append();
        ui->Edit1->setFocus();
    }
    ClientDataSet1->setIndexFieldNames(QStringLiteral("LastName;FirstName;Phone1"));
    LoadTreeView1();
    ClientDataSet1->first();
}

void TPemmo1::OpenDataFile2()
{
    openOrCreate(ClientDataSet2, ROOTPATH + FILE_DELIM + QStringLiteral("Schedules.cds"));
    if (ClientDataSet2->recordCount() > 0) {
        ClientDataSet2->setIndexFieldNames(QStringLiteral("Date;BTime;ETime"));
        ClientDataSet2->first();
        LoadSchdSelections();
        LoadPlanner();
        LoadTreeView2();
        ClientDataSet2->edit();
    } else {
        ClientDataSet2->append();
    }
}

void TPemmo1::OpenDataFile3()
{
    openOrCreate(ClientDataSet3, ROOTPATH + FILE_DELIM + QStringLiteral("Notes.cds"));
    if (ClientDataSet3->recordCount() > 0) {
        ClientDataSet3->setIndexFieldNames(QStringLiteral("NoteName"));
        LoadTreeView3();
        ClientDataSet3->first();
        ClientDataSet3->edit();
        ui->Memo3->setFocus();
    } else {
        ClientDataSet3->append();
        ui->Edit12->setFocus();
    }
}

void TPemmo1::OpenDataFile4()
{
    openOrCreate(ClientDataSet4, ROOTPATH + FILE_DELIM + QStringLiteral("EMailCfg.cds"));
    const int count = ClientDataSet4->recordCount();
    if (count == 0)
        return;
    ui->CMBEMAIL->clear();
    const int nameColumn = 0;
    for (int row = 0; row < count; ++row)
        ui->CMBEMAIL->addItem(ClientDataSet4->valueAt(row, nameColumn).toString());
    ClientDataSet4->first();
    GetConfigRecord(ClientDataSet4->text(nameColumn));
}

void TPemmo1::OpenDataFile7()
{
    openOrCreate(ClientDataSet7, ROOTPATH + FILE_DELIM + QStringLiteral("TranAddr.cds"));
}

void TPemmo1::OpenDataFile8()
{
    openOrCreate(ClientDataSet8, ROOTPATH + FILE_DELIM + QStringLiteral("TranSchd.cds"));
}

void TPemmo1::OpenDataFile9()
{
    openOrCreate(ClientDataSet9, ROOTPATH + FILE_DELIM + QStringLiteral("TranNote.cds"));
}

void TPemmo1::OpenDataFile10()
{
    openOrCreate(ClientDataSet10, ROOTPATH + FILE_DELIM + QStringLiteral("Letters.cds"));
    if (ClientDataSet10->recordCount() > 0) {
        ClientDataSet10->edit();
        ui->Edit14->setFocus();
    } else {
        ClientDataSet10->append();
        ui->Edit42->setFocus();
    }
    ClientDataSet10->setIndexFieldNames(QStringLiteral("LetterName"));
    ClientDataSet10->first();
}
