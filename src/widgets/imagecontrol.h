#pragma once
// Picture control: holds a bitmap and shows it scaled to fit, keeping its proportions,
// centred. Used for the contact and note pictures and the photo viewer.

#include <QByteArray>
#include <QImage>
#include <QWidget>

namespace quillet {

class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget *parent = nullptr);

    QImage bitmap() const { return m_bitmap; }
    void setBitmap(const QImage &image);
    void clear();
    bool isEmpty() const { return m_bitmap.isNull() || m_bitmap.width() == 0 || m_bitmap.height() == 0; }
    // Fills the bitmap with one colour ($AARRGGBB), keeping its size; an empty bitmap
    // stays empty.
    void fill(QRgb argb);

    // The bitmap as PNG; empty for an empty bitmap.
    QByteArray toPng() const;
    // Replaces the bitmap with a PNG image. False (bitmap unchanged) when data is not one.
    bool loadPng(const QByteArray &data);

    QSize sizeHint() const override { return {160, 120}; }

signals:
    void changed();
    void doubleClicked();
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_bitmap;
};

} // namespace quillet
