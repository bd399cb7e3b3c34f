#pragma once
// Pieces the share page's parts share: the tables of a kind of transfer, and the page's
// status line.

#include "sharepage.h"
#include "store.h"
#include "transfer.h"

#include <QLabel>

namespace quillet::sharepage {

// The table a kind of transfer is taken from and merged into, its transfer table and the
// opener of the transfer file.
struct TransferTables {
    ClientDataSet *source;
    ClientDataSet *transfer;
    void (Store::*openTransfer)();
};

inline TransferTables transferTables(const Store &store, TransferKind kind)
{
    switch (kind) {
    case TransferKind::Contacts:
        return {store.ClientDataSet1, store.ClientDataSet7, &Store::OpenDataFile7};
    case TransferKind::Appointments:
        return {store.ClientDataSet2, store.ClientDataSet8, &Store::OpenDataFile8};
    case TransferKind::Notes:
        break;
    }
    return {store.ClientDataSet3, store.ClientDataSet9, &Store::OpenDataFile9};
}

// A transfer table left open (a send that failed half-way) is closed before its file is
// replaced, so the next opener reads the new file.
inline void closeTransfer(ClientDataSet *transfer)
{
    if (transfer->active()) {
        transfer->cancel();
        transfer->close();
    }
}

// The share page's status line and the status bar say `text` at once.
inline void showStatus(const SharePageWidgets &w, const QString &text)
{
    w.Label29->setVisible(true);
    w.Label29->setText(text);
    w.Label34->setText(text);
    w.Label29->repaint();
    w.Label34->repaint();
}

} // namespace quillet::sharepage
