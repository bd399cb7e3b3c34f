#include "messagewin.h"

#include "ui_TMessageWin1.h"

#include "appstate.h"

TMessageWin1::TMessageWin1(quillet::AppState &state, QWidget *styleSource, QWidget *parent)
    : QDialog(parent), ui(new Ui::TMessageWin1), m_state(state), m_styleSource(styleSource)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->CornerButton1, &QPushButton::clicked, this, &TMessageWin1::CornerButton1Click);
    connect(ui->CornerButton2, &QPushButton::clicked, this, &TMessageWin1::CornerButton2Click);
    // "No" answers Return and has the focus when the window opens.
    ui->CornerButton2->setFocus();
    FormCreate();
}

TMessageWin1::~TMessageWin1()
{
    delete ui;
}

void TMessageWin1::FormCreate()
{
    ui->Label1->setText(m_state.MESSAGEWIN_MSG);
    if (m_styleSource)
        move(m_styleSource->pos());
    m_state.CANCEL_FLG = true;
}

void TMessageWin1::FormShow()
{
    setStyleSheet(m_styleSource ? m_styleSource->styleSheet() : QString());
}

void TMessageWin1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TMessageWin1::CornerButton1Click()
{
    m_state.CANCEL_FLG = false;
    close();
}

void TMessageWin1::CornerButton2Click()
{
    m_state.CANCEL_FLG = true;
    close();
}

bool TMessageWin1::Ask(quillet::AppState &state, QWidget *styleSource, const QString &question)
{
    state.MESSAGEWIN_MSG = question;
    // Owned by the application: no parent. It deletes itself when closed, which may
    // happen inside exec(); nothing of it is touched afterwards.
    auto *window = new TMessageWin1(state, styleSource);
    window->exec();
    return !state.CANCEL_FLG;
}
