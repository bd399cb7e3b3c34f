#include "samplecolors.h"

#include "contrast.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace samplecolors {

static const char *const Property = "quilletFontColor";

quint32 fontColor(const QWidget *edit)
{
    const QVariant v = edit->property(Property);
    return v.isValid() ? v.value<quint32>() : DefaultTextColor;
}

quint32 chosenColor(const QWidget *edit)
{
    const QVariant v = edit->property(Property);
    return v.isValid() ? v.value<quint32>() : 0;
}

bool hasChosenColor(const QWidget *edit)
{
    return edit->property(Property).isValid();
}

void setFontColor(QWidget *edit, quint32 argb)
{
    edit->setProperty(Property, QVariant::fromValue(argb));
    const QColor text = QColor::fromRgba(argb);
    // The caption stays readable in any colour: on the usual ground while it reads there,
    // else on black or white, whichever sets it off.
    const QColor ground =
        (edit->parentWidget() ? edit->parentWidget()->palette() : QApplication::palette()).color(QPalette::Base);
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, quillet::readableOn(ground, text));
    edit->setPalette(p);
}

} // namespace samplecolors
