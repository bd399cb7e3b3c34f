#pragma once
// The label settings of the Options tab: the frame Panel9 with the label grid (rows,
// columns, offsets and gaps in millimetres) and the labels' font size. The main window
// places it on its Options tab; LettersPage reads it for the print window's label jobs.

#include "ui_LabelSettingsView.h"

#include <QWidget>

namespace quillet {

class LabelSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit LabelSettingsView(QWidget *parent = nullptr);
    ~LabelSettingsView() override;

    Ui::LabelSettingsView *const ui;
};

} // namespace quillet
