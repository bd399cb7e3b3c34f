#include "samplecolors.h"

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
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, QColor::fromRgba(argb));
    edit->setPalette(p);
}

} // namespace samplecolors
