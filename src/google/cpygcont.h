#pragma once
// The copy-to-Google window: adds the ticked local contacts to Google Contacts, or
// deletes the ticked Google contacts, while it is shown modally. One instance for the
// whole run, only hidden when closed.

#include <QDialog>

namespace Ui {
class TCpyGCont1;
}

class TCpyGCont1 : public QDialog {
    Q_OBJECT
public:
    explicit TCpyGCont1(QWidget *parent = nullptr);
    ~TCpyGCont1() override;

    Ui::TCpyGCont1 *ui;

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TCpyGCont1 *CpyGCont1;
