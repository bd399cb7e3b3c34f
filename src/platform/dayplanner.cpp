/*
 * Paints a fixed day grid from FirstHour to LastHour: a shaded label column with right-aligned
 * "H:00" labels, a solid line at each hour and a dotted line at each half hour. The rows share the
 * widget's height less a margin of about half a text line at the top and bottom, so the first and
 * last labels are not clipped. The style name is only stored and causes a repaint; painting does
 * not read it.
 */
#include "dayplanner.h"

#include <QPainter>

namespace quillet {

DayPlanner::DayPlanner(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void DayPlanner::setStyleName(const QString &name)
{
    m_styleName = name;
    update();
}

void DayPlanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    const QFontMetrics fm(font());
    const int labelWidth = fm.horizontalAdvance(QStringLiteral("00:00")) + 12;
    const int margin = fm.height() / 2 + 2;
    const int hours = LastHour - FirstHour;
    // With the hours 8 to 18 there are 10 rows: a height of 420 and a margin of 10 give 400 / 10 =
    // 40 px per row. qMax keeps the height positive on a tiny widget.
    const double rowHeight = double(qMax(1, height() - 2 * margin)) / hours;

    painter.fillRect(rect(), pal.color(QPalette::Base));
    painter.fillRect(QRect(0, 0, labelWidth, height()), pal.color(QPalette::AlternateBase));
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(labelWidth, 0, labelWidth, height());

    for (int h = FirstHour; h <= LastHour; ++h) {
        const int y = margin + int((h - FirstHour) * rowHeight + 0.5);
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawLine(labelWidth, y, width(), y);
        // The last hour gets no half-hour line, which would fall below the grid.
        if (h < LastHour) {
            // half-hour line, lighter
            const int half = margin + int((h - FirstHour + 0.5) * rowHeight + 0.5);
            painter.setPen(QPen(pal.color(QPalette::Midlight), 1, Qt::DotLine));
            painter.drawLine(labelWidth, half, width(), half);
        }
        painter.setPen(pal.color(QPalette::Text));
        const QString label = QStringLiteral("%1:00").arg(h);
        painter.drawText(QRect(0, y - fm.height() / 2, labelWidth - 6, fm.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

} // namespace quillet
