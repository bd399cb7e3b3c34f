#include "sharepage.h"

#include "accounttext.h"
#include "appsettings.h"

#include "datetimetext.h"
#include "errordisplay.h"
#include "imagecontrol.h"
#include "merger.h"
#include "questions.h"
#include "savefile.h"
#include "tetheringappprofile.h"
#include "tetheringmanager.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTreeWidget>

#include <QScopeGuard>

#include <memory>
#include <optional>
#include <utility>

namespace quillet {

namespace {

constexpr int IdRole = Qt::UserRole;
constexpr int ContactEntryHeight = 30;
constexpr int AppointmentEntryHeight = 40;
constexpr int NoteEntryHeight = 30;

// An entry's text: three blanks, then the record's values separated by " - ".
QString entryText(std::initializer_list<QStringView> values)
{
    QString text = QStringLiteral("   ");
    bool first = true;
    for (QStringView v : values) {
        if (!first)
            text += QStringLiteral(" - ");
        text += v;
        first = false;
    }
    return text;
}

QTreeWidgetItem *addEntry(QTreeWidget *list, const QString &text, int height, int id)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, IdRole, id);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setSizeHint(0, QSize(0, height));
    list->addTopLevelItem(item);
    return item;
}

// Suspends drawing of a widget while it is rebuilt.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QWidget *w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { m_w->setUpdatesEnabled(true); }

private:
    QWidget *m_w;
};

// Sets SKIP_FLG for the life of the object and clears it.
class SkipFlag {
public:
    explicit SkipFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~SkipFlag() { m_flag = false; }

private:
    bool &m_flag;
};

// A transfer table left open (a send that failed half-way) is closed before its file is
// replaced, so the next opener reads the new file.
void closeTransfer(ClientDataSet *transfer)
{
    if (transfer->active()) {
        transfer->cancel();
        transfer->close();
    }
}

} // namespace

SharePage::SharePage(Store &store, AppState &state, const SharePageWidgets &widgets,
                     SharePageHost host, QObject *parent)
    : QObject(parent), m_store(store), m_state(state), m_w(widgets), m_host(std::move(host)),
      m_contactList{widgets.TreeView1, ContactEntryHeight, 3},
      m_appointmentList{widgets.TreeView2, AppointmentEntryHeight, 4},
      m_noteList{widgets.TreeView3, NoteEntryHeight, 3}, m_addressList{widgets.CMBADDR, 0, 1}
{
    for (PendingList *list : {&m_contactList, &m_appointmentList, &m_noteList, &m_addressList})
        list->widget->installEventFilter(this);
    auto on = [this](auto *sender, auto signal, void (SharePage::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded(m_w.window, [&] { (this->*handler)(); }); });
    };
    on(m_w.TabControl3, &QTabWidget::currentChanged, &SharePage::TabControl3Change);
    on(m_w.CHKALL, &QCheckBox::toggled, &SharePage::CHKALLChange);
    on(m_w.Splitter5, &QSplitter::splitterMoved, &SharePage::Splitter5Resize);
    on(m_w.SendBtn, &QPushButton::clicked, &SharePage::SendBtnClick);
    on(m_w.ConnectBtn, &QPushButton::clicked, &SharePage::ConnectBtnClick);
    on(m_w.CMBUSERS, &QComboBox::currentIndexChanged, &SharePage::CMBUSERSChange);
    on(m_w.Edit34, &QLineEdit::returnPressed, &SharePage::Edit34KeyDown);
    // Streams held while the user edited a record of their table go in once the edit ends
    // (after the post or cancel has finished).
    for (ClientDataSet *table : {m_store.ClientDataSet1, m_store.ClientDataSet2,
                                 m_store.ClientDataSet3, m_store.ClientDataSet4}) {
        connect(table, &ClientDataSet::stateChanged, this, [this, table](DataSetState state) {
            if (state == DataSetState::Browse && !m_held.empty())
                QMetaObject::invokeMethod(this, [this, table] { resumeHeld(table); }, Qt::QueuedConnection);
        });
    }
}

SharePage::~SharePage() = default;

// ---- lists ------------------------------------------------------------------------------

bool SharePage::AddItemsToTreeView1(const QString &lastName, const QString &firstName,
                                    const QString &phone, int id)
{
    addEntry(m_w.TreeView1, entryText({lastName, firstName, phone}), ContactEntryHeight, id);
    return true;
}

bool SharePage::AddItemsToTreeView2(const QString &date, const QString &beginTime,
                                    const QString &endTime, const QString &description, int id)
{
    addEntry(m_w.TreeView2, entryText({date, beginTime, endTime, description}),
             AppointmentEntryHeight, id);
    return true;
}

bool SharePage::AddItemsToTreeView3(const QString &noteName, const QString &description,
                                    const QString &lastUpdated, int id)
{
    addEntry(m_w.TreeView3, entryText({noteName, description, lastUpdated}), NoteEntryHeight, id);
    return true;
}

