#pragma once
// Merging records received from a peer into a local table by key.
//
// A received table (contacts, appointments or notes as a transfer file) is matched record
// by record against the target on its key columns: a found record is updated, otherwise
// one is appended, and only the received non-Null columns are written. Widget-free.

#include "clientdataset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace quillet {

// The error every refusal of received data carries: "The received data was refused: <why>".
DataSetError receivedDataRefused(const QString &why);

// A received picture as the program keeps pictures: PNG bytes. Any format Qt reads is
// taken when it decodes whole (a JPEG or PNG cut short is not); anything else gives empty
// bytes.
QByteArray receivedPictureAsPng(const QByteArray &data);

class Merger {
public:
    // keyNames: the columns a received record is matched by, as an index order
    // ("LastName;FirstName;Phone1"). They must exist in the received and the target table.
    explicit Merger(const QString &keyNames);

    // Loads received bytes into a table of their own (nothing else is touched) and checks
    // them: a readable table file with exactly the columns of `layout` (names and types,
    // in order) whose every record holds the columns the layout requires. Throws
    // receivedDataRefused() when they do not.
    static std::unique_ptr<ClientDataSet> loadReceived(const QByteArray &data,
                                                       const QList<FieldDef> &layout);

    // When on, a record the target refuses to post is dropped and the merge goes on with
    // the next one; when off (the default) the refusal ends the merge.
    Merger &dropRefusedRecords(bool on);
    // Told every thousand records during a merge: how many are done, of how many.
    Merger &progress(std::function<void(int done, int total)> report);
    // Every merged record gets stamp() in column `pos` (after the received columns).
    Merger &stampColumn(int pos, std::function<QVariant()> stamp);

    struct Result {
        int updated = 0;
        int appended = 0;
        int dropped = 0;
        QStringList lastKeys; // the key texts of the last received record
    };

    // Merges every record of `received` (open) into `target` (open), in the received
    // table's order. Key values are the received columns' texts, the empty text for Null
    // (which matches no Null column); the first match in the target's order is updated.
    // Columns are copied by position from column 1 (column 0 is the ID the target
    // numbers); a Null received value leaves the target column as it is, a picture is
    // stored as PNG (receivedPictureAsPng) and one that does not decode whole is left out.
    //
    // Before anything changes the received columns are checked against the target's
    // (the same names and types at the same positions) and every received record must
    // hold the columns the target requires; otherwise receivedDataRefused() is thrown. An
    // error while merging cancels the pending record and is passed on; the records merged
    // before it stay posted (the target's file is not written here).
    Result merge(const ClientDataSet &received, ClientDataSet &target) const;

private:
    QString m_keyNames;
    bool m_dropRefused = false;
    int m_stampColumn = -1;
    std::function<QVariant()> m_stamp;
    std::function<void(int, int)> m_progress;
};

} // namespace quillet
