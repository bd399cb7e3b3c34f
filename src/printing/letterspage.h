#pragma once
// The main window's letter controls as printing sees them: the return-address pick on the
// Options tab (`CMBADDRChange`), and the values the print window's letter and label jobs
// read from the Letters tab (LettersPageView) and from the label settings of the Options
// tab (LabelSettingsView). The share page fills CMBADDR; this page only answers a pick.

#include "labellayout.h"
#include "letterlayout.h"

#include <QObject>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;

namespace quillet {

struct AppState;
class LabelSettingsView;
class LettersPageView;
class Store;
struct PrintWindowSources;

class LettersPage : public QObject {
    Q_OBJECT
public:
    // The main window's controls this page reads; the window owns them.
    struct Widgets {
        QWidget *window = nullptr; // the main window: errors are shown over it
        QComboBox *CMBADDR = nullptr;
        // Letters tab
        QDateEdit *DateEdit1 = nullptr;
        QDoubleSpinBox *SPNINCHTOP = nullptr;
        QLineEdit *Edit43 = nullptr, *Edit44 = nullptr; // return address: last, first name
        QLineEdit *Edit47 = nullptr, *Edit46 = nullptr, *Edit48 = nullptr; // city, state, zip
        QComboBox *CMBGRTCLN = nullptr, *CMBSALTNFMT = nullptr, *CMBSALPNC = nullptr;
        QPlainTextEdit *Memo2 = nullptr;
        QComboBox *CMBCLOSE = nullptr;
        QLineEdit *Edit50 = nullptr;
        // label settings (Options tab)
        QSpinBox *SPNLBLROWS = nullptr, *SPNLBLCOLS = nullptr;
        QSpinBox *SPNLBLCTOP = nullptr, *SPNLBLLTOP = nullptr;
        QSpinBox *SPNLBLCLFT = nullptr, *SPNLBLLLFT = nullptr;
        QSpinBox *SPNLBLROWSPC = nullptr, *SPNLBLCOLSPC = nullptr;
        QSpinBox *SPNFNTSZE = nullptr;

        // The controls of the two views, the pick and the window errors are shown over.
        static Widgets of(QWidget *window, QComboBox *CMBADDR, const LettersPageView &letters,
                          const LabelSettingsView &labels);
    };

    LettersPage(Store &store, AppState &state, const Widgets &widgets, QObject *parent = nullptr);

    // The contact picked in CMBADDR becomes the letters' return address: FRMLTRADDRID
    // takes its ID and its columns that are set fill the current letter's return-address
    // columns, in the edit buffer (the toolbar's Save stores them). No pick, no change.
    void CMBADDRChange();

    // The letter as the Letters tab shows it now, saved or not.
    LetterContent letterContent() const;
    // The label settings as they stand; the font size is the box's, before the print
    // window's font factor.
    LabelSettings labelSettings() const;
    // What the print window reads of the main window, through this page.
    PrintWindowSources printWindowSources() const;

private:
    Store &m_store;
    AppState &m_state;
    Widgets m_ui;
};

} // namespace quillet
