#pragma once
// The colour picker: one instance for the whole run, shown modally.
//
// It starts from Pemmo1->WKCOLOR and answers through Pemmo1->CANCEL_FLG (False only after
// "Select") and the colour of its ColorPanel1. It never writes WKCOLOR.

#include <QDialog>

namespace Ui {
class TSelColor1;
}

class TSelColor1 : public QDialog {
    Q_OBJECT
public:
    explicit TSelColor1(QWidget *parent = nullptr);
    ~TSelColor1() override;

    Ui::TSelColor1 *ui;

    // The colour on the panel ($AARRGGBB).
    quint32 color() const;

    // The picker's whole hand-over for a caller: shows SelColor1 modally from WKCOLOR;
    // on "Select" stores the panel's colour in `colour` and returns true; otherwise
    // leaves `colour` alone and returns false. CANCEL_FLG is False again afterwards.
    static bool Pick(quint32 &colour);

    void FormShow();

public slots:
    void SelectBtnClick();
    void ExitBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TSelColor1 *SelColor1;
