/*
 * Builds and runs the share page's network link. The constructor wires the Connect button, the
 * peer list and the name field. The first activateProfile creates the manager and the profile, but
 * only when the settings allow sharing. Control then runs from manager discovery, to PairManager
 * for each manager of this program, to profile discovery and RefreshList, which fills m_peers in
 * step with CMBUSERS and connects to the first peer. Sends go through sendToPeer, which records
 * each stream id in m_sending so a late non-delivery can name its peer; every failure goes through
 * showFailure, which also sets m_failed.
 */
#include "peerlink.h"

#include "appsettings.h"
#include "errordisplay.h"
#include "questions.h"
#include "sharepage_p.h"
#include "tetheringappprofile.h"
#include "tetheringmanager.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace quillet {

using tethering::TetheringAppProfile;
using tethering::TetheringManager;
using tethering::TetheringManagerInfo;
using tethering::TetheringProfileInfo;

PeerLink::PeerLink(AppState &state, const SharePageWidgets &widgets, Receiver receiver,
                   tethering::TetheringSettings::Adjustment adjust, QObject *parent)
    : QObject(parent), m_state(state), m_w(widgets), m_receiver(std::move(receiver)), m_adjust(std::move(adjust))
{
    // Each widget handler runs inside guarded with the page's window, as every link handler here
    // does.
    auto on = [this](auto *sender, auto signal, void (PeerLink::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded(m_w.window, [&] { (this->*handler)(); }); });
    };
    on(m_w.ConnectBtn, &QPushButton::clicked, &PeerLink::ConnectBtnClick);
    on(m_w.CMBUSERS, &QComboBox::currentIndexChanged, &PeerLink::CMBUSERSChange);
    on(m_w.Edit34, &QLineEdit::returnPressed, &PeerLink::Edit34KeyDown);
}

PeerLink::~PeerLink() = default;

void PeerLink::createLink()
{
    // Settings from Quillet.ini, with the program's adjustment.
    m_manager = std::make_unique<TetheringManager>(tethering::TetheringSettings::fromAppSettings(m_state.settings, m_adjust));
    m_manager->setText(TetheringManager::kManagerText);
    m_manager->setAllowedAdapters(TetheringManager::kNetworkAdapter);
    // The profile takes the raw manager pointer; m_profile is declared after m_manager, so it is
    // destroyed first.
    m_profile = std::make_unique<TetheringAppProfile>(m_manager.get());
    m_profile->setGroup(TetheringAppProfile::kDefaultGroup);

    // Generic over the signal's arguments, so a signal carrying a list, such as
    // EndManagersDiscovery, passes it straight to the member handler.
    auto on = [this](auto signal, auto handler) {
        connect(m_manager.get(), signal, this,
                [this, handler](const auto &...args) { guarded(m_w.window, [&] { (this->*handler)(args...); }); });
    };
    on(&TetheringManager::EndManagersDiscovery, &PeerLink::TethMangr1EndManagersDiscovery);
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
                // A peer whose address is Null is named by its manager identifier instead.
                sharepage::showStatus(m_w, QStringLiteral("Pairing with %1 failed: %2")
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
            &PeerLink::TethMangr1RequestManagerPassword, Qt::DirectConnection);
    // A received stream is checked and kept before it is acknowledged; merging it, and
    // showing what goes wrong there, waits for the event loop.
    m_profile->setReceiver([this](const TetheringProfileInfo &, const QString &hint, const QByteArray &data) {
        // The receiver's answer is returned at once: empty means taken, any other text is the
        // refusal reason.
        return m_receiver(hint, data);
    });
    connect(m_profile.get(), &TetheringAppProfile::SendStreamFinished, this,
            [this](quint64 id, bool delivered, const QString &error) {
                // take removes the entry whether or not the stream was delivered, so m_sending
                // keeps only pending streams; an unknown id gives an empty peer name.
                const QString peer = m_sending.take(id);
                if (!delivered)
                    showFailure(QStringLiteral("Sending to %1 failed: %2").arg(peer, error));
            });
}

