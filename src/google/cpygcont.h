#pragma once
// The copy-to-Google window: adds the ticked local contacts to Google Contacts, or
// deletes the ticked Google contacts, while it is shown modally. One instance for the
// whole run, only hidden when closed. It takes the look of the window given as its style
// source each time it is shown.

#include <QDialog>
#include <QPointer>

namespace Ui {
class TCpyGCont1;
}

namespace quillet {
struct AppState;
}

class TCpyGCont1 : public QDialog {
    Q_OBJECT
public:
    explicit TCpyGCont1(quillet::AppState &state, QWidget *styleSource = nullptr, QWidget *parent = nullptr);
    ~TCpyGCont1() override;

    Ui::TCpyGCont1 *ui;

    void FormShow();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    quillet::AppState &m_state;
    QPointer<QWidget> m_styleSource;
};

extern TCpyGCont1 *CpyGCont1;