// Each LoadTreeView takes its entries' values from the table at once (a few references to
// texts the table holds) and leaves making the widget's items, the costly part with
// thousands of records, to the list's next show: see setPending and buildPendingLists.
// What the list shows is the table as it was at the LoadTreeView, as if built then.

// Takes the values of `columns` (at most four) from every record, in order.
QList<SharePage::PendingEntry> SharePage::entriesOf(const ClientDataSet *t, std::initializer_list<int> columns)
{
    const int count = t->active() ? t->recordCount() : 0;
    QList<PendingEntry> entries(count);
    for (int row = 0; row < count; ++row) {
        PendingEntry &e = entries[row];
        e.id = t->postedValueAt(row, 0).toInt();
        int i = 0;
        for (int column : columns)
            e.values[i++] = t->postedValueAt(row, column).toString();
    }
    return entries;
}

// A Null text column shows as empty text: every record gets its entry.
void SharePage::LoadTreeView1()
{
    ClientDataSet *t = m_store.ClientDataSet1;
    t->first();
    // Both lists show the same entries: the first of them to be built reads the table.
    const auto taken = std::make_shared<std::optional<QList<PendingEntry>>>();
    const auto contacts = [t, taken] {
        if (!*taken) {
            QList<PendingEntry> entries = entriesOf(t, {1, 2, 10}); // LastName, FirstName, Phone1
            for (PendingEntry &e : entries)
                if (e.values[2].isEmpty())
                    e.values[2] = QStringLiteral(" ");
            *taken = std::move(entries);
        }
        return **taken;
    };
    setPending(m_addressList, contacts);
    setPending(m_contactList, contacts);
    t->first();
    emit contactsListRebuilt();
}

void SharePage::LoadTreeView2()
{
    ClientDataSet *t = m_store.ClientDataSet2;
    t->first();
    setPending(m_appointmentList, [entries = entriesOf(t, {2, 3, 4, 5})] { return entries; }); // Date, BTime, ETime, Description
    t->first();
}

void SharePage::LoadTreeView3()
{
    ClientDataSet *t = m_store.ClientDataSet3;
    t->first();
    setPending(m_noteList, [entries = entriesOf(t, {1, 2, 8})] { return entries; }); // NoteName, Description, LastUpdated
    t->first();
}

// The new entries wait for the list's next show; a shown list is rebuilt at once. The old
// items lose their ticks now, as a rebuild would take them, so code that looks for
// ticked entries without building the list first finds none.
void SharePage::setPending(PendingList &list, std::function<QList<PendingEntry>()> entries)
{
    list.entries = std::move(entries);
    list.pending = true;
    if (auto *tree = qobject_cast<QTreeWidget *>(list.widget)) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = tree->topLevelItem(i);
            if (item->checkState(0) != Qt::Unchecked)
                item->setCheckState(0, Qt::Unchecked);
        }
    }
    if (list.widget->isVisible())
        build(list);
}

// Tree entries show their values ("   LastName - FirstName - Phone1"), the combo's the
// first value (the last name) alone.
void SharePage::build(PendingList &list)
{
    if (!list.pending)
        return;
    list.pending = false;
    const QList<PendingEntry> entries = list.entries ? std::exchange(list.entries, {})() : QList<PendingEntry>();
    UpdatesSuspended suspended(list.widget);
    if (auto *tree = qobject_cast<QTreeWidget *>(list.widget)) {
        tree->clear();
        const int n = list.valueCount;
        for (const PendingEntry &e : entries) {
            const QString *v = e.values;
            const QString text = n == 4 ? entryText({v[0], v[1], v[2], v[3]}) : entryText({v[0], v[1], v[2]});
            addEntry(tree, text, list.entryHeight, e.id);
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(list.widget)) {
        combo->clear();
        for (const PendingEntry &e : entries)
            combo->addItem(e.values[0], e.id);
    }
}

SharePage::PendingList &SharePage::pendingOf(QTreeWidget *list)
{
    return list == m_w.TreeView2 ? m_appointmentList : list == m_w.TreeView3 ? m_noteList : m_contactList;
}

void SharePage::buildPendingLists()
{
    for (PendingList *list : {&m_contactList, &m_appointmentList, &m_noteList, &m_addressList})
        build(*list);
}

bool SharePage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        for (PendingList *list : {&m_contactList, &m_appointmentList, &m_noteList, &m_addressList})
            if (list->widget == watched)
                build(*list);
    }
    return QObject::eventFilter(watched, event);
}

QTreeWidget *SharePage::shareListOfActivePage() const
{
    QWidget *page = m_w.TabControl3->currentWidget();
    if (page == m_w.TabItem6)
        return m_w.TreeView2;
    if (page == m_w.TabItem7)
        return m_w.TreeView3;
    return m_w.TreeView1;
}

