// Merging received contacts: 8,000 contacts received from a peer (half of them already in
// the table, half new) merged into a table of 10,000, against reading the same transfer
// file. The merge is what a receive does between checking the file and writing the table:
// Merger::merge of the checked transfer table into the contacts table.
//   merge  Merger::merge of the received table into a fresh copy of the contacts
//   read   Merger::loadReceived of the transfer file's bytes (read and checked)
// One warm-up of each, then five rounds; prints the medians and, on its last line,
// `merge ratio: N.NN` (merge / read).
//   --contacts=N  contacts in the table (default 10000)
//   --received=N  contacts received (default 8000)

#include "clientdataset.h"
#include "contacts.h"
#include "merger.h"
#include "processsetup.h"
#include "tablelayouts.h"
#include "transfer.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace quillet;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int option(int argc, char **argv, const char *name, int def)
{
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0)
            return std::atoi(argv[i] + n);
    return def;
}

} // namespace

int main(int argc, char **argv)
{
    programblock::prepareProcess(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int contacts = option(argc, argv, "--contacts=", 10000);
    const int received = option(argc, argv, "--received=", 8000);
    QTemporaryDir dir;

    // The contacts table, written once: every round merges into a fresh copy of it.
    const QString tablePath = dir.filePath("Addresses.cds");
    const QList<QVariantList> rows = bench::makeContacts(contacts + received / 2);
    {
        ClientDataSet table;
        table.setFieldDefs(bench::contactFields());
        table.setIndexFieldNames(QStringLiteral("LastName;FirstName;Phone1"));
        bench::fillTable(table, rows.mid(0, contacts));
        table.saveToFile(tablePath);
    }
    // What a peer sends: the last received/2 contacts of the table (changed) and
    // received/2 new ones, in the transfer file's columns.
    const QList<FieldDef> layout = layouts::transferContacts();
    const QString transferPath = dir.filePath("TranAddr.cds");
    {
        ClientDataSet transfer;
        transfer.setFieldDefs(layout);
        transfer.createDataSet();
        for (int i = contacts - received / 2; i < contacts + received / 2; ++i) {
            transfer.append();
            for (int pos = 1; pos < layout.size(); ++pos)
                if (rows[i][pos].isValid())
                    transfer.setValue(pos, rows[i][pos]);
            transfer.setValue(QStringLiteral("City"), QStringLiteral("Moved"));
            transfer.post();
        }
        transfer.saveToFile(transferPath);
    }
    QFile f(transferPath);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = f.readAll();
    const TransferFormat &format = transferFormat(TransferKind::Contacts);

    std::vector<double> mergeMs, readMs;
    for (int round = 0; round <= 5; ++round) {
        QElapsedTimer t;
        t.start();
        auto checked = Merger::loadReceived(bytes, layout);
        const double read = double(t.nsecsElapsed()) / 1e6;

        ClientDataSet target;
        target.setFileName(tablePath);
        target.setIndexFieldNames(QStringLiteral("LastName;FirstName;Phone1"));
        target.open();
        t.restart();
        const Merger::Result r = Merger(format.keyNames).dropRefusedRecords(true).merge(*checked, target);
        const double merge = double(t.nsecsElapsed()) / 1e6;
        if (r.updated + r.appended != received || target.recordCount() != contacts + received / 2) {
            std::fprintf(stderr, "merge went wrong: %d updated, %d appended, %d records\n", r.updated,
                         r.appended, target.recordCount());
            return 1;
        }
        if (round == 0)
            continue; // warm-up
        readMs.push_back(read);
        mergeMs.push_back(merge);
    }
    std::printf("received %d contacts into %d\n", received, contacts);
    std::printf("merge median: %.1f ms\n", median(mergeMs));
    std::printf("read  median: %.1f ms\n", median(readMs));
    std::printf("merge ratio: %.2f\n", median(mergeMs) / median(readMs));
    return 0;
}
