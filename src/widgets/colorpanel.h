#pragma once
// Colour panel of the colour picker: an embedded colour chooser with an alpha channel.
// Colours are $AARRGGBB values; the alpha is kept.

#include <QWidget>

class QColorDialog;

namespace quillet {

class ColorPanel : public QWidget {
    Q_OBJECT
public:
    explicit ColorPanel(QWidget *parent = nullptr);

    quint32 color() const;
    void setColor(quint32 argb);

signals:
    void colorChanged(quint32 argb);

private:
    QColorDialog *m_dialog;
};

} // namespace quillet
