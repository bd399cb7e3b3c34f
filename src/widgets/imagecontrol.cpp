/*
 * Holds one QImage and repaints and emits changed each time it is replaced or filled. It converts
 * the image to and from PNG bytes and paints it scaled to fit the widget with its proportions kept
 * and centred. Left-button double-clicks and resizes are passed on as signals.
 */
#include "imagecontrol.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>

namespace quillet {

namespace {
// Qt maps a PNG "quality" q to zlib level (100 - q) * 9 / 100.
constexpr int PngQuality = 80;
} // namespace

ImageControl::ImageControl(QWidget *parent) : QWidget(parent) {}

void ImageControl::setBitmap(const QImage &image)
{
    m_bitmap = image;
    update();
    emit changed();
}

void ImageControl::clear()
{
    setBitmap(QImage());
}

void ImageControl::fill(QRgb argb)
{
    if (isEmpty())
        return;
    // Filling an image without alpha with a translucent colour would drop the alpha, so such an
    // image is first converted to ARGB32; an opaque colour keeps the current format.
    if (!m_bitmap.hasAlphaChannel() && qAlpha(argb) != 255)
        m_bitmap = m_bitmap.convertToFormat(QImage::Format_ARGB32);
    m_bitmap.fill(QColor::fromRgba(argb));
    update();
    emit changed();
}

QByteArray ImageControl::toPng() const
{
    QByteArray bytes;
    if (isEmpty())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quick compression (zlib level 1): a photo's PNG comes out a little larger but is
    // written several times faster than at the default level.
    if (!m_bitmap.save(&buffer, "PNG", PngQuality))
        return {};
    return bytes;
}

bool ImageControl::loadPng(const QByteArray &data)
{
    QImage image;
    if (data.isEmpty() || !image.loadFromData(data, "PNG"))
        return false;
    setBitmap(image);
    return true;
}

void ImageControl::paintEvent(QPaintEvent *)
{
    if (isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize size = m_bitmap.size().scaled(this->size(), Qt::KeepAspectRatio);
    // Example: a 400x200 image in a 200x200 widget scales to 200x100 and is drawn at (0, 50),
    // leaving equal bands above and below.
    const QRect target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter.drawImage(target, m_bitmap);
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

void ImageControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

} // namespace quillet
