#pragma once
// The font selector: created at start-up with the other windows and never shown.

#include <QDialog>
#include <QPointer>

namespace Ui {
class TSelFont1;
}

class TSelFont1 : public QDialog {
    Q_OBJECT
public:
    // styleSource: the window whose style sheet this one takes each time it is shown.
    explicit TSelFont1(QWidget *styleSource = nullptr, QWidget *parent = nullptr);
    ~TSelFont1() override;

    Ui::TSelFont1 *ui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_styleSource;
};
