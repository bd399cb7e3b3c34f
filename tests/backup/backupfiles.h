#pragma once
// What the backup tests read back: file bytes, a column of a table file, the replace
// question. Widget-free, for the window-free and the page tests alike.

#include "appstate.h"
#include "clientdataset.h"
#include "store.h"

#include <QFile>
#include <QStringList>

#include <memory>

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

// A data folder as the program leaves it after start-up: the record tables open (their
// files not written yet), the settings file with its one record, the accounts file empty.
inline std::unique_ptr<quillet::Store> startedStore(quillet::AppState &state, const QString &folder)
{
    state = {};
    state.ROOTPATH = folder;
    state.FILE_DELIM = QStringLiteral("/");
    state.FILE_DELIM2 = QLatin1Char('/');
    auto store = std::make_unique<quillet::Store>(state);
    store->OpenDataFile();
    store->OpenDataFile2();
    store->OpenDataFile3();
    store->OpenDataFile4();
    store->ClientDataSet4->saveToFile();
    store->openOrCreate(store->ClientDataSet5, QStringLiteral("Options.cds"));
    store->ClientDataSet5->append();
    store->ClientDataSet5->setValue(QStringLiteral("FromEMail"), QString());
    store->ClientDataSet5->post();
    store->ClientDataSet5->saveToFile();
    return store;
}

inline QString question(const QString &path)
{
    return QStringLiteral("File: ") + path + QStringLiteral(" AlreadyExists. Do you want to Replace the File ?");
}

} // namespace backuptest