void SharePage::CHKALLChange()
{
    auto tickAll = [](QTreeWidget *list, Qt::CheckState state) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, state);
    };
    if (m_w.CHKALL->isChecked()) {
        QTreeWidget *list = shareListOfActivePage();
        build(pendingOf(list));
        tickAll(list, Qt::Checked);
    } else {
        for (QTreeWidget *list : {m_w.TreeView1, m_w.TreeView2, m_w.TreeView3})
            tickAll(list, Qt::Unchecked);
    }
}

void SharePage::TabControl3Change()
{
    m_w.SendGoogBtn->hide();
    if (m_w.TabControl3->currentWidget() == m_w.TabItem6)
        m_w.SendGoogBtn->show();
}

void SharePage::Splitter5Resize()
{
    m_w.Memo5->resize(m_w.window->width(), m_w.window->height() - m_w.Splitter1->y() - 40);
}

// ---- peers ------------------------------------------------------------------------------

using tethering::TetheringAppProfile;
using tethering::TetheringManager;
using tethering::TetheringManagerInfo;
using tethering::TetheringProfileInfo;

void SharePage::createLink()
{
    // Settings from Quillet.ini, with the program's adjustment.
    m_manager = std::make_unique<TetheringManager>(
        tethering::TetheringSettings::fromAppSettings(m_host.adjustTethering));
    m_manager->setText(TetheringManager::kManagerText);
    m_manager->setAllowedAdapters(TetheringManager::kNetworkAdapter);
    m_profile = std::make_unique<TetheringAppProfile>(m_manager.get());
    m_profile->setGroup(TetheringAppProfile::kDefaultGroup);

    auto on = [this](auto signal, auto handler) {
        connect(m_manager.get(), signal, this,
                [this, handler](const auto &...args) { guarded(m_w.window, [&] { (this->*handler)(args...); }); });
    };
    on(&TetheringManager::EndManagersDiscovery, &SharePage::TethMangr1EndManagersDiscovery);
    // These two come from inside a session's network code, which must not be re-entered
    // (an error box runs an event loop): they are handled from the event loop.
    connect(m_manager.get(), &TetheringManager::EndProfilesDiscovery, this,
            [this] { guarded(m_w.window, [this] { TethMangr1EndProfilesDiscovery(); }); },
            Qt::QueuedConnection);
    connect(m_manager.get(), &TetheringManager::RemoteManagerShutdown, this,
            [this] { guarded(m_w.window, [this] { TethMangr1RemoteManagerShutdown(); }); },
            Qt::QueuedConnection);
    // A pairing that failed (a wrong password, a stranger guessing, too many at once) is
    // said in the status line.
    connect(m_manager.get(), &TetheringManager::PairingFailed, this,
            [this](const TetheringManagerInfo &m, const QString &reason) {
                showStatus(QStringLiteral("Pairing with %1 failed: %2")
                               .arg(m.Address.isNull() ? m.ManagerIdentifier : m.Address.toString(), reason));
            },
            Qt::QueuedConnection);
    // A copy not accepted yet: the question waits for the event loop.
    connect(m_manager.get(), &TetheringManager::PeerAcceptanceNeeded, this,
            [this](const TetheringManagerInfo &m, const QString &name, const QString &fingerprint) {
                guarded(m_w.window, [&] { askToAccept(m, name, fingerprint); });
            },
            Qt::QueuedConnection);
    // The password is an out-parameter: answered before the signal returns.
    connect(m_manager.get(), &TetheringManager::RequestManagerPassword, this,
            &SharePage::TethMangr1RequestManagerPassword, Qt::DirectConnection);
    // A received stream is checked and kept before it is acknowledged; merging it, and
    // showing what goes wrong there, waits for the event loop.
    m_profile->setReceiver([this](const TetheringProfileInfo &, const QString &hint, const QByteArray &data) {
        return acceptResource(hint, data);
    });
    connect(m_profile.get(), &TetheringAppProfile::SendStreamFinished, this,
            [this](quint64 id, bool delivered, const QString &error) {
                const QString peer = m_sending.take(id);
                if (!delivered)
                    showFailure(QStringLiteral("Sending to %1 failed: %2").arg(peer, error));
            });
}

void SharePage::activateProfile()
{
    m_profileText = TetheringAppProfile::BuildProfileText(m_state.IPUSER_NAME);
    if (!m_manager) {
        // Sharing starts only on the user's own settings: defaults standing in for settings
        // that cannot be read would open the link wider (public password, whole network).
        QString why;
        if (quillet::AppSettings::sharingBlocked(&why)) {
            showFailure(QStringLiteral("Sharing is off: %1").arg(why));
            return;
        }
        createLink();
        receiveKept();
    }
    m_manager->setName(m_state.IPUSER_NAME);
    m_profile->setText(m_profileText);
    m_profile->setEnabled(true);
    if (!m_manager->setEnabled(true))
        showFailure(QStringLiteral("The local network cannot be used: %1").arg(m_manager->errorString()));
    FindList();
}

