#pragma once
// What travels between peers: contacts, appointments and notes as transfer files (table
// files in the data folder, sent whole under a stream name) and a mail account as text
// lines. Building a transfer file from the chosen records and reading a received account
// text. Widget-free; docs/sharing-protocol.md describes the streams.

#include "clientdataset.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quillet {

enum class TransferKind { Contacts, Appointments, Notes };

struct TransferFormat {
    TransferKind kind;
    QString hint;     // the stream name: "Addr", "Schd", "Note"
    QString bareName; // the transfer file: "TranAddr.cds", "TranSchd.cds", "TranNote.cds"
    QList<FieldDef> layout;
    QString keyNames; // how a received record finds its local record
};

const TransferFormat &transferFormat(TransferKind kind);
// The format sent under a stream name (compared whole and case-sensitively); nullptr for
// any other name.
const TransferFormat *transferFormatOf(const QString &hint);

// Copies into `transfer` (open) every posted record of `source` whose ID is in `ids`, in
// the source's order, once each: one appended record each, holding the source's non-Null
// columns from 1 to the transfer's last column (Null columns stay Null; the transfer
// numbers its own IDs). The source's cursor and any edit in it are left alone. Returns
// the IDs that no record holds (records deleted since the list was built).
QSet<int> copyIntoTransfer(const ClientDataSet &source, ClientDataSet &transfer, QSet<int> ids);

// Replaces the file at `path` by `data` through the save path: the old file stays whole
// until the new one is complete. Throws DataSetError when it cannot.
void writeReceivedFile(const QString &path, const QByteArray &data);

// A mail account received as text lines: line 0 a marker (not read), lines 1 to 11 the
// accounts table's columns 0 to 10, ports in decimal, blank lines for "keep".
struct ReceivedAccount {
    QString name; // line 1, trimmed
    // The values of columns 0 (the name) to 10; an invalid value leaves its column as it is.
    QList<QVariant> columns;
};
// Throws receivedDataRefused() for fewer than twelve lines, a blank account name or a
// port line that is not a whole number from 0 to 65535 (stored as its 16-bit pattern, as
// the mail page reads ports).
ReceivedAccount parseAccountText(const QStringList &lines);
// Merges the account into `accounts` by AccountName (edit the found record, otherwise
// append one) and posts it; an error cancels the record and is passed on.
void mergeAccount(ClientDataSet &accounts, const ReceivedAccount &account);

} // namespace quillet
