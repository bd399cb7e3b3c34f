#pragma once
// Window-free fixtures: a table in memory, the bytes of a table file (as a peer sends
// them) and a small PNG picture. Needs the core library and Qt Gui (for the picture).

#include "clientdataset.h"
#include "tablelayouts.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace quillettest {

// A table with these columns holding these records (column name -> value), not on file.
inline std::unique_ptr<quillet::ClientDataSet> memoryTable(const QList<quillet::FieldDef> &defs,
                                                           const QList<QVariantMap> &records)
{
    auto t = std::make_unique<quillet::ClientDataSet>();
    t->setFieldDefs(defs);
    t->createDataSet();
    for (const QVariantMap &r : records) {
        t->append();
        for (auto it = r.begin(); it != r.end(); ++it)
            t->setValue(it.key(), it.value());
        t->post();
    }
    return t;
}

// The bytes of a table file with these columns and records.
inline QByteArray tableFileBytes(const QList<quillet::FieldDef> &defs, const QList<QVariantMap> &records)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.cds"));
    layouts::writeRecords(path, defs, records);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A picture of one colour in a format Qt writes ("PNG", "JPEG", ...).
inline QByteArray pictureBytes(const char *format, QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 4x4 PNG of one colour.
inline QByteArray pngBytes(Qt::GlobalColor colour) { return pictureBytes("PNG", QSize(4, 4), colour); }

} // namespace quillettest
