// Record hooks: defaults of new records, last-updated stamps, pictures into their
// columns, the count of posted contacts and the letters' names.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "mailpage.h"

#include "datetimetext.h"
#include "imagecontrol.h"
#include "pictures.h"
#include "samplecolors.h"

using quillet::ClientDataSet;
using quillet::DateTimeText;

namespace {

enum ContactColumn { cSalutation = 4, cPicture = 15, cLastUpdated = 16 };
enum AppointmentColumn { aTitleBkClr = 7, aTitleFntClr = 8, aSchdBkClr = 9, aSchdFntClr = 10 };
enum NoteColumn { nNoteName = 1, nPicture1 = 7, nLastUpdated = 8 };
enum AccountColumn { acPOPPort = 2, acSMTPPort = 7, acSMTPType = 8, acLastUpdated = 11 };
enum LetterColumn { lLetterName = 1, lLetterDesc = 2, lDateCreated = 15, lLastUpdated = 16 };

} // namespace

void TPemmo1::ClientDataSet1NewRecord(ClientDataSet &ds)
{
    ui->ImageControl1->clear();
    if (m_state.SKIP_FLG)
        return;
    ui->CMBSALT->setCurrentIndex(0);
    ds.setValue(cSalutation, ui->CMBSALT->itemText(0));
}

void TPemmo1::ClientDataSet1BeforePost(ClientDataSet &ds)
{
    if (m_state.SKIP_FLG)
        return;
    storePicture(ds, cPicture, ui->ImageControl1);
    ds.setValue(cLastUpdated, DateTimeText::stamp());
}

void TPemmo1::ClientDataSet1AfterPost(ClientDataSet &)
{
    m_state.ADDRESSUPD_FLG = true;
    ++m_state.WKCOUNTER;
}

void TPemmo1::ClientDataSet2NewRecord(ClientDataSet &ds)
{
    if (m_state.SKIP_FLG)
        return;
    // 0 where no appointment colour was chosen: the planner shows the theme's.
    using samplecolors::chosenColor;
    ds.setValue(aTitleBkClr, static_cast<qint64>(chosenColor(ui->Edit36)));
    ds.setValue(aTitleFntClr, static_cast<qint64>(chosenColor(ui->Edit37)));
    ds.setValue(aSchdBkClr, static_cast<qint64>(chosenColor(ui->Edit38)));
    ds.setValue(aSchdFntClr, static_cast<qint64>(chosenColor(ui->Edit39)));
}

// Appointments get their dates, times, texts and stamps from their writers.
void TPemmo1::ClientDataSet2BeforePost(ClientDataSet &) {}
void TPemmo1::ClientDataSet2bBeforePost(ClientDataSet &) {}

void TPemmo1::ClientDataSet3NewRecord(ClientDataSet &ds)
{
    ui->Image1->fill(0xFFF0F8FFu);
    ui->Image1->update();
    if (m_state.SKIP_FLG)
        return;
    ds.setValue(nNoteName, QStringLiteral("New Note"));
    ds.setValue(nLastUpdated, DateTimeText::stamp());
}

void TPemmo1::ClientDataSet3BeforePost(ClientDataSet &ds)
{
    if (m_state.SKIP_FLG)
        return;
    storePicture(ds, nPicture1, ui->Image1);
    ds.setValue(nLastUpdated, DateTimeText::stamp());
}

void TPemmo1::ClientDataSet4NewRecord(ClientDataSet &ds)
{
    ds.setValue(acPOPPort, 110);
    ds.setValue(acSMTPPort, 25);
    ds.setValue(acSMTPType, QStringLiteral("Simple Login"));
}

void TPemmo1::ClientDataSet4BeforePost(ClientDataSet &ds)
{
    ds.setValue(acLastUpdated, DateTimeText::stamp());
    // The passwords go to the secret store, never into the file.
    m_mailPage->StoreAccountPasswords(ds);
}

void TPemmo1::ClientDataSet10NewRecord(ClientDataSet &ds)
{
    ds.setValue(lLetterName, QStringLiteral("New Letter") + QString::number(m_state.WKCOUNTER));
    ds.setValue(lLetterDesc,
                QStringLiteral("New Letter %1 Description").arg(m_state.WKCOUNTER));
    ds.setValue(lLastUpdated, DateTimeText::parseDateTime(DateTimeText::stamp()));
    // Through their bindings the first entries become the new letter's greeting,
    // closing, punctuation and salutation format.
    const struct {
        QComboBox *combo;
        int column;
    } choices[] = {{ui->LettersPageView->ui->CMBGRTCLN, 7},
                   {ui->LettersPageView->ui->CMBCLOSE, 14},
                   {ui->LettersPageView->ui->CMBSALPNC, 5},
                   {ui->LettersPageView->ui->CMBSALTNFMT, 6}};
    for (const auto &c : choices) {
        c.combo->setCurrentIndex(0);
        ds.setValue(c.column, c.combo->itemText(0));
    }
}

void TPemmo1::ClientDataSet10BeforePost(ClientDataSet &ds)
{
    ds.setValue(lDateCreated, DateTimeText::stamp());
}
