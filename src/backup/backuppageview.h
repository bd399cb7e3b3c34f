#pragma once
// The Options tab's "Backup/Restore" page as it stands on screen: the choice between a
// backup and a restore, its OK button, and the result line under them. BackupPage acts
// on it; the main window places it in its Options tab.

#include <QWidget>

#include <memory>

// The generated form comes with the view: whoever places the page reaches its controls.
#include "ui_BackupPageView.h"

namespace quillet {

class BackupPageView : public QWidget {
    Q_OBJECT
public:
    explicit BackupPageView(QWidget *parent = nullptr);
    ~BackupPageView() override;

private:
    std::unique_ptr<Ui::BackupPageView> m_form; // declared before `ui`

public:
    // The page's controls, under their object names.
    Ui::BackupPageView *const ui;
};

} // namespace quillet
