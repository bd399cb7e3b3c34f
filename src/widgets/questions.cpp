/*
 * Asks a yes/no warning question through the question answerer found from the widget's window
 * chain, or else through a modal box whose answer is read from the button that was clicked.
 */
#include "questions.h"

#include "errordisplay.h"
#include "windowhooks.h"

#include <QMessageBox>

namespace quillet {

bool askYesNoWarning(QWidget *parent, const QString &text)
{
    if (const WindowHooks *hooks = WindowHooks::of(parent); hooks && hooks->questionAnswerer)
        return hooks->questionAnswerer(text) == QMessageBox::Yes;

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillet"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    makePlainText(box);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

} // namespace quillet