void SharePage::showFailure(const QString &text)
{
    m_sendFailed = true;
    showStatus(text);
}

void SharePage::FindList()
{
    {
        const QSignalBlocker quiet(m_w.CMBUSERS);
        m_w.CMBUSERS->clear();
        m_peers.clear();
    }
    if (!m_manager)
        return;
    const QList<TetheringManagerInfo> paired = m_manager->PairedManagers();
    for (auto i = paired.size() - 1; i >= 0; --i)
        m_manager->UnPairManager(paired.at(i));
    m_manager->DiscoverManagers();
}

void SharePage::ConnectBtnClick()
{
    if (!m_manager) { // kept off at start: on once the settings can be read
        activateProfile();
        if (!m_manager)
            return;
    }
    FindList();
    showStatus(QStringLiteral("Searching for other Devices"));
}

void SharePage::TethMangr1EndManagersDiscovery(const QList<TetheringManagerInfo> &managers)
{
    for (const TetheringManagerInfo &m : managers)
        if (TetheringManager::IsQuilletManager(m))
            m_manager->PairManager(m);
}

void SharePage::TethMangr1RequestManagerPassword(const QString &remoteIdentifier, QString &password)
{
    Q_UNUSED(remoteIdentifier);
    password = m_manager->settings().pairingPassword;
}

void SharePage::TethMangr1EndProfilesDiscovery()
{
    RefreshList();
}

void SharePage::TethMangr1RemoteManagerShutdown()
{
    RefreshList();
}

const TetheringProfileInfo *SharePage::peerAt(int index) const
{
    return index >= 0 && index < m_peers.size() ? &m_peers.at(index) : nullptr;
}

bool SharePage::connectTo(const TetheringProfileInfo &peer)
{
    if (m_profile->IsConnected(peer))
        return true;
    if (m_profile->Connect(peer))
        return true;
    showFailure(QStringLiteral("Could not connect to %1: %2").arg(peer.ProfileText, m_profile->errorString()));
    return false;
}

void SharePage::RefreshList()
{
    {
        const QSignalBlocker quiet(m_w.CMBUSERS);
        m_w.CMBUSERS->clear();
        m_peers.clear();
    }
    m_w.SendBtn->setEnabled(false);
    if (!m_manager)
        return;
    for (const TetheringProfileInfo &p : m_manager->RemoteProfiles())
        if (TetheringAppProfile::IsQuilletProfile(p)) {
            const QSignalBlocker quiet(m_w.CMBUSERS);
            m_peers.append(p);
            m_w.CMBUSERS->addItem(p.ProfileText);
        }
    if (m_peers.isEmpty())
        return;
    {
        const QSignalBlocker quiet(m_w.CMBUSERS);
        m_w.CMBUSERS->setCurrentIndex(0);
    }
    CMBUSERSChange();
    m_state.Connected = m_profile->Connect(m_peers.first());
    m_w.SendBtn->setEnabled(true);
    // A failed connect is said, not covered by the success text.
    if (m_state.Connected)
        showStatus(QStringLiteral("Sucessfully Connected to Mobile Device"));
    else
        showFailure(QStringLiteral("Could not connect to %1: %2")
                        .arg(m_peers.first().ProfileText, m_profile->errorString()));
}

void SharePage::CMBUSERSChange()
{
    if (const TetheringProfileInfo *peer = peerAt(m_w.CMBUSERS->currentIndex()))
        m_state.Connected = m_profile->Connect(*peer);
}

void SharePage::askToAccept(const TetheringManagerInfo &manager, const QString &name,
                            const QString &fingerprint)
{
    m_toAsk.push_back({manager.ManagerIdentifier, name, fingerprint});
    if (m_asking)
        return; // asked after the open question
    m_asking = true;
    const auto done = qScopeGuard([this] { m_asking = false; });
    while (!m_toAsk.empty() && m_manager) {
        const AcceptQuestion q = m_toAsk.front();
        m_toAsk.pop_front();
        auto stillPaired = [this, &q] {
            const QList<TetheringManagerInfo> paired = m_manager->PairedManagers();
            return std::any_of(paired.cbegin(), paired.cend(), [&](const TetheringManagerInfo &m) {
                return m.ManagerIdentifier == q.managerIdentifier;
            });
        };
        if (!stillPaired() || m_manager->isAccepted(q.managerIdentifier))
            continue; // gone meanwhile, or accepted
        const QString shownName = q.name.trimmed().isEmpty() ? QStringLiteral("(no name)") : q.name;
        const QString text = QStringLiteral(
            "Another copy of Quillet on the network wants to share records with this one.\n\n"
            "Name: %1\nIts key: %2\nThis copy's key: %3\n\n"
            "Accept it only when the key matches the one that copy shows. Until it is accepted "
            "nothing it sends is added.\n\nAccept this copy?")
                                 .arg(shownName, q.fingerprint, m_manager->fingerprint());
        const bool yes = askYesNoWarning(m_w.window, text);
        if (!m_manager)
            return;
        if (!yes) {
            m_manager->declinePeer(q.managerIdentifier);
            showStatus(QStringLiteral("%1 (key %2) was declined: nothing it sends is added.").arg(shownName, q.fingerprint));
        } else if (m_manager->acceptPeer(q.managerIdentifier)) {
            showStatus(QStringLiteral("%1 (key %2) is accepted.").arg(shownName, q.fingerprint));
        } else if (stillPaired()) { // gone meanwhile, or the accepted list was not written
            showFailure(m_manager->errorString());
        }
    }
}

