// Writes a data folder for timing the program: Addresses.cds with made-up contacts (the
// same ones the table benchmark uses), Schedules.cds with appointments and Notes.cds with
// notes.
//   make_data FOLDER [CONTACTS [APPOINTMENTS [NOTES]]]    defaults 10000, 10000, 1000
// A count of 0 writes no file of that kind. Existing files of those names in FOLDER are
// replaced; nothing else there is touched.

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
    if (args.size() < 2 || args.size() > 5) {
        std::fprintf(stderr, "usage: make_data FOLDER [CONTACTS [APPOINTMENTS [NOTES]]]\n");
        return 2;
    }
    int counts[3] = {10000, 10000, 1000};
    for (int i = 2; i < args.size(); ++i) {
        bool ok = true;
        counts[i - 2] = args[i].toInt(&ok);
        if (!ok || counts[i - 2] < 0) {
            std::fprintf(stderr, "make_data: counts must be whole numbers\n");
            return 2;
        }
    }
    const QDir folder(args[1]);
    if (!QDir().mkpath(folder.absolutePath())) {
        std::fprintf(stderr, "make_data: cannot create %s\n", qPrintable(folder.absolutePath()));
        return 1;
    }
    try {
        if (counts[0] > 0) {
            quillet::ClientDataSet table;
            quillet::bench::fillTable(table, quillet::bench::makeContacts(counts[0]));
            const QString path = folder.absoluteFilePath(QStringLiteral("Addresses.cds"));
            table.saveToFile(path);
            std::printf("%s: %d contacts\n", qPrintable(path), table.recordCount());
        }
        if (counts[1] > 0) {
            const QString path = folder.absoluteFilePath(QStringLiteral("Schedules.cds"));
            quillet::bench::writeAppointments(path, counts[1]);
            std::printf("%s: %d appointments\n", qPrintable(path), counts[1]);
        }
        if (counts[2] > 0) {
            const QString path = folder.absoluteFilePath(QStringLiteral("Notes.cds"));
            quillet::bench::writeNotes(path, counts[2]);
            std::printf("%s: %d notes\n", qPrintable(path), counts[2]);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
