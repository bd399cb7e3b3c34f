/*
 * Sends an error text to the error sink found from the widget up through its parents when there is
 * one. Without a sink, it writes to stderr when the process has no QApplication, and otherwise
 * shows it in a modal plain-text critical box. guarded runs a callable, turns any exception it
 * throws into such a message and reports success as a bool.
 */
#include "errordisplay.h"

#include "windowhooks.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <exception>

namespace quillet {

void showError(QWidget *parent, const QString &text)
{
    if (const WindowHooks *hooks = WindowHooks::of(parent); hooks && hooks->errorSink) {
        hooks->errorSink(text);
        return;
    }
    // qobject_cast fails both for a plain QCoreApplication and for no application object at all,
    // so either case takes the stderr path.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // No widgets to show it with (a tool or test without QApplication).
        std::fprintf(stderr, "Quillet: %s\n", text.toLocal8Bit().constData());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quillet"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    makePlainText(box);
    box.exec();
}

void showStandaloneError(const QWidget *window, const QString &text)
{
    if (const WindowHooks *hooks = WindowHooks::of(window); hooks && hooks->errorSink) {
        hooks->errorSink(text);
        return;
    }
    // The hooks were already looked up from window; passing nullptr gives the box no parent, and
    // the second lookup from a null widget finds no hooks.
    showError(nullptr, text);
}

void makePlainText(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
}

bool guarded(QWidget *parent, const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception &e) {
        showError(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        showError(parent, QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

} // namespace quillet
