// The themes' check boxes and radio buttons: their frames must be seen on the theme's
// fill, ticked or not, in a plain check box and in a list's check column.

#include "contrast.h"
#include "dayplanner.h"
#include "themes.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QFrame>
#include <QToolButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The strongest contrast against fill of any pixel on the outer ring of rect in image.
double ringContrast(const QImage &image, const QRect &rect, const QColor &fill)
{
    double best = 1;
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const bool edge = x <= rect.left() + 1 || x >= rect.right() - 1 || y <= rect.top() + 1 ||
                              y >= rect.bottom() - 1;
            if (edge && image.rect().contains(x, y))
                best = std::max(best, quillet::contrastRatio(image.pixelColor(x, y), fill));
        }
    return best;
}

} // namespace

class ThemesTest : public QObject {
    Q_OBJECT
private slots:
    void uncheckedBoxesShowTheirFrame_data()
    {
        QTest::addColumn<int>("theme");
        for (int i = 0; i < themes::Count; ++i)
            QTest::newRow(qPrintable(themes::load(i)->name)) << i;
    }

    void uncheckedBoxesShowTheirFrame()
    {
        QFETCH(int, theme);
        QWidget window;
        themes::apply(*themes::load(theme), &window);
        auto *box = new QCheckBox(QStringLiteral("Select All"), &window);
        auto *radio = new QRadioButton(QStringLiteral("Option"), &window);
        radio->move(0, 40);
        auto *list = new QTreeWidget(&window);
        list->setGeometry(0, 80, 200, 60);
        auto *item = new QTreeWidgetItem(list, {QStringLiteral("Brennan - Clare")});
        item->setCheckState(0, Qt::Unchecked);
        window.resize(220, 160);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const auto check = [&](QWidget *w, QStyle::SubElement element, QPalette::ColorRole fillRole) {
            QStyleOptionButton option;
            option.initFrom(w);
            const QRect indicator = w->style()->subElementRect(element, &option, w);
            const QImage image = w->grab().toImage();
            const QColor fill = w->palette().color(fillRole);
            const double seen = ringContrast(image, indicator, fill);
            QVERIFY2(seen >= quillet::VisibleContrast,
                     qPrintable(QStringLiteral("%1: frame contrast %2 on %3")
                                    .arg(QLatin1String(w->metaObject()->className()))
                                    .arg(seen)
                                    .arg(fill.name())));
        };
        check(box, QStyle::SE_CheckBoxIndicator, QPalette::Base);
        check(radio, QStyle::SE_RadioButtonIndicator, QPalette::Base);

        // The list's check column: the box at the start of the row.
        const QRect row = list->visualItemRect(item);
        const QImage image = list->viewport()->grab().toImage();
        const QColor fill = list->viewport()->palette().color(QPalette::Base);
        const int side = list->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        double seen = 1;
        for (int x = row.left(); x < row.left() + side + 8; ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                seen = std::max(seen, quillet::contrastRatio(image.pixelColor(x, y), fill));
        QVERIFY2(seen >= quillet::VisibleContrast, qPrintable(QStringLiteral("list: %1").arg(seen)));
    }

    void plannerLinesAndItemEdgesShow_data() { uncheckedBoxesShowTheirFrame_data(); }

    // The time line's hour and quarter-hour lines show on the ground of every theme, and
    // so does the edge of an item drawn all in black.
    void plannerLinesAndItemEdgesShow()
    {
        QFETCH(int, theme);
        QWidget window;
        themes::apply(*themes::load(theme), &window);
        auto *planner = new quillet::DayPlanner(&window);
        planner->setGeometry(0, 0, 400, 500);
        const QDate day(2016, 12, 10);
        planner->setViewStart(QDateTime(day, QTime(8, 0)));
        quillet::PlannerItem *item = planner->addItem();
        item->StartTime = QDateTime(day, QTime(9, 0));
        item->EndTime = QDateTime(day, QTime(10, 0));
        item->TitleColor = item->Color = 0xFF000000u;
        planner->refresh();
        window.resize(400, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage image = planner->viewport()->grab().toImage();
        const QColor ground = planner->palette().color(QPalette::Base);
        // The strongest contrast along a line of the image (a dotted line has gaps).
        const auto lineContrast = [&](int y, int fromX, int toX) {
            double best = 1;
            for (int x = fromX; x < toX; ++x)
                best = std::max(best, quillet::contrastRatio(image.pixelColor(x, y), ground));
            return best;
        };
        const int x0 = planner->rowRect(0).left() + 2, x1 = image.width() - 2;
        const int hourY = planner->rowRect(48).top();    // 12:00, clear of the item
        const int quarterY = planner->rowRect(49).top(); // 12:15
        QVERIFY2(lineContrast(hourY, x0, x1) >= 2.0, qPrintable(QString::number(lineContrast(hourY, x0, x1))));
        QVERIFY2(lineContrast(quarterY, x0, x1) >= 1.4, qPrintable(QString::number(lineContrast(quarterY, x0, x1))));
        const QRect r = planner->itemRect(item);
        const double edge = quillet::contrastRatio(image.pixelColor(r.left(), r.center().y()), ground);
        QVERIFY2(edge >= quillet::VisibleContrast, qPrintable(QString::number(edge)));
    }

    void toolButtonsAndScrollBarsShow_data() { uncheckedBoxesShowTheirFrame_data(); }

    // Tool bar buttons look like buttons (their edge shows on the tool bar) and a scroll
    // bar's handle shows on its groove, in every theme.
    void toolButtonsAndScrollBarsShow()
    {
        QFETCH(int, theme);
        const themes::Theme t = *themes::load(theme);
        QWidget window;
        themes::apply(t, &window);
        auto *toolBar = new QFrame(&window); // as the main window's tool bar
        toolBar->setObjectName(QStringLiteral("ToolBar1"));
        toolBar->setGeometry(0, 0, 200, 40);
        auto *button = new QToolButton(toolBar);
        button->setText(QStringLiteral("Add"));
        button->setGeometry(124, 4, 56, 30); // away from the pointer: not hovered
        auto *bar = new QScrollBar(Qt::Vertical, &window);
        bar->setGeometry(0, 50, 16, 200);
        bar->setRange(0, 100);
        bar->setPageStep(20);
        window.resize(220, 260);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage barImage = toolBar->grab().toImage();
        const QColor panel = barImage.pixelColor(60, 20); // the bare tool bar
        const double edge = ringContrast(barImage, button->geometry(), panel);
        QVERIFY2(edge >= quillet::VisibleContrast, qPrintable(QStringLiteral("button edge %1").arg(edge)));

        const QImage scroll = bar->grab().toImage();
        const QColor groove = scroll.pixelColor(scroll.width() / 2, scroll.height() - 3);
        double handle = 1;
        for (int y = 0; y < scroll.height(); ++y)
            handle = std::max(handle, quillet::contrastRatio(scroll.pixelColor(scroll.width() / 2, y), groove));
        QVERIFY2(handle >= quillet::VisibleContrast, qPrintable(QStringLiteral("scroll handle %1").arg(handle)));
    }
};

QTEST_MAIN(ThemesTest)
#include "tst_themes.moc"
