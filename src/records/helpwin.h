#pragma once
// The help window: one for the whole run, shown by every Help command and only hidden
// when closed.

#include <QDialog>

namespace Ui {
class THelpWin1;
}

class THelpWin1 : public QDialog {
    Q_OBJECT
public:
    explicit THelpWin1(QWidget *parent = nullptr);
    ~THelpWin1() override;

    Ui::THelpWin1 *ui;

    void FormCreate();
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

extern THelpWin1 *HelpWin1;
