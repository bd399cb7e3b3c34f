// The window's side of the record hooks (RecordHooks): what its controls answer when a
// table starts a new record or posts one.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "mailpage.h"

#include "imagecontrol.h"
#include "pictures.h"
#include "recordhooks.h"
#include "samplecolors.h"

using quillet::ClientDataSet;

void TPemmo1::setTableHooks()
{
    quillet::RecordHooks::Window w;
    w.clearContactPicture = [this] { ui->ImageControl1->clear(); };
    w.firstSalutation = [this] {
        ui->CMBSALT->setCurrentIndex(0);
        return ui->CMBSALT->itemText(0);
    };
    w.storeContactPicture = [this](ClientDataSet &ds, int column) { storePicture(ds, column, ui->ImageControl1); };
    w.storeNotePicture = [this](ClientDataSet &ds, int column) { storePicture(ds, column, ui->Image1); };
    w.appointmentColours = [this] {
        using samplecolors::chosenColor;
        return std::array<qint64, 4>{chosenColor(ui->Edit36), chosenColor(ui->Edit37), chosenColor(ui->Edit38),
                                     chosenColor(ui->Edit39)};
    };
    w.clearNotePicture = [this] {
        ui->Image1->fill(0xFFF0F8FFu);
        ui->Image1->update();
    };
    w.storeAccountPasswords = [this](ClientDataSet &ds) { m_mailPage->StoreAccountPasswords(ds); };
    // Through their bindings the first entries become the new letter's greeting, closing,
    // punctuation and salutation format.
    w.firstLetterChoices = [this] {
        QComboBox *const lists[] = {ui->LettersPageView->ui->CMBGRTCLN, ui->LettersPageView->ui->CMBCLOSE, ui->LettersPageView->ui->CMBSALPNC, ui->LettersPageView->ui->CMBSALTNFMT};
        std::array<QString, 4> first;
        for (int i = 0; i < 4; ++i) {
            lists[i]->setCurrentIndex(0);
            first[i] = lists[i]->itemText(0);
        }
        return first;
    };
    m_recordHooks = std::make_unique<quillet::RecordHooks>(m_store, m_state, std::move(w));
}
