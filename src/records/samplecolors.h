#pragma once
// The colour a sample edit holds: its text colour, kept exactly as $AARRGGBB (alpha
// included) so that settings read and written round-trip unchanged.

#include <QtGlobal>

class QWidget;

namespace samplecolors {

inline constexpr quint32 DefaultTextColor = 0xFF000000u;

quint32 fontColor(const QWidget *edit); // DefaultTextColor until one is set
void setFontColor(QWidget *edit, quint32 argb);
// The colour the user (or the options file) gave the edit; 0 while none was given.
quint32 chosenColor(const QWidget *edit);
// Whether the user (or the options file) gave the edit a colour at all.
bool hasChosenColor(const QWidget *edit);

} // namespace samplecolors
