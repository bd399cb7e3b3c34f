/*
 * Moves records between the program's data sets and received transfers. A fixed table ties each
 * transfer kind to its hint, file name, table layout and a semicolon-separated field list.
 * copyIntoTransfer copies chosen records into a transfer set by id, and writeReceivedFile stores
 * received bytes. parseAccountText turns a received account text into columns, and mergeAccount
 * then inserts or updates the matching account record from them.
 */
#include "transfer.h"

#include "merger.h"
#include "tablelayouts.h"

#include "savefile.h"

#include <QDir>

namespace quillet {

namespace {

const QList<TransferFormat> &formats()
{
    // transferFormat indexes this list by int(kind), so its order must follow TransferKind's
    // values. The static list is built once, on first use.
    static const QList<TransferFormat> all = {
        {TransferKind::Contacts, QStringLiteral("Addr"), QStringLiteral("TranAddr.cds"),
         layouts::transferContacts(), QStringLiteral("LastName;FirstName;Phone1")},
        {TransferKind::Appointments, QStringLiteral("Schd"), QStringLiteral("TranSchd.cds"),
         layouts::appointments(), QStringLiteral("Date;BTime;ETime")},
        {TransferKind::Notes, QStringLiteral("Note"), QStringLiteral("TranNote.cds"),
         layouts::notes(), QStringLiteral("NoteName")},
    };
    return all;
}

} // namespace

const TransferFormat &transferFormat(TransferKind kind)
{
    return formats()[int(kind)];
}

const TransferFormat *transferFormatOf(const QString &hint)
{
    // A linear search by hint; an unknown hint gives nullptr.
    for (const TransferFormat &f : formats())
        if (f.hint == hint)
            return &f;
    return nullptr;
}

QSet<int> copyIntoTransfer(const ClientDataSet &source, ClientDataSet &transfer, QSet<int> ids)
{
    const int count = source.recordCount();
    for (int row = 0; row < count && !ids.isEmpty(); ++row) {
        // Column 0 of the source is taken as the record id. Removing each id as it is copied means
        // a repeated id is copied only once, and the loop stops once every id has been found. The
        // ids left over are the ones that were not found.
        if (!ids.remove(source.postedValueAt(row, 0).toInt()))
            continue;
        transfer.append();
        // Field 0 is not copied. Other fields are copied by position, so the transfer's layout
        // must follow the source's; an invalid value leaves the transfer's field unset.
        for (int pos = 1; pos < transfer.fieldCount(); ++pos) {
            const QVariant v = source.postedValueAt(row, pos);
            if (v.isValid())
                transfer.setValue(pos, v);
        }
        transfer.post();
    }
    return ids;
}

void writeReceivedFile(const QString &path, const QByteArray &data)
{
    // Replaced whole or not at all: the old file stays until the new one is complete.
    QString error;
    // On failure the message names the path with native separators.
    if (!writeFileAtomically(path, data, &error))
        throw DataSetError(QStringLiteral("Cannot write the file %1: %2")
                               .arg(QDir::toNativeSeparators(path), error));
}

ReceivedAccount parseAccountText(const QStringList &lines)
{
    if (lines.size() < 12)
        throw receivedDataRefused(QStringLiteral("the account text has fewer than twelve lines"));
    ReceivedAccount account;
    account.name = lines[1].trimmed();
    if (account.name.isEmpty())
        throw receivedDataRefused(QStringLiteral("the account name is blank"));
    account.columns.resize(11);
    account.columns[0] = account.name;
    // A blank line leaves its column an invalid QVariant, which mergeAccount skips, so an existing
    // account keeps that value. Other text lines are stored untrimmed.
    for (int line = 2; line <= 11; ++line) {
        const QString trimmed = lines[line].trimmed();
        if (trimmed.isEmpty())
            continue;
        if (line == 3 || line == 8) {
            // Ports are whole numbers from 0 to 65535. The port columns hold 16 bits, read
            // back as unsigned (a port above 32767 is kept as its 16-bit pattern).
            bool ok = false;
            const int port = trimmed.toInt(&ok, 10);
            if (!ok || port < 0 || port > 65535)
                throw receivedDataRefused(QStringLiteral("a port line is not a port number (0 to 65535)"));
            // For example, port 40000 is stored as the qint16 -25536, and reading it back as
            // quint16 gives 40000 again.
            account.columns[line - 1] = int(qint16(quint16(port)));
        } else {
            account.columns[line - 1] = lines[line];
        }
    }
    return account;
}

void mergeAccount(ClientDataSet &accounts, const ReceivedAccount &account)
{
    // The account is looked up by name: a match is edited, otherwise a new record is appended. A
    // received account therefore overwrites fields of a same-named one rather than adding a
    // duplicate.
    if (accounts.locate(QStringLiteral("AccountName"), {account.name}))
        accounts.edit();
    else
        accounts.append();
    try {
        for (int pos = 0; pos < account.columns.size(); ++pos)
            if (account.columns[pos].isValid())
                accounts.setValue(pos, account.columns[pos]);
        accounts.post();
    } catch (...) {
        // On any failure the pending edit or append is cancelled before the exception goes on.
        accounts.cancel();
        throw;
    }
}

} // namespace quillet