void SharePage::Edit34KeyDown()
{
    m_state.IPUSER_NAME = m_w.Edit34->text();
}

// ---- sending ----------------------------------------------------------------------------

SharePage::KindParts SharePage::partsOf(TransferKind kind) const
{
    switch (kind) {
    case TransferKind::Contacts:
        return {m_w.TreeView1, m_store.ClientDataSet1, m_store.ClientDataSet7, &Store::OpenDataFile7};
    case TransferKind::Appointments:
        return {m_w.TreeView2, m_store.ClientDataSet2, m_store.ClientDataSet8, &Store::OpenDataFile8};
    case TransferKind::Notes:
        break;
    }
    return {m_w.TreeView3, m_store.ClientDataSet3, m_store.ClientDataSet9, &Store::OpenDataFile9};
}

QString SharePage::BuildTransferFile(const QString &hint)
{
    const TransferFormat *format = transferFormatOf(hint);
    if (!format)
        throw DataSetError(QStringLiteral("Unknown transfer kind '%1'").arg(hint));
    const KindParts parts = partsOf(format->kind);

    // A fresh, empty transfer table from the layout; the old transfer file stays as it is
    // until the new one has been written whole.
    const QString path = m_state.filePath(format->bareName);
    closeTransfer(parts.transfer);
    parts.transfer->setFileName(path);
    parts.transfer->createDataSet();

    // Contacts and notes clear the picture holder on the way (appointments have none).
    QTreeWidget *list = parts.list;
    build(pendingOf(list));
    if (format->kind != TransferKind::Appointments && list->topLevelItemCount() > 0)
        m_w.Image5->clear();
    // Entries carry their record's ID: every ticked record goes once, whatever its texts.
    QSet<int> ids;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *entry = list->topLevelItem(i);
        if (entry->checkState(0) == Qt::Checked)
            ids.insert(entry->data(0, IdRole).toInt());
        entry->setCheckState(0, Qt::Unchecked);
    }
    m_notSent = int(copyIntoTransfer(*parts.source, *parts.transfer, ids).size());
    parts.transfer->saveToFile(path);
    return path;
}

void SharePage::showStatus(const QString &text)
{
    m_w.Label29->setVisible(true);
    m_w.Label29->setText(text);
    m_w.Label34->setText(text);
    m_w.Label29->repaint();
    m_w.Label34->repaint();
}

void SharePage::SendAddressInfo()
{
    showStatus(QStringLiteral("Sending Address Data to PC on LAN or Mobile Device"));
    const QString path = BuildTransferFile(QStringLiteral("Addr"));
    showStatus(QStringLiteral("Address Data Sent to PC on LAN or  Mobile Device"));
    m_store.ClientDataSet7->close();
    SendRecordRemote(QStringLiteral("Addr"), path);
}

void SharePage::SendScheduleInfo()
{
    showStatus(QStringLiteral("Sending Schedule Data to PC on LAN or Mobile Device"));
    const QString path = BuildTransferFile(QStringLiteral("Schd"));
    showStatus(QStringLiteral("Schedule Info Sent to Mobile Device"));
    m_store.ClientDataSet8->close();
    SendRecordRemote(QStringLiteral("Schd"), path);
}

void SharePage::SendNotesInfo()
{
    showStatus(QStringLiteral("Sending Note Data to Mobile Device"));
    const QString path = BuildTransferFile(QStringLiteral("Note"));
    m_store.ClientDataSet9->close();
    SendRecordRemote(QStringLiteral("Note"), path);
}

