#pragma once
// The thirty built-in themes of the style list. Each is a palette and a style sheet on the
// Fusion style, described in resources/themes/ (one JSON file of colours per theme and one
// shared style-sheet template) and compiled into the program.

#include <QPalette>
#include <QString>
#include <optional>

class QWidget;

namespace themes {

inline constexpr int Count = 30;

struct Theme {
    QString name;       // the style list's text without surrounding blanks
    QPalette palette;   // for the whole application
    QString styleSheet; // for the main window; the other windows copy it when shown
};

// The theme at style-list position `index` (0 .. Count - 1). Any other position, or a
// description that cannot be read, gives no theme.
std::optional<Theme> load(int index);

// Makes `theme` the program's look: the Fusion style and the theme's palette for the whole
// application, the theme's style sheet on `mainWindow`.
void apply(const Theme &theme, QWidget *mainWindow);

} // namespace themes