void PeerLink::activateProfile()
{
    // Rebuilt on every activation, so a user name changed through Edit34 shows at the next one.
    m_profileText = TetheringAppProfile::BuildProfileText(m_state.IPUSER_NAME);
    if (!m_manager) {
        // Sharing starts only on the user's own settings: defaults standing in for settings
        // that cannot be read would open the link wider (public password, whole network).
        QString why;
        if (m_state.settings.sharingBlocked(&why)) {
            showFailure(QStringLiteral("Sharing is off: %1").arg(why));
            return;
        }
        createLink();
        // Emitted only when the link is created, so once per run.
        emit linkMade();
    }
    m_manager->setName(m_state.IPUSER_NAME);
    m_profile->setText(m_profileText);
    m_profile->setEnabled(true);
    // A manager that cannot be enabled is reported, but the search for peers still starts.
    if (!m_manager->setEnabled(true))
        showFailure(QStringLiteral("The local network cannot be used: %1").arg(m_manager->errorString()));
    FindList();
}

void PeerLink::showFailure(const QString &text)
{
    m_failed = true;
    sharepage::showStatus(m_w, text);
}

void PeerLink::FindList()
{
    {
        // Blocked so clearing the list does not fire currentIndexChanged and, through
        // CMBUSERSChange, a connect.
        const QSignalBlocker quiet(m_w.CMBUSERS);
        m_w.CMBUSERS->clear();
        m_peers.clear();
    }
    if (!m_manager)
        return;
    const QList<TetheringManagerInfo> paired = m_manager->PairedManagers();
    // Every paired manager is dropped, so the discovery below pairs afresh with whoever answers.
    for (auto i = paired.size() - 1; i >= 0; --i)
        m_manager->UnPairManager(paired.at(i));
    m_manager->DiscoverManagers();
}

void PeerLink::ConnectBtnClick()
{
    // activateProfile leaves m_manager null when sharing is blocked; the failure is already shown,
    // so nothing more happens.
    if (!m_manager) { // kept off at start: on once the settings can be read
        activateProfile();
        if (!m_manager)
            return;
    }
    FindList();
    sharepage::showStatus(m_w, QStringLiteral("Searching for other Devices"));
}

void PeerLink::TethMangr1EndManagersDiscovery(const QList<TetheringManagerInfo> &managers)
{
    for (const TetheringManagerInfo &m : managers)
        if (TetheringManager::IsQuilletManager(m))
            m_manager->PairManager(m);
}

void PeerLink::TethMangr1RequestManagerPassword(const QString &remoteIdentifier, QString &password)
{
    Q_UNUSED(remoteIdentifier);
    // Every peer gets the same password from the settings; the remote identifier does not change
    // it.
    password = m_manager->settings().pairingPassword;
}

void PeerLink::TethMangr1EndProfilesDiscovery()
{
    RefreshList();
}

void PeerLink::TethMangr1RemoteManagerShutdown()
{
    RefreshList();
}

const TetheringProfileInfo *PeerLink::peerAt(int index) const
{
    // Null for -1, the index of an empty CMBUSERS, and for any index past m_peers.
    return index >= 0 && index < m_peers.size() ? &m_peers.at(index) : nullptr;
}

bool PeerLink::connectTo(const TetheringProfileInfo &peer)
{
    // An existing connection counts as success, without connecting again.
    if (m_profile->IsConnected(peer))
        return true;
    if (m_profile->Connect(peer))
        return true;
    showFailure(QStringLiteral("Could not connect to %1: %2").arg(peer.ProfileText, m_profile->errorString()));
    return false;
}

void PeerLink::RefreshList()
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
            // Blocked per item: the first addItem makes entry 0 current, which would otherwise run
            // CMBUSERSChange while m_peers is still being filled.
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
    // Run by hand because the index change above was silenced.
    CMBUSERSChange();
    m_state.Connected = m_profile->Connect(m_peers.first());
    // Send is enabled whenever a peer is listed, even after a failed connect; SendRecordRemote
    // connects again before it sends.
    m_w.SendBtn->setEnabled(true);
    // A failed connect is said, not covered by the success text.
    if (m_state.Connected)
        sharepage::showStatus(m_w, QStringLiteral("Sucessfully Connected to Mobile Device"));
    else
        showFailure(QStringLiteral("Could not connect to %1: %2")
                        .arg(m_peers.first().ProfileText, m_profile->errorString()));
}

void PeerLink::CMBUSERSChange()
{
    // With no peer at the current index, Connected keeps its old value.
    if (const TetheringProfileInfo *peer = peerAt(m_w.CMBUSERS->currentIndex()))
        m_state.Connected = m_profile->Connect(*peer);
}

