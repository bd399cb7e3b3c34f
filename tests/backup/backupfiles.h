#pragma once
// What the backup tests read back: file bytes, a column of a table file, the replace
// question. Widget-free, for the window-free and the page tests alike.

#include "clientdataset.h"

#include <QFile>
#include <QStringList>

namespace backuptest {

inline QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The values of one column of a table file, sorted; empty when the file is missing.
inline QStringList columnInFile(const QString &path, const QString &column)
{
    if (!QFile::exists(path))
        return {};
    quillet::ClientDataSet t;
    t.setFileName(path);
    t.open();
    QStringList values;
    for (int row = 0; row < t.recordCount(); ++row)
        values << t.valueAt(row, t.fieldIndex(column)).toString();
    values.sort();
    return values;
}

inline QString question(const QString &path)
{
    return QStringLiteral("File: ") + path + QStringLiteral(" AlreadyExists. Do you want to Replace the File ?");
}

} // namespace backuptest
