// The share page's link to other copies, without the main window: finding and pairing
// with a copy on this machine (a tethering manager of the test), the peer list, sending
// the ticked records, streams the peer sends, accepting or declining a copy not known yet.
// Everything stays on loopback.

#include "errordisplay.h"
#include "peeridentity.h"
#include "peerlink.h"
#include "peers.h"
#include "questions.h"
#include "sharepagefixture.h"
#include "sharingtests.h"
#include "tablefixtures.h"
#include "tablelayouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using quillet::tethering::AcceptedPeers;
using quillet::tethering::PeerIdentity;
using quillet::tethering::TetheringAppProfile;
using quillet::tethering::TetheringManager;
using quillet::tethering::TetheringProfileInfo;
using quillet::tethering::TetheringSettings;
using sharingtest::fileBytes;
using sharingtest::isAcceptQuestion;
using sharingtest::loopbackSettings;
using sharingtest::openFile;
using sharingtest::Peer;
using sharingtest::rowWhere;
using sharingtest::SharePageFixture;
using sharingtest::writeSharingSettings;
using sharingtest::writeTable;

namespace {

const QString kSentText = QStringLiteral("Data Sent to Mobile or Desktop Device on LAN.");
const QString kConnectedText = QStringLiteral("Sucessfully Connected to Mobile Device");

// Ticks every entry of a share sub-page and presses "Send".
void sendPage(SharePageFixture &f, QWidget *page)
{
    f.ui()->TabControl3->setCurrentWidget(page);
    f.ui()->CHKALL->setChecked(true);
    f.ui()->SendBtn->click();
}

// Stream deliveries reported to the page's profile.
struct Deliveries {
    explicit Deliveries(TetheringAppProfile *profile) : spy(profile, &TetheringAppProfile::SendStreamFinished) {}
    bool waitFor(int n)
    {
        return QTest::qWaitFor([&] { return spy.size() >= n; }, 10000);
    }
    bool allDelivered() const
    {
        return std::all_of(spy.cbegin(), spy.cend(), [](const QList<QVariant> &a) { return a.at(1).toBool(); });
    }
    QSignalSpy spy;
};

// The page's user accepts every copy it is asked about.
int acceptEveryCopy(const QString &q)
{
    return isAcceptQuestion(q) ? QMessageBox::Yes : QMessageBox::No;
}

// The share page whose user accepts every copy it is asked about.
struct PeerPage : SharePageFixture {
    PeerPage() { answerQuestions(&acceptEveryCopy); }
};

} // namespace

