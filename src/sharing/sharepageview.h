#pragma once
// The share page ("Share" under Options): its tool bar (peers, Connect, Send, Select All,
// the user name shown to peers), the lists of contacts, appointments and notes to send,
// the frame the Google areas go in (Panel12), and the status line. A widget of its own so
// the page and its controller can run without the main window; the window places it in
// its "Share" tab.

#include "ui_SharePageView.h"

#include <QWidget>

#include <memory>

namespace quillet {

struct SharePageWidgets;

class SharePageView : public QWidget {
    Q_OBJECT
public:
    explicit SharePageView(QWidget *parent = nullptr);
    ~SharePageView() override;

    // Puts the page's own controls into `w`; what lies outside the page (the window, the
    // status bar's label, the contacts tab's splitter, the return-address list) is left.
    void fill(SharePageWidgets &w);

private:
    std::unique_ptr<Ui::SharePageView> m_form; // declared before `ui`

public:
    Ui::SharePageView *const ui;
};

} // namespace quillet