void SharePage::SendBtnClick()
{
    m_sendFailed = false;
    m_notSent = 0;
    QWidget *page = m_w.TabControl3->currentWidget();
    if (page == m_w.TabItem5)
        SendAddressInfo();
    else if (page == m_w.TabItem6)
        SendScheduleInfo();
    else if (page == m_w.TabItem7)
        SendNotesInfo();
    // Ticked records that are gone from their table (deleted since the list was built)
    // cannot be sent: said, not covered by the success text.
    if (!m_sendFailed && m_notSent > 0)
        showFailure(QStringLiteral("%1 of the ticked records could not be sent: they are no "
                                   "longer in the table.").arg(m_notSent));
    // A failed send keeps its failure in view.
    if (!m_sendFailed)
        m_w.Label34->setText(QStringLiteral("Data Sent to Mobile or Desktop Device on LAN."));
    m_w.CHKALL->setChecked(false);
}

bool SharePage::sendToPeer(const TetheringProfileInfo &peer, const QString &hint, const QByteArray &data)
{
    const quint64 id = m_profile->SendStream(peer, hint, data);
    if (id == 0) {
        showFailure(QStringLiteral("Sending to %1 failed: %2").arg(peer.ProfileText, m_profile->errorString()));
        return false;
    }
    m_sending.insert(id, peer.ProfileText);
    return true;
}

bool SharePage::SendRecordRemote(const QString &hint, const QString &fileName)
{
    if (m_peers.isEmpty())
        return true;
    if (m_w.CMBUSERS->currentIndex() < 0)
        m_w.CMBUSERS->setCurrentIndex(0); // runs the peer choice
    const TetheringProfileInfo *peer = peerAt(m_w.CMBUSERS->currentIndex());
    if (!peer)
        return true;
    // Connected can outlive the connection (a peer that went away and came back).
    if (!m_state.Connected || !m_profile->IsConnected(*peer)) {
        m_state.Connected = connectTo(*peer);
        if (!m_state.Connected)
            return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        showFailure(QStringLiteral("Sending to %1 failed: %2").arg(peer->ProfileText, file.errorString()));
        return false;
    }
    return sendToPeer(*peer, hint, file.readAll());
}

void SharePage::SendAccountRemote(const QByteArray &text)
{
    if (m_peers.isEmpty())
        return;
    // The account, passwords included, goes to the peer the user chose and no other.
    const TetheringProfileInfo *chosen = peerAt(m_w.CMBUSERS->currentIndex());
    if (!chosen) {
        showFailure(QStringLiteral("Choose the PC on LAN to send the account to."));
        return;
    }
    const TetheringProfileInfo peer = *chosen;
    if ((m_state.Connected && m_profile->IsConnected(peer)) || connectTo(peer))
        sendToPeer(peer, QStringLiteral("EMail"), text);
    m_profile->Disconnect(peer);
    m_state.Connected = false;
}

// ---- receiving --------------------------------------------------------------------------

// The names of the streams this program takes; a kept stream's file is named after it.
static bool knownHint(const QString &hint)
{
    return hint == QLatin1String("Picture") || hint == QLatin1String("EMail") || transferFormatOf(hint);
}

QString SharePage::receivedFolder() const
{
    return m_state.filePath(QStringLiteral("Received"));
}

// Nothing here may run an event loop: it runs inside the session's network code.
QString SharePage::acceptResource(const QString &hint, const QByteArray &data)
{
    QString refused;
    try {
        checkReceived(hint, data);
        const qint64 cap = m_manager ? m_manager->settings().maxWaitingBytes
                                     : tethering::TetheringSettings::kDefaultMaxWaitingBytes;
        if (m_waitingBytes + data.size() > cap)
            throw receivedDataRefused(
                QStringLiteral("%1 bytes of received data are waiting to be added already")
                    .arg(m_waitingBytes));
        Received r{hint, data, keep(hint, data)};
        m_waitingBytes += data.size();
        QMetaObject::invokeMethod(this, [this, r = std::move(r)] { receive(r); }, Qt::QueuedConnection);
    } catch (const std::exception &e) {
        refused = QString::fromUtf8(e.what());
    }
    if (!refused.isEmpty())
        showStatus(refused);
    return refused;
}

// What cannot be added is refused before the sender is told it was delivered.
void SharePage::checkReceived(const QString &hint, const QByteArray &data) const
{
    if (!knownHint(hint))
        throw receivedDataRefused(QStringLiteral("this program takes no stream named \"%1\"").arg(hint.left(64)));
    if (hint == QLatin1String("Picture")) {
        if (receivedPictureAsPng(data).isEmpty())
            throw receivedDataRefused(QStringLiteral("the picture cannot be read"));
    } else if (hint == QLatin1String("EMail")) {
        parseAccountText(accountTextLines(data));
    } else {
        Merger::loadReceived(data, transferFormatOf(hint)->layout);
    }
}

