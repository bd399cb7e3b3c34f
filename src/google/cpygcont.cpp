#include "cpygcont.h"

#include "ui_TCpyGCont1.h"

#include "appstate.h"
#include "googlecontactsarea.h"

#include <QTimer>

TCpyGCont1::TCpyGCont1(quillet::AppState &state, QWidget *styleSource, QWidget *parent)
    : QDialog(parent), ui(new Ui::TCpyGCont1), m_state(state), m_styleSource(styleSource)
{
    ui->setupUi(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TCpyGCont1::OKBtnClick);
}

TCpyGCont1::~TCpyGCont1()
{
    delete ui;
}

void TCpyGCont1::FormShow()
{
    if (m_styleSource)
        setStyleSheet(m_styleSource->styleSheet());
}

// "A": the ticked local contacts are sent, then the window closes by itself. "D": the
// ticked Google contacts are deleted; "OK" closes the window once Google has answered.
void TCpyGCont1::FormActivate()
{
    if (m_workDone || !m_area)
        return;
    m_workDone = true;
    if (m_state.FRMUPDDEL_FLG == QLatin1String("A")) {
        UpDateGContacts();
    } else {
        ui->Label1->setText(QStringLiteral("Google Contacts Deleted"));
        ui->OKBtn->setEnabled(false);
        QPointer<TCpyGCont1> self(this);
        m_area->deleteTickedGoogleContacts([self](const quillet::google::GoogleContactsArea::ContactsOutcome &outcome) {
            if (!self)
                return;
            if (!outcome.failed.isEmpty())
                self->ui->Label1->setText(QStringLiteral("%1 of %2 Google Contacts Deleted")
                                              .arg(outcome.succeeded)
                                              .arg(outcome.total));
            self->ui->OKBtn->setEnabled(true);
        });
    }
    ui->Label1->repaint();
}

void TCpyGCont1::UpDateGContacts()
{
    QPointer<TCpyGCont1> self(this);
    m_area->addTickedContacts([self](const quillet::google::GoogleContactsArea::ContactsOutcome &outcome) {
        if (!self)
            return;
        // Success is said only when every contact arrived; the failures were told already.
        self->ui->Label1->setText(outcome.failed.isEmpty()
                                      ? QStringLiteral("Quillet Contacts added to Google Contacts")
                                      : QStringLiteral("%1 of %2 Quillet Contacts added to Google Contacts")
                                            .arg(outcome.succeeded)
                                            .arg(outcome.total));
        self->close();
    });
}

void TCpyGCont1::OKBtnClick()
{
    close();
}

void TCpyGCont1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
    // The work of this showing starts once the window is up.
    m_workDone = false;
    QTimer::singleShot(0, this, &TCpyGCont1::FormActivate);
}
