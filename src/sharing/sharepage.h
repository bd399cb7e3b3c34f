#pragma once
// The share page (the "Share" sub-page of the Options tab): one list with tick boxes per
// contact, appointment and note, the letters' return-address list built with the
// contacts, sending the ticked records to a peer as transfer files, and receiving records
// and mail accounts from peers and merging them into the tables.
//
// The main window owns one SharePage, gives it the page's widgets and does, through
// SharePageHost, what only the window can (its openers, its bound controls). The page
// tells the window by signals when records were received.

#include "appstate.h"
#include "store.h"
#include "transfer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace quillet {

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
};

class SharePage : public QObject {
    Q_OBJECT
public:
    SharePage(Store &store, AppState &state, const SharePageWidgets &widgets, SharePageHost host,
              QObject *parent = nullptr);
    ~SharePage() override;

    // ---- lists ------------------------------------------------------------------------
    // Rebuild a list from its table (contacts also refill CMBADDR); every record gets an
    // entry, the table ends on its first record.
    void LoadTreeView1();
    void LoadTreeView2();
    void LoadTreeView3();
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
    // Run by the window's show step: builds the profile text shown to peers from the user
    // name, then looks for peers.
    void activateProfile();
    QString tetheringProfileText() const { return m_profileText; }
    void FindList();

    // ---- sending ----------------------------------------------------------------------
    // Each builds its transfer file from the ticked entries of its list, writes it and
    // hands it to SendRecordRemote. BuildTransferFile does the building alone (hint
    // "Addr", "Schd" or "Note") and returns the written file's path.
    QString BuildTransferFile(const QString &hint);
    void SendAddressInfo();
    void SendScheduleInfo();
    void SendNotesInfo();
    void SendBtnClick();
    // Hands a written transfer file to the peer link under its hint. With no peer listed
    // nothing is sent.
    void SendRecordRemote(const QString &hint, const QString &fileName);

    // ---- receiving --------------------------------------------------------------------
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
    void AddTransferToEMDataBase();
    bool receiving() const { return m_receiving; }

signals:
    // Records of this kind were received and merged: the window shows their tab.
    void recordsReceived(quillet::TransferKind kind);
    // The contact list and the return-address list were rebuilt.
    void contactsListRebuilt();

private:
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

    Store &m_store;
    AppState &m_state;
    SharePageWidgets m_w;
    SharePageHost m_host;
    QString m_profileText;

    struct Received {
        QString hint;
        QByteArray data;
    };
    bool m_receiving = false;
    std::deque<Received> m_waiting;
    std::deque<Received> m_held; // waiting for the user's edit of their table to end
};

} // namespace quillet
