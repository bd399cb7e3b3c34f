// Writes a data folder for timing the program's start: Addresses.cds with made-up contacts
// (the same ones the table benchmark uses).
//   make_data FOLDER [COUNT]     COUNT defaults to 10000
// An existing Addresses.cds in FOLDER is replaced; nothing else there is touched.

#include "clientdataset.h"
#include "contacts.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: make_data FOLDER [COUNT]\n");
        return 2;
    }
    bool ok = true;
    const int count = args.size() == 3 ? args[2].toInt(&ok) : 10000;
    if (!ok || count < 0) {
        std::fprintf(stderr, "make_data: COUNT must be a whole number\n");
        return 2;
    }
    const QDir folder(args[1]);
    if (!QDir().mkpath(folder.absolutePath())) {
        std::fprintf(stderr, "make_data: cannot create %s\n", qPrintable(folder.absolutePath()));
        return 1;
    }
    try {
        quillet::ClientDataSet table;
        quillet::bench::fillTable(table, quillet::bench::makeContacts(count));
        const QString path = folder.absoluteFilePath(QStringLiteral("Addresses.cds"));
        table.saveToFile(path);
        std::printf("%s: %d contacts\n", qPrintable(path), table.recordCount());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
