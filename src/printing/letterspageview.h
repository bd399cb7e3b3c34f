#pragma once
// The Letters tab's controls: the letters grid (StringGrid2) above the letter's fields
// (LettersPanel), in the splitter Splitter4. The main window places it on its Letters tab,
// binds the fields to the letters table and hands them to LettersPage.

#include "ui_LettersPageView.h"

#include <QWidget>

namespace quillet {

class LettersPageView : public QWidget {
    Q_OBJECT
public:
    explicit LettersPageView(QWidget *parent = nullptr);
    ~LettersPageView() override;

    Ui::LettersPageView *const ui;
};

} // namespace quillet
