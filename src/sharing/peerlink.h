#pragma once
// The share page's link to other copies on the network: one tethering manager and one
// application profile (src/sharing/tethering), made at the first activation, when the
// data folder and so Quillet.ini are known; the peers (CMBUSERS), Connect, the user name
// shown to peers (Edit34), pairing, accepting a new copy, and sending transfer files and
// mail accounts to the chosen peer. Every event of the link arrives on the user-interface
// thread.

#include "appstate.h"
#include "sharepage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

namespace quillet {

namespace tethering {
class TetheringAppProfile;
class TetheringManager;
struct TetheringManagerInfo;
struct TetheringProfileInfo;
} // namespace tethering

class PeerLink : public QObject {
    Q_OBJECT
public:
    // What takes a stream from a peer before the peer is told it was delivered; returns
    // why it was refused, empty when it was taken.
    using Receiver = std::function<QString(const QString &hint, const QByteArray &data)>;

    // `adjust` is the program's own change to the link's settings read from Quillet.ini.
    PeerLink(AppState &state, const SharePageWidgets &widgets, Receiver receiver,
             tethering::TetheringSettings::Adjustment adjust = {}, QObject *parent = nullptr);
    ~PeerLink() override;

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

    // A failure shown in the status line since clearFailure (a send's outcome).
    void showFailure(const QString &text);
    bool failed() const { return m_failed; }
    void clearFailure() { m_failed = false; }

signals:
    // The first activation made the link: streams kept by an earlier run can be received.
    void linkMade();

private:
    void createLink();
    // Connects the profile to `peer` unless it is connected already; shows a failure.
    bool connectTo(const tethering::TetheringProfileInfo &peer);
    bool sendToPeer(const tethering::TetheringProfileInfo &peer, const QString &hint,
                    const QByteArray &data);

    AppState &m_state;
    SharePageWidgets m_w;
    Receiver m_receiver;
    tethering::TetheringSettings::Adjustment m_adjust;
    QString m_profileText;
    std::unique_ptr<tethering::TetheringManager> m_manager;
    std::unique_ptr<tethering::TetheringAppProfile> m_profile; // goes before its manager
    QList<tethering::TetheringProfileInfo> m_peers;            // what CMBUSERS lists
    QHash<quint64, QString> m_sending;                         // stream -> peer text
    bool m_failed = false;
    struct AcceptQuestion {
        QString managerIdentifier;
        QString name;
        QString fingerprint;
    };
    std::deque<AcceptQuestion> m_toAsk;
    bool m_asking = false;
};

} // namespace quillet
