#pragma once
// What the share page receives from peers: records ("Addr", "Schd", "Note") merged into
// the tables through the Merger, mail accounts ("EMail") merged into the accounts table,
// and pictures ("Picture") held in Image5; a received account's lines are shown in Memo5
// and what happens in the status line (Label29). Streams are checked before the sender is
// told they were delivered, kept in the data folder until they are added, and held while
// the user edits a record of their table.

#include "appstate.h"
#include "sharepage.h"
#include "store.h"
#include "transfer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace quillet {

class Merger;
class ShareLists;

class ReceivedStreams : public QObject {
    Q_OBJECT
public:
    // `lists` are rebuilt after a merge.
    ReceivedStreams(Store &store, AppState &state, const SharePageWidgets &widgets, SharePageHost host,
                    ShareLists &lists, QObject *parent = nullptr);

    // A stream as it arrives from the network, before the sender is told it was
    // delivered: checked (a damaged or foreign file, a bad account text, a picture that
    // does not decode, another stream name are refused), refused when the received data
    // waiting to be added would go beyond the cap (setMaxWaitingBytes), and kept in a file
    // of the data folder's "Received" folder; it is received from the event loop. Returns
    // why it was refused (also shown in the status line), empty when it was taken. Runs
    // no event loop.
    QString acceptResource(const QString &hint, const QByteArray &data);
    // Received data waiting to be added (kept streams not added yet), in bytes.
    qint64 waitingBytes() const { return m_waitingBytes; }
    // The cap on waiting data (the link's sharing/maxWaitingBytes once it is made).
    void setMaxWaitingBytes(qint64 bytes) { m_maxWaitingBytes = bytes; }
    // Streams kept by an earlier run, received from the event loop in the order they
    // arrived.
    void receiveKept();
    // A resource from a peer ("Picture", "Addr", "Schd", "Note", "EMail"; others are
    // ignored). Errors (a damaged or foreign file, a short account text) go to the error
    // display; a refused resource changes no table and no file. A resource that arrives
    // while another is being handled waits for it; the event loop does not run meanwhile.
    // A merge never cancels the user's edit: the record being edited in the target table
    // is posted first; when it cannot be posted, the stream is held (the status line says
    // so) and received when that edit is posted or cancelled.
    void TetheringAppProfile1ResourceReceived(const QString &hint, const QByteArray &data);
    void AddTransferToDataBase();
    void AddTransferToSchdDataBase();
    void AddTransferToNoteDataBase();
    void AddTransferToEMDataBase(const QStringList &lines);
    bool receiving() const { return m_receiving; }

signals:
    // Records of this kind were received and merged: the window shows their tab.
    void recordsReceived(quillet::TransferKind kind);

private:
    struct Received {
        QString hint;
        QByteArray data;
        QString file; // where it is kept until added; empty when not kept
    };
    void receive(Received received);
    void checkReceived(const QString &hint, const QByteArray &data) const;
    QString receivedFolder() const;
    QString keep(const QString &hint, const QByteArray &data);
    void receiveOne(const QString &hint, const QByteArray &data);
    ClientDataSet *targetOf(const QString &hint) const; // the table a stream merges into
    bool mustWaitForEdit(const QString &hint);
    QString heldText(const QString &hint) const;
    void resumeHeld(ClientDataSet *table);
    void receiveTransferFile(const TransferFormat &format, const QByteArray &data);
    QStringList mergeTransfer(TransferKind kind, ClientDataSet *target, const Merger &merger,
                              const std::function<void()> &reopen);
    void showStatus(const QString &text);

    Store &m_store;
    AppState &m_state;
    SharePageWidgets m_w;
    SharePageHost m_host;
    ShareLists &m_lists;
    qint64 m_maxWaitingBytes;
    qint64 m_waitingBytes = 0;
    qint64 m_keptNumber = 0;
    bool m_receiving = false;
    std::deque<Received> m_waiting;
    std::deque<Received> m_held; // waiting for the user's edit of their table to end
};

} // namespace quillet
