// The form letters' return address, taken from a contact picked on the Options tab.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "errordisplay.h"
#include "secondcursor.h"

#include <QComboBox>

void TPemmo1::connectPrinting()
{
    // Only a pick by the user counts: rebuilding the list must not rewrite the letter.
    connect(ui->CMBADDR, &QComboBox::activated, this,
            [this] { quillet::guarded(this, [this] { CMBADDRChange(); }); });
}

void TPemmo1::CMBADDRChange()
{
    if (ui->CMBADDR->currentIndex() < 0)
        return;
    m_state.FRMLTRADDRID = ui->CMBADDR->currentData().toInt();
    quillet::SecondCursor contacts(m_store.ClientDataSet1b, m_store.ClientDataSet1->fileName());
    if (!contacts.find(m_state.FRMLTRADDRID))
        return;
    const quillet::ClientDataSet &contact = contacts.table();
    m_store.ClientDataSet10->edit();
    // Contact column -> letter column; a contact column that is not set leaves the
    // letter's as it was.
    static const std::pair<const char *, const char *> copies[] = {
        {"LastName", "FrmLtrName"}, {"FirstName", "FrmLtAName"},
        {"Address", "FrmLtrAddress"}, {"City", "FrmLtrCity"},
        {"StateProv", "FrmLtrState"}, {"ZipCode", "FrmLtrZip"}};
    for (const auto &[from, to] : copies) {
        const QVariant value = contact.value(QString::fromLatin1(from));
        if (value.isValid() && !value.isNull())
            m_store.ClientDataSet10->setValue(QString::fromLatin1(to), value);
    }
}
