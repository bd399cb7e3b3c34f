// Style files, the style list and the grids' colours.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// A style name is accepted only as a plain file name inside the style folder.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

} // namespace

bool TPemmo1::styleFileExists() const
{
    return isPlainFileName(STYLE_NAME) && QFileInfo(STYLE_PATH + STYLE_NAME).isFile();
}

void TPemmo1::loadStyleFile()
{
    // A style file that is missing or cannot be read is skipped without a message.
    if (styleFileExists()) {
        QFile file(STYLE_PATH + STYLE_NAME);
        if (file.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    }
    ui->Planner1->setStyleName(STYLE_NAME);
}

// The thirty built-in styles come with the styles work; the window keeps the
// application's default look until then.
void TPemmo1::SetStyle(int index) { Q_UNUSED(index); }
void TPemmo1::SetGrid() {}
void TPemmo1::SetGridColor() {}
