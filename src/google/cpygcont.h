#pragma once
// The copy-to-Google window: adds the ticked local contacts to Google Contacts, or
// deletes the ticked Google contacts, while it is shown modally (FRMUPDDEL_FLG: "A" add,
// "D" delete). One instance for the whole run, only hidden when closed. It takes the look
// of the window given as its style source each time it is shown. The work runs once per
// showing, however often the window is activated meanwhile.

#include <QDialog>
#include <QPointer>

namespace Ui {
class TCpyGCont1;
}

namespace quillet {
struct AppState;
namespace google {
class GoogleContactsArea;
}
}

class TCpyGCont1 : public QDialog {
    Q_OBJECT
public:
    explicit TCpyGCont1(quillet::AppState &state, QWidget *styleSource = nullptr, QWidget *parent = nullptr);
    ~TCpyGCont1() override;

    Ui::TCpyGCont1 *ui;

    // The Google contacts area whose lists and client the window works with.
    void setContactsArea(quillet::google::GoogleContactsArea *area) { m_area = area; }

    void FormShow();
    void FormActivate();
    void UpDateGContacts();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    quillet::AppState &m_state;
    QPointer<QWidget> m_styleSource;
    quillet::google::GoogleContactsArea *m_area = nullptr;
    bool m_workDone = true; // the work of the current showing has started
};
