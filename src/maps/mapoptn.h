#pragma once
// The route window: the suggested routes and the step-by-step directions of the drawn
// route. One instance for the whole run, only hidden when closed.

#include <QDialog>

namespace Ui {
class TMapOptn1;
}

class TMapOptn1 : public QDialog {
    Q_OBJECT
public:
    explicit TMapOptn1(QWidget *parent = nullptr);
    ~TMapOptn1() override;

    Ui::TMapOptn1 *ui;

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TMapOptn1 *MapOptn1;