class PeerLinkTest : public QObject {
    Q_OBJECT
private slots:
    // Only this program's profiles are listed; the first is connected; Send sends the
    // transfer file; the peer's shutdown empties the list.
    void peersListedSentToAndGone()
    {
        auto peer = std::make_unique<Peer>(loopbackSettings(),
                                           QStringList{"Quillet2:Peer 5", "quillet2:lower", "Other:1"});
        PeerPage f;
        writeTable(f.path("Addresses.cds"), layouts::contacts(),
                   {{{"LastName", "Smith"}, {"FirstName", "Ann"}, {"Phone1", "555"}},
                    {{"LastName", "Doe"}, {"FirstName", "Jim"}, {"Phone1", "777"}}});
        writeSharingSettings(f.folder(), {peer->manager->discoveryPort()});
        f.start();
        f.show();
        f.page->activateProfile(); // the window's show step

        QTRY_COMPARE_WITH_TIMEOUT(f.ui()->CMBUSERS->count(), 1, 10000);
        QCOMPARE(f.ui()->CMBUSERS->itemText(0), QStringLiteral("Quillet2:Peer 5"));
        QCOMPARE(f.ui()->CMBUSERS->currentIndex(), 0);
        QVERIFY(f.ui()->SendBtn->isEnabled());
        QVERIFY(f.state.Connected);
        QCOMPARE(f.ui()->Label29->text(), kConnectedText);
        QVERIFY(!f.ui()->Label29->isHidden());
        // The list is refreshed once more when the peer's profiles and its acceptance come
        // close together (each refresh runs from the event loop): that refresh runs before
        // the send, so the status line checked below is the send's.
        QTest::qWait(300);

        Deliveries done(f.page->peerLink().tetheringProfile());
        sendPage(f, f.ui()->TabItem5);
        QTRY_COMPARE_WITH_TIMEOUT(peer->received->size(), 1, 10000);
        QCOMPARE(peer->received->at(0).at(1).toString(), QStringLiteral("Addr"));
        QCOMPARE(peer->received->at(0).at(2).toByteArray(), fileBytes(f.path("TranAddr.cds")));
        QCOMPARE(openFile(f.path("TranAddr.cds"))->recordCount(), 2);
        QCOMPARE(f.ui()->Label29->text(), QStringLiteral("Address Data Sent to PC on LAN or  Mobile Device"));
        QCOMPARE(f.Label34.text(), kSentText);
        QVERIFY(done.waitFor(1));
        QVERIFY(done.allDelivered());

        // "Connect" again: unpaired, found and listed again.
        f.ui()->ConnectBtn->click();
        QCOMPARE(f.ui()->Label29->text(), QStringLiteral("Searching for other Devices"));
        QCOMPARE(f.ui()->CMBUSERS->count(), 0);
        QVERIFY(f.page->peerLink().tetheringManager()->PairedManagers().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(f.ui()->CMBUSERS->count(), 1, 10000);

        peer.reset();
        QTRY_COMPARE_WITH_TIMEOUT(f.ui()->CMBUSERS->count(), 0, 10000);
        QVERIFY(!f.ui()->SendBtn->isEnabled());
        QVERIFY(f.state.Connected); // nothing clears it when peers go away
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // The pairing password comes from Quillet.ini; a peer with another one is not listed.
    void pairingPasswordFromSettings_data()
    {
        QTest::addColumn<QString>("peerPassword");
        QTest::addColumn<int>("listed");
        QTest::newRow("same") << "2468" << 1;
        QTest::newRow("default") << TetheringSettings::defaultPairingPassword() << 0;
    }

    void pairingPasswordFromSettings()
    {
        QFETCH(QString, peerPassword);
        QFETCH(int, listed);
        Peer peer(loopbackSettings(peerPassword));
        QSignalSpy failed(peer.manager.get(), &TetheringManager::PairingFailed);
        PeerPage f;
        writeSharingSettings(f.folder(), {peer.manager->discoveryPort()}, "2468");
        f.start();
        f.show();
        f.page->activateProfile(); // the window's show step
        QVERIFY(QTest::qWaitFor([&] { return f.ui()->CMBUSERS->count() > 0 || !failed.isEmpty(); }, 10000));
        QCOMPARE(f.ui()->CMBUSERS->count(), listed);
        QTRY_COMPARE_WITH_TIMEOUT(int(peer.manager->RemoteProfiles().size()), listed, 5000);
    }

    // A stream the peer does not take is reported in the status line, not as sent.
    void failedSendIsShown()
    {
        TetheringSettings small = loopbackSettings();
        small.maxFrameBytes = TetheringSettings::kMinFrameBytes;
        Peer peer(small);
        PeerPage f;
        writeTable(f.path("Notes.cds"), layouts::notes(),
                   {{{"NoteName", "Big"}, {"NoteDescription", "d"}, {"LastUpdated", "x"},
                                  {"Note", QString(200 * 1024, QLatin1Char('n'))}}});
        writeSharingSettings(f.folder(), {peer.manager->discoveryPort()});
        f.start();
        f.show();
        f.page->activateProfile(); // the window's show step
        QTRY_COMPARE_WITH_TIMEOUT(f.ui()->CMBUSERS->count(), 1, 10000);

        sendPage(f, f.ui()->TabItem7);
        QVERIFY2(f.ui()->Label29->text().startsWith("Sending to Quillet2:Peer 5 failed: "), qPrintable(f.ui()->Label29->text()));
        QCOMPARE(f.Label34.text(), f.ui()->Label29->text());
        QVERIFY(!f.ui()->CHKALL->isChecked());
        QTest::qWait(300);
        QCOMPARE(peer.received->size(), 0);
    }

    // A stream from a paired peer reaches the receive step and is merged; Return in
    // Edit34 changes the user name, not the text peers already see.
    void receivedStreamMergedAndUserName()
    {
        Peer peer(loopbackSettings());
        PeerPage f;
        writeSharingSettings(f.folder(), {peer.manager->discoveryPort()});
        f.start();
        f.show();
        f.page->activateProfile(); // the window's show step
        QTRY_COMPARE_WITH_TIMEOUT(f.ui()->CMBUSERS->count(), 1, 10000);
        const QString shown = f.page->peerLink().tetheringProfileText();
        QVERIFY(shown.startsWith("Quillet2:"));

        // The peer lists the window's copy once its profiles are in (they travel the other way).
        QTRY_COMPARE_WITH_TIMEOUT(peer.manager->RemoteProfiles().size(), 1, 10000);
        const QList<TetheringProfileInfo> remote = peer.manager->RemoteProfiles();
        QCOMPARE(remote.first().ProfileText, shown);
        QVERIFY(peer.profile()->Connect(remote.first()));
        QSignalSpy finished(peer.profile(), &TetheringAppProfile::SendStreamFinished);
        const QByteArray notes = quillettest::tableFileBytes(
            layouts::notes(), {{{"NoteName", "Trip"}, {"NoteDescription", "Rome"}, {"LastUpdated", "s"}}});
        QVERIFY(peer.profile()->SendStream(remote.first(), "Note", notes) != 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY(finished.at(0).at(1).toBool());
        QCOMPARE(f.ui()->Label29->text(), QStringLiteral("Notes Data Completely Received from Mobile Device or PC on LAN."));
        auto t = openFile(f.path("Notes.cds"));
        QVERIFY(rowWhere(*t, 1, "Trip") >= 0);

        f.ui()->Edit34->setText("Office");
        QTest::keyClick(f.ui()->Edit34, Qt::Key_Return);
        QCOMPARE(f.state.IPUSER_NAME, QStringLiteral("Office"));
        QCOMPARE(f.page->peerLink().tetheringProfileText(), shown);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // A stream the page cannot take is refused to the sender at once and said in the
    // status line; no message box runs inside the network code, so a peer that leaves
    // meanwhile leaves nothing behind to crash on.
    void refusedStreamNoBoxInsideTheNetworkCode()
    {
        auto peer = std::make_unique<Peer>(loopbackSettings());
        PeerPage f;
        writeSharingSettings(f.folder(), {peer->manager->discoveryPort()});
        f.start();
        f.show();
        f.page->activateProfile(); // the window's show step
        QTRY_COMPARE_WITH_TIMEOUT(f.ui()->CMBUSERS->count(), 1, 10000);
        // An error box's own event loop, during which the peer goes away.
        QStringList shown;
        quillet::WindowHooks::attach(
            &f.window,
            [&](const QString &e) {
                shown << e;
                peer.reset();
                QTest::qWait(300);
            },
            &acceptEveryCopy);
        QTRY_COMPARE_WITH_TIMEOUT(peer->manager->RemoteProfiles().size(), 1, 10000);
        const TetheringProfileInfo remote = peer->manager->RemoteProfiles().value(0);
        QVERIFY(peer->profile()->Connect(remote));
        QSignalSpy finished(peer->profile(), &TetheringAppProfile::SendStreamFinished);
        QVERIFY(peer->profile()->SendStream(remote, "Note", QByteArray("damaged")) != 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY(!finished.at(0).at(1).toBool());
        QCOMPARE(finished.at(0).at(2).toString(), QStringLiteral("The peer refused the stream."));
        QVERIFY2(f.ui()->Label29->text().startsWith("The received data was refused: "),
                 qPrintable(f.ui()->Label29->text()));
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
        peer.reset();
        QTRY_COMPARE_WITH_TIMEOUT(f.ui()->CMBUSERS->count(), 0, 10000);
        QVERIFY(shown.isEmpty());
        f.answerQuestions(&acceptEveryCopy);
    }

    // A copy that knows the pairing password but that this copy's user has not accepted:
    // the user is asked once (its name and key's fingerprint shown); while the question is
    // open nothing it sends is merged; after Yes its records are, after No it is unpaired
    // and nothing of it is merged.
    void aStrangerIsAskedBeforeAnythingIsMerged_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("accepted") << true;
        QTest::newRow("declined") << false;
    }

    void aStrangerIsAskedBeforeAnythingIsMerged()
    {
        QFETCH(bool, yes);
        Peer stranger(loopbackSettings());
        stranger.manager->setName(QStringLiteral("Stranger"));
        PeerPage f;
        writeSharingSettings(f.folder(), {stranger.manager->discoveryPort()});
        const QByteArray notes = quillettest::tableFileBytes(
            layouts::notes(), {{{"NoteName", "Trip"}, {"NoteDescription", "Rome"}, {"LastUpdated", "s"}}});
        auto merged = [&] { return QFile::exists(f.path("Notes.cds")) && rowWhere(*openFile(f.path("Notes.cds")), 1, "Trip") >= 0; };
        QSignalSpy finished(stranger.profile(), &TetheringAppProfile::SendStreamFinished);
        auto sendNote = [&] {
            const TetheringProfileInfo window = stranger.manager->RemoteProfiles().value(0);
            return stranger.profile()->Connect(window) && stranger.profile()->SendStream(window, "Note", notes) != 0;
        };
        QStringList asked;
        bool mergedWhileAsked = true;
        f.answerQuestions([&](const QString &q) {
            asked << q;
            // The question is open: the stranger sends (a box's event loop runs meanwhile).
            if (QTest::qWaitFor([&] { return !stranger.manager->RemoteProfiles().isEmpty(); }, 10000) && sendNote())
                QTest::qWaitFor([&] { return !finished.isEmpty(); }, 10000);
            mergedWhileAsked = merged();
            return yes ? QMessageBox::Yes : QMessageBox::No;
        });
        f.start();
        f.show();
        f.page->activateProfile(); // the window's show step
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 15000);
        QVERIFY2(asked[0].contains("Stranger") && asked[0].contains(stranger.manager->fingerprint()), qPrintable(asked[0]));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!finished.at(0).at(1).toBool());
        QCOMPARE(finished.at(0).at(2).toString(), QStringLiteral("The peer has not accepted this copy (yet)."));
        QVERIFY(!mergedWhileAsked);

        if (yes) {
            QTRY_COMPARE_WITH_TIMEOUT(f.ui()->CMBUSERS->count(), 1, 10000);
            QVERIFY(sendNote());
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
            QVERIFY(finished.at(1).at(1).toBool());
            QTRY_VERIFY_WITH_TIMEOUT(merged(), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(stranger.manager->PairedManagers().isEmpty(), 10000);
            QVERIFY2(f.ui()->Label29->text().contains("declined"), qPrintable(f.ui()->Label29->text()));
            QCOMPARE(f.ui()->CMBUSERS->count(), 0);
            QVERIFY(!sendNote());
            QTest::qWait(300);
            QVERIFY(!merged());
        }
        QCOMPARE(asked.size(), 1);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // A copy that announces the name of an accepted peer with another key is refused
    // without a question and said apart in the status line, with its key.
    void anAcceptedNameWithAnotherKeyIsRefused()
    {
        PeerPage f;
        AcceptedPeers(f.path("SharingPeers.txt")).accept(PeerIdentity::generate().publicKey(), "Office");
        Peer impostor(loopbackSettings());
        impostor.manager->setName(QStringLiteral("Office"));
        writeSharingSettings(f.folder(), {impostor.manager->discoveryPort()});
        QStringList asked;
        f.answerQuestions([&](const QString &q) {
            asked << q;
            return int(QMessageBox::Yes);
        });
        f.start();
        f.show();
        f.page->activateProfile(); // the window's show step
        QTRY_VERIFY_WITH_TIMEOUT(f.ui()->Label29->text().contains("not the accepted peer of that name"), 10000);
        QVERIFY2(f.ui()->Label29->text().contains(impostor.manager->fingerprint()), qPrintable(f.ui()->Label29->text()));
        QTest::qWait(300);
        QVERIFY(asked.isEmpty());
        QCOMPARE(f.ui()->CMBUSERS->count(), 0);
        QVERIFY(f.page->peerLink().tetheringManager()->PairedManagers().isEmpty());
        QVERIFY(impostor.manager->RemoteProfiles().isEmpty());
    }
};

QTEST_MAIN(PeerLinkTest)
#include "tst_peerlink.moc"
