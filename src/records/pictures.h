#pragma once
// Pictures of the contact and note pages.

#include <QByteArray>

namespace quillet {
class ImageControl;
}

// The PNG bytes to store for the control's bitmap: the stored bytes it was decoded from
// while it still shows them unchanged (no re-encoding on every save), else its bitmap
// encoded anew.
QByteArray picturePng(const quillet::ImageControl *control);
