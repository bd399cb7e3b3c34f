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
// The edge of a control (a check box's frame) needs at least this much to be seen.
constexpr double VisibleContrast = 3.0;

// The text colour itself when it reads well on the fill, otherwise black or white,
// whichever stands out more.
inline QColor readableOn(const QColor &text, const QColor &fill)
{
    if (contrastRatio(text, fill) >= ReadableContrast)
        return text;
    const QColor black(Qt::black), white(Qt::white);
    return contrastRatio(black, fill) >= contrastRatio(white, fill) ? black : white;
}

// The colour itself when it stands out enough from the fill, otherwise the same colour
// mixed toward white (on a dark fill) or black (on a light one), as little as it takes.
inline QColor readableTint(const QColor &wanted, const QColor &fill, double minimum = ReadableContrast)
{
    if (contrastRatio(wanted, fill) >= minimum)
        return wanted;
    const QColor toward = contrastRatio(Qt::white, fill) >= contrastRatio(Qt::black, fill) ? QColor(Qt::white)
                                                                                         : QColor(Qt::black);
    const QColor from = wanted.toRgb();
    for (int step = 1; step < 20; ++step) {
        const float t = step / 20.0f;
        const QColor mixed = QColor::fromRgbF(from.redF() * (1 - t) + toward.redF() * t,
                                              from.greenF() * (1 - t) + toward.greenF() * t,
                                              from.blueF() * (1 - t) + toward.blueF() * t);
        if (contrastRatio(mixed, fill) >= minimum)
            return mixed;
    }
    return toward;
}

inline quint32 readableOn(quint32 text, quint32 fill)
{
    return readableOn(QColor::fromRgba(text), QColor::fromRgba(fill)).rgba();
}

} // namespace quillet
