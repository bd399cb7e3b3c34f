/*
 * Checks that ColorPanel keeps an ARGB value, alpha included, through setColor, color and the
 * colorChanged signal, and that it hosts a QColorDialog inside itself rather than as a window of
 * its own, with the alpha channel shown.
 */
#include "colorpanel.h"

#include <QColorDialog>
#include <QtTest>

using quillet::ColorPanel;

class TestColorPanel : public QObject {
    Q_OBJECT
private slots:
    void keepsAlpha_data();
    void keepsAlpha();
    void embedded();
};

void TestColorPanel::keepsAlpha_data()
{
    QTest::addColumn<quint32>("argb");
    QTest::newRow("half-transparent red") << quint32(0x80FF0000);
    QTest::newRow("fully transparent") << quint32(0x00000000);
    QTest::newRow("opaque beige") << quint32(0xFFF5F5DC);
    QTest::newRow("odd alpha") << quint32(0x1F123456);
}

void TestColorPanel::keepsAlpha()
{
    QFETCH(quint32, argb);
    ColorPanel panel;
    panel.setColor(argb == 0 ? 0xFFFFFFFF : 0); // start elsewhere so the change is seen
    QSignalSpy spy(&panel, &ColorPanel::colorChanged);
    panel.setColor(argb);
    QCOMPARE(panel.color(), argb);
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(0).value<quint32>(), argb);
}

void TestColorPanel::embedded()
{
    QWidget window;
    auto *panel = new ColorPanel(&window);
    window.show();
    auto *chooser = panel->findChild<QColorDialog *>();
    QVERIFY(chooser);
    // Embedded: a child widget shown with the panel, not a separate dialog window.
    QVERIFY(!chooser->isWindow());
    QVERIFY(chooser->isVisible());
    QVERIFY(chooser->testOption(QColorDialog::ShowAlphaChannel));
}

QTEST_MAIN(TestColorPanel)
#include "tst_colorpanel.moc"
