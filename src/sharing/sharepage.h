#pragma once
// The share page (the "Share" sub-page of the Options tab): one list with tick boxes per
// contact, appointment and note, the letters' return-address list built with the
// contacts, sending the ticked records to a peer as transfer files, and receiving records
// and mail accounts from peers and merging them into the tables.
//
// The main window owns one SharePage, gives it the page's widgets and does, through
// SharePageHost, what only the window can (its openers, its bound controls). The page
// tells the window by signals when records were received.
//
// The page owns the link to other copies on the network: one tethering manager and one
// application profile (src/sharing/tethering), made at the first activation, when the
// data folder and so Quillet.ini are known. Every event of the link arrives on the
// user-interface thread.

#include "appstate.h"
#include "store.h"
#include "tetheringsettings.h"
#include "transfer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace quillet {

namespace tethering {
class TetheringAppProfile;
class TetheringManager;
struct TetheringManagerInfo;
struct TetheringProfileInfo;
} // namespace tethering

class ImageControl;
class Merger;

// The main window's widgets the share page works with (object names of the form).
struct SharePageWidgets {
    QWidget *window = nullptr; // the main window: parent of messages; its size sizes Memo5
    QTabWidget *TabControl3 = nullptr;
    QWidget *TabItem5 = nullptr; // "Contacts"
    QWidget *TabItem6 = nullptr; // "Schedules"
    QWidget *TabItem7 = nullptr; // "Notes"
    QTreeWidget *TreeView1 = nullptr;
    QTreeWidget *TreeView2 = nullptr;
    QTreeWidget *TreeView3 = nullptr;
    QComboBox *CMBADDR = nullptr;  // the letters' return-address list, filled with the contacts
    QCheckBox *CHKALL = nullptr;
    QPushButton *SendBtn = nullptr;
    QPushButton *SendGoogBtn = nullptr;
    QLabel *Label29 = nullptr; // the share page's status line
    QLabel *Label34 = nullptr; // the status bar's label
    QPlainTextEdit *Memo5 = nullptr;  // hidden: the lines of a received mail account
    ImageControl *Image5 = nullptr;   // hidden: holder of a received picture
    QSplitter *Splitter5 = nullptr;
    QWidget *Splitter1 = nullptr;     // the contacts tab's splitter: its top bounds Memo5
    QComboBox *CMBUSERS = nullptr;    // the peers: one entry per listed remote profile
    QPushButton *ConnectBtn = nullptr;
    QLineEdit *Edit34 = nullptr;      // the user name shown to peers
};

// What the window does for the share page after a merge.
struct SharePageHost {
    // The window's openers of the contacts, appointments, notes and accounts tables:
    // each opens the store's file and sets the table's order, state and views (lists,
    // planner, account list) as after start-up.
    std::function<void()> OpenDataFile;
    std::function<void()> OpenDataFile2;
    std::function<void()> OpenDataFile3;
    std::function<void()> OpenDataFile4;
    // Shows the current record of a table in its bound controls again.
    std::function<void(ClientDataSet *)> refreshBoundControls;
    // The program's own change to the link's settings (TetheringSettings::fromAppSettings).
    tethering::TetheringSettings::Adjustment adjustTethering;
};

class SharePage : public QObject {
    Q_OBJECT
public:
    SharePage(Store &store, AppState &state, const SharePageWidgets &widgets, SharePageHost host,
              QObject *parent = nullptr);
    ~SharePage() override;

    // ---- lists ------------------------------------------------------------------------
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
    void Splitter5Resize();

    // ---- peers ------------------------------------------------------------------------
    // Run by the window's show step: makes the link on first use (settings from
    // Quillet.ini), gives the profile its text built from the user name, enables the
    // profile and the manager, then looks for peers.
    void activateProfile();
    QString tetheringProfileText() const { return m_profileText; }
    // Clears the peer list, unpairs every paired manager and starts a discovery.
    void FindList();
    void ConnectBtnClick();
    // Pairs with every manager of this program that answered.
    void TethMangr1EndManagersDiscovery(const QList<quillet::tethering::TetheringManagerInfo> &managers);
    void TethMangr1RequestManagerPassword(const QString &remoteIdentifier, QString &password);
    void TethMangr1EndProfilesDiscovery();
    void TethMangr1RemoteManagerShutdown();
    // Lists the remote profiles of this program and connects to the first.
    void RefreshList();
    void CMBUSERSChange();
    // Return in Edit34: the user name takes its text.
    void Edit34KeyDown();
    // A paired copy whose identity key is not accepted yet: the user is asked, once per
    // pairing and one question at a time, from the event loop (its name, its key's
    // fingerprint and this copy's). Yes remembers it; No unpairs it for this run.
    void askToAccept(const tethering::TetheringManagerInfo &manager, const QString &name,
                     const QString &fingerprint);
    // The link; null before the first activation.
    tethering::TetheringManager *tetheringManager() const { return m_manager.get(); }
    tethering::TetheringAppProfile *tetheringProfile() const { return m_profile.get(); }
    // The remote profile that CMBUSERS entry `index` stands for.
    const tethering::TetheringProfileInfo *peerAt(int index) const;

