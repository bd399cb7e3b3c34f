/*
 * Embeds a non-native color dialog in the panel as a plain child widget, with no buttons and with
 * an alpha channel. It re-emits each change of the current color as colorChanged with a 32-bit
 * ARGB value, the same form that color and setColor use.
 */
#include "colorpanel.h"

#include <QColorDialog>
#include <QVBoxLayout>

namespace quillet {

ColorPanel::ColorPanel(QWidget *parent) : QWidget(parent), m_dialog(new QColorDialog(this))
{
    // With Qt::Widget the dialog is laid out inside the panel instead of opening as its own
    // window.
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
