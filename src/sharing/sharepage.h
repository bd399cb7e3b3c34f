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
// SharePage composes the page's three parts and sends the ticked records with them:
//   ShareLists       the lists, Select All, building a transfer file (sharelists.h)
//   PeerLink         the link to other copies: peers, pairing, sending (peerlink.h)
//   ReceivedStreams  checking, keeping, holding and merging what peers send
//                    (receivedstreams.h)

#include "appstate.h"
#include "store.h"
#include "tetheringsettings.h"
#include "transfer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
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
} // namespace tethering

class ImageControl;
class PeerLink;
class ReceivedStreams;
class ShareLists;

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

    ShareLists &lists() { return *m_lists; }
    PeerLink &peerLink() { return *m_link; }
    ReceivedStreams &streams() { return *m_streams; }

    // ---- what the window and the other pages ask of the parts -----------------------
    void LoadTreeView1();
    void LoadTreeView2();
    void LoadTreeView3();
    void buildPendingLists();
    QString BuildTransferFile(const QString &hint);
    void activateProfile();
    QString tetheringProfileText() const;
    tethering::TetheringManager *tetheringManager() const;
    tethering::TetheringAppProfile *tetheringProfile() const;
    void SendAccountRemote(const QByteArray &text);
    QString acceptResource(const QString &hint, const QByteArray &data);
    qint64 waitingBytes() const;
    void TetheringAppProfile1ResourceReceived(const QString &hint, const QByteArray &data);
    bool receiving() const;

    // ---- sending: the ticked entries of the shown list to the chosen peer -------------
    // Each builds its list's transfer file and hands it to the peer link.
    void SendAddressInfo();
    void SendScheduleInfo();
    void SendNotesInfo();
    void SendBtnClick();
    void Splitter5Resize();

signals:
    // Records of this kind were received and merged: the window shows their tab.
    void recordsReceived(quillet::TransferKind kind);
    // The contact list and the return-address list were rebuilt.
    void contactsListRebuilt();

private:
    void showStatus(const QString &text);

    Store &m_store;
    SharePageWidgets m_w;
    std::unique_ptr<ShareLists> m_lists;
    std::unique_ptr<ReceivedStreams> m_streams;
    std::unique_ptr<PeerLink> m_link; // goes first: its link hands streams on to m_streams
};

} // namespace quillet
