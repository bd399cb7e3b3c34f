#pragma once
// The font selector: created at start-up with the other windows and never shown.

#include <QDialog>

namespace Ui {
class TSelFont1;
}

class TSelFont1 : public QDialog {
    Q_OBJECT
public:
    explicit TSelFont1(QWidget *parent = nullptr);
    ~TSelFont1() override;

    Ui::TSelFont1 *ui;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TSelFont1 *SelFont1;
