/*
 * Tests ImageControl as a holder of one bitmap. setBitmap emits changed once, and toPng and
 * loadPng carry size and pixels from one control to another. A failed loadPng leaves the held
 * bitmap as it was, fill recolours without resizing, and an empty control stays empty through fill
 * and gives empty PNG bytes.
 */
#include "imagecontrol.h"

#include <QtTest>

using quillet::ImageControl;

class TestImageControl : public QObject {
    Q_OBJECT
private slots:
    void pngRoundTripKeepsPixels();
    void badPngLeavesBitmap_data();
    void badPngLeavesBitmap();
    void fillKeepsSize();
    void emptyStaysEmpty();
};

// Shared fixture: one corner pixel differs from the fill, so the tests can tell that pixels
// arrived at their own positions, not only that the size matches.
static QImage sample()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(0x80336699));
    image.setPixel(0, 0, 0xFFFF0000);
    return image;
}

void TestImageControl::pngRoundTripKeepsPixels()
{
    ImageControl a;
    QSignalSpy changed(&a, &ImageControl::changed);
    a.setBitmap(sample());
    QCOMPARE(changed.size(), 1);
    const QByteArray png = a.toPng();
    QVERIFY(png.startsWith("\x89PNG"));

    ImageControl b;
    QVERIFY(b.loadPng(png));
    QCOMPARE(b.bitmap().size(), QSize(7, 5));
    QCOMPARE(b.bitmap().pixel(0, 0), 0xFFFF0000u);
    QCOMPARE(b.bitmap().pixel(3, 3), 0x80336699u);
}

void TestImageControl::badPngLeavesBitmap_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("not a picture");
    // Starts like a PNG but stops after 16 bytes, so loading must fail on cut-off data and not
    // only on a wrong start.
    QTest::newRow("cut PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("the number 0") << QByteArray("0");
}

void TestImageControl::badPngLeavesBitmap()
{
    QFETCH(QByteArray, data);
    ImageControl c;
    c.setBitmap(sample());
    QVERIFY(!c.loadPng(data));
    QCOMPARE(c.bitmap().size(), QSize(7, 5));
    QCOMPARE(c.bitmap().pixel(0, 0), 0xFFFF0000u);
}

void TestImageControl::fillKeepsSize()
{
    ImageControl c;
    // The pixels of this QImage are not set, so the check below shows what fill wrote.
    c.setBitmap(QImage(4, 3, QImage::Format_RGB32));
    c.fill(0xFFF0F8FF);
    QCOMPARE(c.bitmap().size(), QSize(4, 3));
    QCOMPARE(c.bitmap().pixel(2, 1), 0xFFF0F8FFu);
    c.fill(0x80FF0000); // a transparent colour on an opaque bitmap keeps its alpha
    QCOMPARE(c.bitmap().pixel(2, 1), 0x80FF0000u);
}

void TestImageControl::emptyStaysEmpty()
{
    ImageControl c;
    QVERIFY(c.isEmpty());
    c.fill(0xFFF0F8FF);
    QVERIFY(c.isEmpty());
    QVERIFY(c.toPng().isEmpty());
    c.setBitmap(sample());
    QVERIFY(!c.isEmpty());
    c.clear();
    QVERIFY(c.isEmpty());
}

QTEST_MAIN(TestImageControl)
#include "tst_imagecontrol.moc"
