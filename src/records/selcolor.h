#pragma once
// The colour picker: one instance for the whole run, shown modally.
//
// It starts from the shared WKCOLOR and answers through CANCEL_FLG (False only after
// "Select") and the colour of its ColorPanel1. It never writes WKCOLOR.

#include <QDialog>
#include <QPointer>

namespace Ui {
class TSelColor1;
}
namespace quillet {
struct AppState;
}

class TSelColor1 : public QDialog {
    Q_OBJECT
public:
    // styleSource: the window whose style sheet this one takes each time it is shown.
    TSelColor1(quillet::AppState &state, QWidget *styleSource, QWidget *parent = nullptr);
    ~TSelColor1() override;

    Ui::TSelColor1 *ui;

    // The colour on the panel ($AARRGGBB).
    quint32 color() const;

    // The picker's whole hand-over for a caller: shows the picker modally from WKCOLOR;
    // on "Select" stores the panel's colour in `colour` and returns true; otherwise
    // leaves `colour` alone and returns false. CANCEL_FLG is False again afterwards.
    bool Pick(quint32 &colour);

    void FormShow();

public slots:
    void SelectBtnClick();
    void ExitBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    quillet::AppState &m_state;
    QPointer<QWidget> m_styleSource;
};
