#pragma once
// The mail-account set-up window. At most one exists at a time (Pemmo1->EMSETUP_FLG
// tells whether it does); it frees itself when closed, and "Setup" makes a new one.

#include <QDialog>

namespace Ui {
class TEMailSet1;
}

class TEMailSet1 : public QDialog {
    Q_OBJECT
public:
    explicit TEMailSet1(QWidget *parent = nullptr);
    ~TEMailSet1() override;

    Ui::TEMailSet1 *ui;

    void FormCreate();
    void FormShow();

public slots:
    // Runs however the window is closed (buttons, close box, Escape).
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TEMailSet1 *EMailSet1;