// A stream is kept in a file of the data folder's "Received" folder until it is added, so
// one that waits (for the user's edit, for an error box, for the next start) is not lost.
QString SharePage::keep(const QString &hint, const QByteArray &data)
{
    const QString folder = receivedFolder();
    if (!QDir().mkpath(folder))
        throw receivedDataRefused(QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1-%2.dat").arg(++m_keptNumber, 10, 10, QLatin1Char('0')).arg(hint));
    QString error;
    if (!writeFileAtomically(path, data, &error))
        throw receivedDataRefused(QStringLiteral("it cannot be kept: %1").arg(error));
    return path;
}

// Streams kept by an earlier run, in the order they arrived.
void SharePage::receiveKept()
{
    const QDir folder(receivedFolder());
    const QStringList names = folder.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const qsizetype dash = name.indexOf(QLatin1Char('-'));
        bool ok = false;
        const qint64 number = name.left(dash).toLongLong(&ok);
        const QString hint = name.mid(dash + 1).chopped(4);
        if (dash < 0 || !ok || !knownHint(hint))
            continue;
        m_keptNumber = std::max(m_keptNumber, number);
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        Received r{hint, file.readAll(), file.fileName()};
        m_waitingBytes += r.data.size();
        QMetaObject::invokeMethod(this, [this, r = std::move(r)] { receive(r); }, Qt::QueuedConnection);
    }
}

void SharePage::TetheringAppProfile1ResourceReceived(const QString &hint, const QByteArray &data)
{
    receive({hint, data, {}});
}

void SharePage::receive(Received received)
{
    m_waiting.push_back(std::move(received));
    if (m_receiving)
        return; // the running receive takes it when it is done
    m_receiving = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_receiving};
    while (!m_waiting.empty()) {
        Received r = std::move(m_waiting.front());
        m_waiting.pop_front();
        bool held = false;
        guarded(m_w.window, [&] {
            held = mustWaitForEdit(r.hint);
            if (!held)
                receiveOne(r.hint, r.data);
        });
        if (held) {
            showStatus(heldText(r.hint));
            m_held.push_back(std::move(r));
        } else if (!r.file.isEmpty()) {
            // Added, or its error shown: its file goes (one that failed would fail again
            // at every start).
            QFile::remove(r.file);
            m_waitingBytes -= r.data.size();
        }
    }
}

ClientDataSet *SharePage::targetOf(const QString &hint) const
{
    if (const TransferFormat *format = transferFormatOf(hint))
        return partsOf(format->kind).source;
    if (hint == QLatin1String("EMail"))
        return m_store.ClientDataSet4;
    return nullptr;
}

// A merge never drops what the user is typing: the record being edited in the target is
// posted first. When it cannot be posted yet (a new note with no name, say) it stays as
// it is and the stream waits, as do later streams for the same table, until the edit ends.
bool SharePage::mustWaitForEdit(const QString &hint)
{
    ClientDataSet *target = targetOf(hint);
    if (!target || !target->active())
        return false;
    for (const Received &r : m_held)
        if (targetOf(r.hint) == target)
            return true;
    target->commitEditors();
    const DataSetState state = target->state();
    if ((state != DataSetState::Edit && state != DataSetState::Insert) || !target->modified())
        return false; // nothing typed: the merge settles the record as a move would
    try {
        target->post();
    } catch (const DataSetError &) {
        return true;
    }
    return false;
}

QString SharePage::heldText(const QString &hint) const
{
    const TransferFormat *format = transferFormatOf(hint);
    const TransferKind kind = format ? format->kind : TransferKind::Notes;
    const QString what = !format                                ? QStringLiteral("EMail Account")
                         : kind == TransferKind::Contacts       ? QStringLiteral("Address")
                         : kind == TransferKind::Appointments   ? QStringLiteral("Schedule")
                                                                : QStringLiteral("Notes");
    const QString record = !format                              ? QStringLiteral("account")
                           : kind == TransferKind::Contacts     ? QStringLiteral("contact")
                           : kind == TransferKind::Appointments ? QStringLiteral("appointment")
                                                                : QStringLiteral("note");
    return what + QStringLiteral(" Data Received from PC on LAN: it will be added when the %1 "
                                 "being edited is saved or cancelled.")
                      .arg(record);
}

