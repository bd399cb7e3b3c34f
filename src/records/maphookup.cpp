// The contacts tab's postal code opens the map window.

#include "pemmo1.h"

#include "showmap.h"
#include "ui_TPemmo1.h"

#include <QEvent>

namespace {

// Hands a double click on the postal code to the map window; the edit still sees it.
class PostalCodeDoubleClick : public QObject {
public:
    PostalCodeDoubleClick(TShowMap1 &map, QObject *parent) : QObject(parent), m_map(map) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            m_map.Edit7DblClick();
        return QObject::eventFilter(watched, event);
    }

private:
    TShowMap1 &m_map;
};

} // namespace

void TPemmo1::connectMap(TShowMap1 &map)
{
    connect(ui->Edit7, &QLineEdit::textChanged, &map, &TShowMap1::Edit7ChangeTracking);
    ui->Edit7->installEventFilter(new PostalCodeDoubleClick(map, &map));
}