void PeerLink::askToAccept(const TetheringManagerInfo &manager, const QString &name,
                            const QString &fingerprint)
{
    // Queued even while a question is open, so no request is lost.
    m_toAsk.push_back({manager.ManagerIdentifier, name, fingerprint});
    if (m_asking)
        return; // asked after the open question
    // Only the outermost call runs the loop below; nested calls just add to m_toAsk.
    m_asking = true;
    // Resets m_asking on every exit, including the early return after the dialog and an exception.
    const auto done = qScopeGuard([this] { m_asking = false; });
    while (!m_toAsk.empty() && m_manager) {
        // Copied out before the pop, because a reference into the deque would dangle.
        const AcceptQuestion q = m_toAsk.front();
        m_toAsk.pop_front();
        // Reads the paired list again on every call, since pairings can change while the question
        // is open.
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
        // The question runs an event loop, so more requests can reach m_toAsk meanwhile; this loop
        // then asks them in turn.
        const bool yes = askYesNoWarning(m_w.window, text);
        // The link can be gone once the dialog closes, so it is checked before any use.
        if (!m_manager)
            return;
        if (!yes) {
            m_manager->declinePeer(q.managerIdentifier);
            sharepage::showStatus(m_w, QStringLiteral("%1 (key %2) was declined: nothing it sends is added.").arg(shownName, q.fingerprint));
        } else if (m_manager->acceptPeer(q.managerIdentifier)) {
            sharepage::showStatus(m_w, QStringLiteral("%1 (key %2) is accepted.").arg(shownName, q.fingerprint));
        } else if (stillPaired()) { // gone meanwhile, or the accepted list was not written
            showFailure(m_manager->errorString());
        }
    }
}

void PeerLink::Edit34KeyDown()
{
    // Only the stored name changes; the manager and profile text take it at the next
    // activateProfile.
    m_state.IPUSER_NAME = m_w.Edit34->text();
}

bool PeerLink::sendToPeer(const TetheringProfileInfo &peer, const QString &hint, const QByteArray &data)
{
    const quint64 id = m_profile->SendStream(peer, hint, data);
    // An id of 0 means the profile refused the stream at once; a failure that comes later arrives
    // through SendStreamFinished.
    if (id == 0) {
        showFailure(QStringLiteral("Sending to %1 failed: %2").arg(peer.ProfileText, m_profile->errorString()));
        return false;
    }
    // Kept so SendStreamFinished can name the peer when delivery fails.
    m_sending.insert(id, peer.ProfileText);
    return true;
}

bool PeerLink::SendRecordRemote(const QString &hint, const QString &fileName)
{
    // With no peer listed nothing is sent, and this does not count as a failure.
    if (m_peers.isEmpty())
        return true;
    // Unlike RefreshList, this change is not silenced, so CMBUSERSChange connects to entry 0.
    if (m_w.CMBUSERS->currentIndex() < 0)
        m_w.CMBUSERS->setCurrentIndex(0); // runs the peer choice
    const TetheringProfileInfo *peer = peerAt(m_w.CMBUSERS->currentIndex());
    if (!peer)
        return true;
    // Connected can outlive the connection (a peer that went away and came back).
    if (!m_state.Connected || !m_profile->IsConnected(*peer)) {
        // For example, after a peer left and came back, Connected is still true but IsConnected is
        // false, so a new connection is made here.
        m_state.Connected = connectTo(*peer);
        if (!m_state.Connected)
            return false;
    }
    // The whole transfer file is read into memory and sent as one stream.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        showFailure(QStringLiteral("Sending to %1 failed: %2").arg(peer->ProfileText, file.errorString()));
        return false;
    }
    return sendToPeer(*peer, hint, file.readAll());
}

void PeerLink::SendAccountRemote(const QByteArray &text)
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
    // Reuses a live connection when there is one; otherwise connectTo tries and shows its own
    // failure.
    if ((m_state.Connected && m_profile->IsConnected(peer)) || connectTo(peer))
        sendToPeer(peer, QStringLiteral("EMail"), text);
    // Disconnects even when the connect or the send failed, so the next send always connects
    // again.
    m_profile->Disconnect(peer);
    m_state.Connected = false;
}

} // namespace quillet