// The edit of a table has ended: the streams held for it are received now, in order.
void SharePage::resumeHeld(ClientDataSet *table)
{
    if (m_receiving || table->state() == DataSetState::Edit || table->state() == DataSetState::Insert)
        return;
    std::deque<Received> again;
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (targetOf(it->hint) == table) {
            again.push_back(std::move(*it));
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    for (Received &r : again)
        receive(std::move(r));
}

void SharePage::receiveOne(const QString &hint, const QByteArray &data)
{
    if (hint == QLatin1String("Picture")) {
        // Kept as PNG, as a picture the user picks; one that does not decode whole is
        // not taken.
        const QByteArray png = receivedPictureAsPng(data);
        if (!png.isEmpty())
            m_w.Image5->loadPng(png);
        return;
    }
    if (const TransferFormat *format = transferFormatOf(hint)) {
        receiveTransferFile(*format, data);
        return;
    }
    if (hint == QLatin1String("EMail")) {
        const QStringList lines = accountTextLines(data);
        m_w.Memo5->setPlainText(lines.join(QLatin1Char('\n')));
        AddTransferToEMDataBase(lines);
    }
}

void SharePage::receiveTransferFile(const TransferFormat &format, const QByteArray &data)
{
    Merger::loadReceived(data, format.layout); // refused before anything changes
    closeTransfer(partsOf(format.kind).transfer);
    writeReceivedFile(m_state.filePath(format.bareName), data);

    BusyCursor busy;
    const QString what = format.kind == TransferKind::Contacts       ? QStringLiteral("Address")
                         : format.kind == TransferKind::Appointments ? QStringLiteral("Schedule")
                                                                     : QStringLiteral("Notes");
    showStatus(what + QStringLiteral(" Data being Received from Mobile Device or PC on LAN. "
                                     "Please Wait for Next Message - This may Take Several "
                                     "Minutes."));
    const QString done =
        what + QStringLiteral(" Data Completely Received from Mobile Device or PC on LAN.");
    switch (format.kind) {
    case TransferKind::Contacts:
        AddTransferToDataBase();
        LoadTreeView1();
        showStatus(done);
        break;
    case TransferKind::Appointments:
        AddTransferToSchdDataBase();
        showStatus(done);
        LoadTreeView2();
        break;
    case TransferKind::Notes:
        AddTransferToNoteDataBase();
        LoadTreeView3();
        showStatus(done);
        break;
    }
    emit recordsReceived(format.kind);
    m_w.Image5->clear();
}

// Merges the received transfer file of `kind` into `target` with the record hooks'
// defaults and stamps silenced, writes the target and reopens it through the window's
// opener. Returns the key texts of the last received record.
QStringList SharePage::mergeTransfer(TransferKind kind, ClientDataSet *target,
                                     const Merger &merger, const std::function<void()> &reopen)
{
    SkipFlag skip(m_state.SKIP_FLG);
    target->commitEditors();
    const KindParts parts = partsOf(kind);
    (m_store.*parts.openTransfer)();
    QStringList keys;
    try {
        // A long merge shows how far it is.
        Merger counted = merger;
        counted.progress([this](int done, int total) {
            showStatus(QStringLiteral("%1 of %2 received records added...").arg(done).arg(total));
        });
        keys = counted.merge(*parts.transfer, *target).lastKeys;
        target->saveToFile(target->fileName());
    } catch (...) {
        target->cancel();
        parts.transfer->close();
        throw;
    }
    target->close();
    reopen();
    parts.transfer->close();
    if (m_host.refreshBoundControls)
        m_host.refreshBoundControls(target);
    return keys;
}

void SharePage::AddTransferToDataBase()
{
    const TransferFormat &f = transferFormat(TransferKind::Contacts);
    const QStringList keys = mergeTransfer(f.kind, m_store.ClientDataSet1,
                                           Merger(f.keyNames).dropRefusedRecords(true),
                                           m_host.OpenDataFile);
    m_w.Label34->setText(keys.value(0) + QStringLiteral(", ") + keys.value(1)
                         + QStringLiteral(" Added to Contacts"));
}

void SharePage::AddTransferToSchdDataBase()
{
    const TransferFormat &f = transferFormat(TransferKind::Appointments);
    const QStringList keys =
        mergeTransfer(f.kind, m_store.ClientDataSet2, Merger(f.keyNames), m_host.OpenDataFile2);
    m_w.Label34->setText(keys.value(0) + QStringLiteral(", ") + keys.value(1)
                         + QStringLiteral(" Added to Schedule"));
}

void SharePage::AddTransferToNoteDataBase()
{
    const TransferFormat &f = transferFormat(TransferKind::Notes);
    const int lastUpdated = 8;
    const QStringList keys = mergeTransfer(
        f.kind, m_store.ClientDataSet3,
        Merger(f.keyNames).stampColumn(lastUpdated, [] { return DateTimeText::stamp(); }),
        m_host.OpenDataFile3);
    m_w.Label34->setText(keys.value(0) + QStringLiteral(" Added to Notes"));
}

// The accounts table's before-post hook (the window's) keeps received passwords out of
// the file.
void SharePage::AddTransferToEMDataBase(const QStringList &lines)
{
    // Parsed from the received lines, not from the memo: a text widget would turn
    // no-break spaces into blanks and line separators into line breaks.
    const ReceivedAccount account = parseAccountText(lines);
    ClientDataSet *t = m_store.ClientDataSet4;
    mergeAccount(*t, account);
    t->saveToFile(t->fileName());
    t->close();
    m_host.OpenDataFile4();
    m_w.Label34->setText(QStringLiteral("EMail Account - ") + account.name
                         + QStringLiteral(" Added to Quillet"));
}

} // namespace quillet
