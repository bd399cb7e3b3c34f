#include "colorpanel.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The colour chooser embedded as a plain widget. As a dialog it would take Escape and
// Return for itself and hide; here those keys go on to the window the panel sits in.
class EmbeddedColorDialog : public QColorDialog {
public:
    using QColorDialog::QColorDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->ignore();
            return;
        default:
            QColorDialog::keyPressEvent(event);
        }
    }
};

} // namespace

ColorPanel::ColorPanel(QWidget *parent) : QWidget(parent), m_dialog(new EmbeddedColorDialog(this))
{
    m_dialog->setWindowFlags(Qt::Widget);
    m_dialog->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel
                         | QColorDialog::DontUseNativeDialog);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_dialog);
    connect(m_dialog, &QColorDialog::currentColorChanged, this,
            [this](const QColor &c) { emit colorChanged(c.rgba()); });
}

quint32 ColorPanel::color() const
{
    return m_dialog->currentColor().rgba();
}

void ColorPanel::setColor(quint32 argb)
{
    m_dialog->setCurrentColor(QColor::fromRgba(argb));
}

} // namespace quillet
