#pragma once
// Pictures of the contact and note pages.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace quillet {
class ClientDataSet;
class ImageControl;
}

// Pictures are stored at most this many pixels on their longer side.
constexpr int MaxPictureSide = 1600;
// The memory a picture file may take while it is decoded (Qt's default is 256 MB).
constexpr int PictureAllocationLimitMB = 1024;

// Writes the control's picture into the record's column when it is a new one (opened by
// the user); leaves the column as it is when the control shows the stored picture or
// holds none.
void storePicture(quillet::ClientDataSet &table, int column, quillet::ImageControl *control);

// A picture file read for storing: turned as the camera says, and scaled down to at
// most MaxPictureSide on its longer side (a JPEG to a half, quarter or eighth of its
// size, so at least half of that). Throws with the reason when it cannot be read.
QImage readPictureFile(const QString &path);
