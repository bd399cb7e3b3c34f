/*
 * Keeps the error sink and question answerer of a window in a WindowHooks object made a direct
 * child of it. attach creates, replaces or deletes that child, and of searches for one from a
 * widget up through its parents.
 */
#include "windowhooks.h"

#include <QWidget>

namespace quillet {

WindowHooks::WindowHooks(QWidget *window) : QObject(window) {}

void WindowHooks::attach(QWidget *window, ErrorSink errorSink, QuestionAnswerer questionAnswerer)
{
    if (!window)
        return;
    WindowHooks *hooks = window->findChild<WindowHooks *>(QString(), Qt::FindDirectChildrenOnly);
    if (!errorSink && !questionAnswerer) {
        // Both hooks empty means detach; deleting a null pointer does nothing when none was
        // attached.
        delete hooks;
        return;
    }
    if (!hooks)
        hooks = new WindowHooks(window);
    hooks->errorSink = std::move(errorSink);
    hooks->questionAnswerer = std::move(questionAnswerer);
}

WindowHooks *WindowHooks::of(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto *hooks = widget->findChild<WindowHooks *>(QString(), Qt::FindDirectChildrenOnly))
            return hooks;
    return nullptr;
}

} // namespace quillet
