#pragma once
// Text that can be read on its background: the contrast ratio of two colours and the
// black-or-white stand-in for a text colour too close to its fill.

#include <QColor>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace quillet {

// The relative luminance of a colour as the usual contrast formula takes it (sRGB).
inline double relativeLuminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// From 1 (the same) to 21 (black on white).
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Normal text needs a ratio of at least this much to be read comfortably.
constexpr double ReadableContrast = 4.5;

// The text colour itself when it reads well on the fill, otherwise black or white,
// whichever stands out more.
inline QColor readableOn(const QColor &text, const QColor &fill)
{
    if (contrastRatio(text, fill) >= ReadableContrast)
        return text;
    const QColor black(Qt::black), white(Qt::white);
    return contrastRatio(black, fill) >= contrastRatio(white, fill) ? black : white;
}

inline quint32 readableOn(quint32 text, quint32 fill)
{
    return readableOn(QColor::fromRgba(text), QColor::fromRgba(fill)).rgba();
}

} // namespace quillet
