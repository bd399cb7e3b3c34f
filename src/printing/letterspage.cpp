/*
 * Turns the main window's letter and label controls into plain values for printing. Widgets::of
 * copies the control pointers out of the two views' generated forms. LettersPage keeps that copy
 * and reads the controls only when asked, so letterContent and labelSettings give what the
 * controls hold at call time. printWindowSources hands out callbacks that capture this page, so
 * the page must outlive whatever holds them. CMBADDRChange copies the picked contact into the
 * letter table's edit buffer.
 */
#include "letterspage.h"

#include "appstate.h"
#include "bindings.h"
#include "labelsettingsview.h"
#include "letterspageview.h"
#include "prntprmpt.h"
#include "secondcursor.h"
#include "store.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace quillet {

LettersPage::Widgets LettersPage::Widgets::of(QWidget *window, QComboBox *CMBADDR,
                                               const LettersPageView &letters,
                                               const LabelSettingsView &labels)
{
    const Ui::LettersPageView *l = letters.ui;
    const Ui::LabelSettingsView *s = labels.ui;
    Widgets w;
    w.window = window;
    w.CMBADDR = CMBADDR;
    w.DateEdit1 = l->DateEdit1;
    w.SPNINCHTOP = l->SPNINCHTOP;
    w.Edit43 = l->Edit43;
    w.Edit44 = l->Edit44;
    w.Edit47 = l->Edit47;
    w.Edit46 = l->Edit46;
    w.Edit48 = l->Edit48;
    w.CMBGRTCLN = l->CMBGRTCLN;
    w.CMBSALTNFMT = l->CMBSALTNFMT;
    w.CMBSALPNC = l->CMBSALPNC;
    w.Memo2 = l->Memo2;
    w.CMBCLOSE = l->CMBCLOSE;
    w.Edit50 = l->Edit50;
    w.SPNLBLROWS = s->SPNLBLROWS;
    w.SPNLBLCOLS = s->SPNLBLCOLS;
    w.SPNLBLCTOP = s->SPNLBLCTOP;
    w.SPNLBLLTOP = s->SPNLBLLTOP;
    w.SPNLBLCLFT = s->SPNLBLCLFT;
    w.SPNLBLLLFT = s->SPNLBLLLFT;
    w.SPNLBLROWSPC = s->SPNLBLROWSPC;
    w.SPNLBLCOLSPC = s->SPNLBLCOLSPC;
    w.SPNFNTSZE = s->SPNFNTSZE;
    return w;
}

LettersPage::LettersPage(Store &store, AppState &state, const Widgets &widgets, QObject *parent)
    : QObject(parent), m_store(store), m_state(state), m_ui(widgets)
{
}

void LettersPage::CMBADDRChange()
{
    // An index of -1 means nothing is picked (for example, an empty combo), and FRMLTRADDRID stays
    // as it was.
    if (m_ui.CMBADDR->currentIndex() < 0)
        return;
    m_state.FRMLTRADDRID = m_ui.CMBADDR->currentData().toInt();
    // FRMLTRADDRID already holds the new ID here, so a contact that is not found leaves the new ID
    // set but writes no columns.
    SecondCursor contacts(m_store.ClientDataSet1b, m_store.ClientDataSet1->fileName());
    if (!contacts.find(m_state.FRMLTRADDRID))
        return;
    const ClientDataSet &contact = contacts.table();
    // edit() puts ClientDataSet10 into its edit buffer before the setValue calls; nothing is
    // posted here.
    m_store.ClientDataSet10->edit();
    // Contact column -> letter column; a contact column that is not set leaves the
    // letter's as it was.
    static const std::pair<const char *, const char *> copies[] = {
        {"LastName", "FrmLtrName"}, {"FirstName", "FrmLtAName"},
        {"Address", "FrmLtrAddress"}, {"City", "FrmLtrCity"},
        {"StateProv", "FrmLtrState"}, {"ZipCode", "FrmLtrZip"}};
    for (const auto &[from, to] : copies) {
        const QVariant value = contact.value(QString::fromLatin1(from));
        // A null or invalid column is skipped, so a contact with no ZipCode keeps the letter's
        // existing FrmLtrZip.
        if (value.isValid() && !value.isNull())
            m_store.ClientDataSet10->setValue(QString::fromLatin1(to), value);
    }
}

LetterContent LettersPage::letterContent() const
{
    LetterContent letter;
    letter.topInches = m_ui.SPNINCHTOP->value();
    letter.date = m_ui.DateEdit1->date();
    letter.returnLastName = m_ui.Edit43->text();
    letter.returnFirstName = m_ui.Edit44->text();
    letter.returnCity = m_ui.Edit47->text();
    letter.returnState = m_ui.Edit46->text();
    letter.returnZip = m_ui.Edit48->text();
    // A stored greeting or punctuation that is none of the items prints nothing.
    letter.greeting = m_ui.CMBGRTCLN->currentIndex() >= 0 ? m_ui.CMBGRTCLN->currentText() : QString();
    // The index is passed as the format as it stands: 0, 1 and 2 choose a name order in
    // addresseeName, and -1 gives an empty name.
    letter.salutationFormat = m_ui.CMBSALTNFMT->currentIndex();
    letter.punctuation = m_ui.CMBSALPNC->currentIndex() >= 0 ? m_ui.CMBSALPNC->currentText() : QString();
    letter.body = quillet::DataBinder::memoText(m_ui.Memo2); // without breaks added for display
    // Unlike the greeting and the punctuation, the closing uses currentText with no index check.
    letter.closing = m_ui.CMBCLOSE->currentText();
    letter.signature = m_ui.Edit50->text();
    return letter;
}

LabelSettings LettersPage::labelSettings() const
{
    LabelSettings settings;
    settings.rows = m_ui.SPNLBLROWS->value();
    settings.columns = m_ui.SPNLBLCOLS->value();
    settings.labelTop = m_ui.SPNLBLCTOP->value();
    settings.lineTop = m_ui.SPNLBLLTOP->value();
    settings.labelLeft = m_ui.SPNLBLCLFT->value();
    settings.lineLeft = m_ui.SPNLBLLLFT->value();
    settings.rowSpace = m_ui.SPNLBLROWSPC->value();
    settings.columnSpace = m_ui.SPNLBLCOLSPC->value();
    settings.fontSize = m_ui.SPNFNTSZE->value();
    return settings;
}

PrintWindowSources LettersPage::printWindowSources() const
{
    // Both callbacks call back into this page, so the letter and the label settings are read when
    // the print window asks for them, not when the sources are made.
    return {m_ui.window, [this] { return letterContent(); }, [this] { return labelSettings(); }};
}

} // namespace quillet
