#pragma once
// The platform's Yes/No question of the warning kind.

#include <QString>

class QWidget;

namespace quillet {

// Modal warning box with the buttons Yes and No; No is the default and the Escape
// button. True only when the user chose Yes: closing the box or Escape is No. The question
// answerer attached to `parent`'s window answers instead when there is one (windowhooks.h).
bool askYesNoWarning(QWidget *parent, const QString &text);

} // namespace quillet
