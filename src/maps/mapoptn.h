#pragma once
// The route window: the suggested routes and the step-by-step directions of the drawn
// route. One instance for the whole run, only hidden when closed. The map window fills
// its lists (TShowMap1::DirectnBtnClick).

#include <QDialog>
#include <QPointer>

namespace Ui {
class TMapOptn1;
}

class TMapOptn1 : public QDialog {
    Q_OBJECT
public:
    // styleSource: the window whose style sheet this one takes each time it is shown.
    explicit TMapOptn1(QWidget *styleSource = nullptr, QWidget *parent = nullptr);
    ~TMapOptn1() override;

    // ListBox4: one line per suggested route; ListBox5: the steps of the drawn route.
    // Panel9 (map-type and display choices) is hidden and has no effect.
    Ui::TMapOptn1 *ui;

    void FormShow();
    void ExitBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_styleSource;
};
