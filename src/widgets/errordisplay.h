#pragma once
// The program's default error display and busy indicator.
//
// Slots never let an exception escape: wrap a handler body in guarded(); an exception
// is shown in a message box with its text. Busy state is restored by scope guards.

#include <QCursor>
#include <QGuiApplication>
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace quillet {

// Every message box of the program shows its text as plain text: error texts carry what
// servers, peers and files said, and markup in them must neither render nor open links.
void makePlainText(QMessageBox &box);

// Shows text in a modal critical message box titled "Quillet" (offscreen-safe); the error
// sink attached to `parent`'s window takes it instead when there is one (windowhooks.h).
void showError(QWidget *parent, const QString &text);

// As showError, for a message that stands on its own (start-up, closing): the box has no
// parent; the hooks of `window`'s program take it when it has some.
void showStandaloneError(const QWidget *window, const QString &text);

// Runs fn; a std::exception (DataSetError included) is shown by showError and swallowed.
// Returns true when fn finished without an exception.
bool guarded(QWidget *parent, const std::function<void()> &fn);

// While alive the hourglass (wait) cursor is shown.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace quillet
