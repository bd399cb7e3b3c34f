#pragma once
// The platform's Yes/No question of the warning kind.

#include <QString>
#include <functional>

class QWidget;

namespace quillet {

// Modal warning box with the buttons Yes and No; No is the default and the Escape
// button. True only when the user chose Yes: closing the box or Escape is No.
bool askYesNoWarning(QWidget *parent, const QString &text);

// Test hook: when set, askYesNoWarning asks it instead of showing the box; it gets the
// question and returns the button chosen (a QMessageBox::StandardButton value). The
// process default; a program's own, attached to its windows, comes first (windowhooks.h).
void setQuestionAnswerer(std::function<int(const QString &)> answerer);

} // namespace quillet
