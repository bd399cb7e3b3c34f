#pragma once
// A program's own error sink and question answerer (tests hand them in, so that two
// programs can run in one process). They are attached to the program's windows; showError
// and askYesNoWarning look for them from the widget they are given up its parents and
// show their message box where none is attached.

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace quillet {

class WindowHooks : public QObject {
    Q_OBJECT
public:
    using ErrorSink = std::function<void(const QString &)>;
    // Gets the question, returns the button chosen (a QMessageBox::StandardButton value).
    using QuestionAnswerer = std::function<int(const QString &)>;

    ErrorSink errorSink;
    QuestionAnswerer questionAnswerer;

    // Attaches the hooks to `window`, replacing what was attached; both empty: takes away
    // what was attached (the message boxes are shown again).
    static void attach(QWidget *window, ErrorSink errorSink, QuestionAnswerer questionAnswerer);
    // The hooks attached to `widget` or the nearest of its parents; nullptr when none.
    static WindowHooks *of(const QWidget *widget);

private:
    explicit WindowHooks(QWidget *window);
};

} // namespace quillet
