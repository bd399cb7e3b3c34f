#pragma once
// The share page's lists: one entry with a tick box per contact (TreeView1), appointment
// (TreeView2) and note (TreeView3), and the letters' return-address list (CMBADDR) built
// with the contacts; "Select All" (CHKALL); and the transfer file built from the ticked
// entries of a list.
//
// A list's items are built when it is next shown, not at each rebuild: with thousands of
// records that is the costly part (see LoadTreeView1).

#include "appstate.h"
#include "sharepage.h"
#include "store.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>

class QTreeWidget;

namespace quillet {

class ShareLists : public QObject {
    Q_OBJECT
public:
    ShareLists(Store &store, AppState &state, const SharePageWidgets &widgets, QObject *parent = nullptr);

    // Rebuild a list from its table (contacts also refill CMBADDR); every record gets an
    // entry, the table ends on its first record. A list that is not shown gets its items
    // when it is next shown (or by buildPendingLists), and until then has none of its old
    // entries ticked. Appointments and notes are taken from the table at once; the
    // contacts, which every Save of a contact rebuilds, when the items are built, from the
    // posted records (each post of a contact is followed by LoadTreeView1 before the
    // Options pages show these lists, so they show the same).
    void LoadTreeView1();
    void LoadTreeView2();
    void LoadTreeView3();
    // Builds now the items of every list whose rebuild waits for its next show: for code
    // that reads the lists' items while they are hidden.
    void buildPendingLists();
    bool AddItemsToTreeView1(const QString &lastName, const QString &firstName,
                             const QString &phone, int id);
    bool AddItemsToTreeView2(const QString &date, const QString &beginTime,
                             const QString &endTime, const QString &description, int id);
    bool AddItemsToTreeView3(const QString &noteName, const QString &description,
                             const QString &lastUpdated, int id);
    void CHKALLChange();
    void TabControl3Change();

    // Builds the transfer file of `hint` ("Addr", "Schd" or "Note") from the ticked entries
    // of its list (by the records' IDs, each once), unticks them and returns the written
    // file's path. The old transfer file stays whole until the new one is written.
    QString BuildTransferFile(const QString &hint);
    // Ticked records the last transfer file could not take (gone from their table).
    int notSent() const { return m_notSent; }

signals:
    // The contact list and the return-address list were rebuilt.
    void contactsListRebuilt();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A list's entry as taken from its table: the record's ID and the values it shows.
    struct PendingEntry {
        int id = 0;
        QString values[4];
    };
    struct PendingList {
        PendingList(QWidget *w, int height, int values) : widget(w), entryHeight(height), valueCount(values) {}
        QWidget *widget;  // a QTreeWidget, or the QComboBox CMBADDR
        int entryHeight;  // tree entries only
        int valueCount;   // values shown per entry
        bool pending = false;
        std::function<QList<PendingEntry>()> entries; // what the next build shows
    };
    static QList<PendingEntry> entriesOf(const ClientDataSet *t, std::initializer_list<int> columns);
    void setPending(PendingList &list, std::function<QList<PendingEntry>()> entries);
    void build(PendingList &list);
    PendingList &pendingOf(QTreeWidget *list);
    QTreeWidget *listOf(TransferKind kind) const;
    QTreeWidget *shareListOfActivePage() const;

    Store &m_store;
    AppState &m_state;
    SharePageWidgets m_w;
    PendingList m_contactList;     // TreeView1
    PendingList m_appointmentList; // TreeView2
    PendingList m_noteList;        // TreeView3
    PendingList m_addressList;     // CMBADDR
    int m_notSent = 0;
};

} // namespace quillet