    // ---- sending ----------------------------------------------------------------------
    // Each builds its transfer file from the ticked entries of its list (by the records'
    // IDs, each once), writes it and
    // hands it to SendRecordRemote. BuildTransferFile does the building alone (hint
    // "Addr", "Schd" or "Note") and returns the written file's path.
    QString BuildTransferFile(const QString &hint);
    void SendAddressInfo();
    void SendScheduleInfo();
    void SendNotesInfo();
    void SendBtnClick();
    // Hands a written transfer file to the chosen peer under its hint, connecting first
    // when needed. With no peer listed nothing is sent. A connect or send that fails (at
    // once or later, when the peer does not acknowledge the stream) is shown in the status
    // line; false when it failed at once.
    bool SendRecordRemote(const QString &hint, const QString &fileName);
    // A mail account's text (sent by the account set-up window) to the peer chosen in
    // CMBUSERS under "EMail"; the profile is disconnected afterwards and Connected
    // cleared, so the next send connects again. With no peer listed nothing happens; with
    // none chosen the status line asks for one.
    void SendAccountRemote(const QByteArray &text);

    // ---- receiving --------------------------------------------------------------------
    // A stream as it arrives from the network, before the sender is told it was
    // delivered: checked (a damaged or foreign file, a bad account text, a picture that
    // does not decode, another stream name are refused), refused when the received data
    // waiting to be added would go beyond sharing/maxWaitingBytes, and kept in a file of
    // the data folder's "Received" folder; it is received from the event loop. Returns
    // why it was refused (also shown in the status line), empty when it was taken. Runs
    // no event loop. Streams kept by an earlier run are received at the first activation.
    QString acceptResource(const QString &hint, const QByteArray &data);
    // Received data waiting to be added (kept streams not added yet), in bytes.
    qint64 waitingBytes() const { return m_waitingBytes; }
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

    struct KindParts {
        QTreeWidget *list;
        ClientDataSet *source;
        ClientDataSet *transfer;
        void (Store::*openTransfer)();
    };
    KindParts partsOf(TransferKind kind) const;
    QTreeWidget *shareListOfActivePage() const;
    void showStatus(const QString &text);
    void receiveOne(const QString &hint, const QByteArray &data);
    ClientDataSet *targetOf(const QString &hint) const; // the table a stream merges into
    bool mustWaitForEdit(const QString &hint);
    QString heldText(const QString &hint) const;
    void resumeHeld(ClientDataSet *table);
    void receiveTransferFile(const TransferFormat &format, const QByteArray &data);
    QStringList mergeTransfer(TransferKind kind, ClientDataSet *target, const Merger &merger,
                              const std::function<void()> &reopen);
    void createLink();
    // Connects the profile to `peer` unless it is connected already; shows a failure.
    bool connectTo(const tethering::TetheringProfileInfo &peer);
    bool sendToPeer(const tethering::TetheringProfileInfo &peer, const QString &hint,
                    const QByteArray &data);
    void showFailure(const QString &text);

    Store &m_store;
    AppState &m_state;
    SharePageWidgets m_w;
    SharePageHost m_host;
    QString m_profileText;
    PendingList m_contactList;     // TreeView1
    PendingList m_appointmentList; // TreeView2
    PendingList m_noteList;        // TreeView3
    PendingList m_addressList;     // CMBADDR

    std::unique_ptr<tethering::TetheringManager> m_manager;
    std::unique_ptr<tethering::TetheringAppProfile> m_profile; // goes before its manager
    QList<tethering::TetheringProfileInfo> m_peers;            // what CMBUSERS lists
    QHash<quint64, QString> m_sending;                         // stream -> peer text
    bool m_sendFailed = false;
    struct AcceptQuestion {
        QString managerIdentifier;
        QString name;
        QString fingerprint;
    };
    std::deque<AcceptQuestion> m_toAsk;
    bool m_asking = false;
    int m_notSent = 0; // ticked records the last transfer file could not take

    struct Received {
        QString hint;
        QByteArray data;
        QString file; // where it is kept until added; empty when not kept
    };
    void receive(Received received);
    void checkReceived(const QString &hint, const QByteArray &data) const;
    QString receivedFolder() const;
    QString keep(const QString &hint, const QByteArray &data);
    void receiveKept();
    qint64 m_waitingBytes = 0;
    qint64 m_keptNumber = 0;
    bool m_receiving = false;
    std::deque<Received> m_waiting;
    std::deque<Received> m_held; // waiting for the user's edit of their table to end
};

} // namespace quillet
