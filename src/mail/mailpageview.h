#pragma once
// The e-mail page's controls: the message list StringGrid3 above the panel Panel3 with the
// address, subject and text fields, the attachment list and the page's buttons. The main
// window places one on its "EMail" tab; the page's controller MailPage works on them.

#include <QWidget>

#include <memory>

#include "mailpage.h"
#include "ui_MailPageView.h" // the window that places the page reaches its controls

namespace quillet {

class MailPageView : public QWidget {
    Q_OBJECT
public:
    explicit MailPageView(QWidget *parent = nullptr);
    ~MailPageView() override;

private:
    std::unique_ptr<Ui::MailPageView> m_form; // the page's form, owned (declared before `ui`)

public:
    Ui::MailPageView *const ui;

    // The page's own controls for its controller. The controls outside the page (the main
    // window, the account list, the toolbar's buttons, the default-recipients box) are
    // left for the caller to fill in.
    MailPage::Widgets pageWidgets() const;
};

} // namespace quillet
