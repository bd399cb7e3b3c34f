// Opening the data files: the store opens each file, the window sets the table's state and
// order and fills what shows it. A table is reopened by closing it and calling its opener.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "mailpage.h"

#include <QFileInfo>

using quillet::ClientDataSet;

void TPemmo1::OpenDataFile()
{
    // The final order is set before the table is read, so the records are sorted once.
    if (!m_store.ClientDataSet1->active())
        m_store.ClientDataSet1->setIndexFieldNames(QStringLiteral("LastName;FirstName;Phone1"));
    // If the table was inactive before this call, the index order set above is already in place
    // when the store reads the file.
    m_store.OpenDataFile();
    // With records, the current record is put into edit and Edit2 gets focus; for an empty table,
    // append runs the new-record hook and Edit1 gets focus.
    if (m_store.ClientDataSet1->recordCount() > 0) {
        m_store.ClientDataSet1->edit();
        ui->Edit2->setFocus();
    } else {
        m_store.ClientDataSet1->append();
        ui->Edit1->setFocus();
    }
    // Set again whatever the earlier state, so a table that was already active also ends up in
    // this order.
    m_store.ClientDataSet1->setIndexFieldNames(QStringLiteral("LastName;FirstName;Phone1"));
    LoadTreeView1();
    m_store.ClientDataSet1->first();
}

void TPemmo1::OpenDataFile2()
{
    m_store.OpenDataFile2();
    if (m_store.ClientDataSet2->recordCount() > 0) {
        // Here the order is set only when records exist and only after the file is read, so an
        // empty table keeps the order it opened with.
        m_store.ClientDataSet2->setIndexFieldNames(QStringLiteral("Date;BTime;ETime"));
        m_store.ClientDataSet2->first();
        LoadSchdSelections();
        LoadPlanner();
        LoadTreeView2();
        // The loaders run while the first record is current; edit comes after them.
        m_store.ClientDataSet2->edit();
    } else {
        m_store.ClientDataSet2->append();
    }
}

void TPemmo1::OpenDataFile3()
{
    m_store.OpenDataFile3();
    if (m_store.ClientDataSet3->recordCount() > 0) {
        m_store.ClientDataSet3->setIndexFieldNames(QStringLiteral("NoteName"));
        LoadTreeView3();
        m_store.ClientDataSet3->first();
        m_store.ClientDataSet3->edit();
        ui->Memo3->setFocus();
    } else {
        m_store.ClientDataSet3->append();
        ui->Edit12->setFocus();
    }
}

void TPemmo1::OpenDataFile4()
{
    m_store.OpenDataFile4();
    const int count = m_store.ClientDataSet4->recordCount();
    // An empty accounts table leaves CMBEMAIL and the mail page as they were.
    if (count == 0)
        return;
    ui->CMBEMAIL->clear();
    const int nameColumn = 0;
    // Names are read by row position from column 0, so the list follows the table's row order.
    for (int row = 0; row < count; ++row)
        ui->CMBEMAIL->addItem(m_store.ClientDataSet4->valueAt(row, nameColumn).toString());
    m_store.ClientDataSet4->first();
    // The name in the first record chooses which account configuration the mail page loads.
    m_mailPage->GetConfigRecord(m_store.ClientDataSet4->text(nameColumn));
}

void TPemmo1::OpenDataFile7()
{
    m_store.OpenDataFile7();
}

void TPemmo1::OpenDataFile8()
{
    m_store.OpenDataFile8();
}

void TPemmo1::OpenDataFile9()
{
    m_store.OpenDataFile9();
}

void TPemmo1::OpenDataFile10()
{
    m_store.OpenDataFile10();
    if (m_store.ClientDataSet10->recordCount() > 0) {
        m_store.ClientDataSet10->edit();
        ui->LettersPageView->ui->Edit14->setFocus();
    } else {
        m_store.ClientDataSet10->append();
        ui->LettersPageView->ui->Edit42->setFocus();
    }
    // As with contacts, the order is applied after edit or append, and then the table moves to its
    // first record.
    m_store.ClientDataSet10->setIndexFieldNames(QStringLiteral("LetterName"));
    m_store.ClientDataSet10->first();
}
