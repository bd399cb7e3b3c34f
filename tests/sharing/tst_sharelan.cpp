// The share page on the network: finding and pairing with other copies, the peer list,
// sending the ticked records and a mail account, receiving streams, and two copies of the
// program exchanging records. Everything stays on loopback.

#include "emailsetup.h"
#include "errordisplay.h"
#include "passwordstore.h"
#include "peeridentity.h"
#include "pemmo1.h"
#include "questions.h"
#include "quillettest.h"
#include "sharepage.h"
#include "sharingtests.h"
#include "tablefixtures.h"
#include "tablelayouts.h"
#include "tetheringappprofile.h"
#include "tetheringmanager.h"
#include "ui_TEMailSet1.h"
#include "ui_TPemmo1.h"

#include <QMessageBox>
#include <QProcess>
#include <csignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QtTest>

using quillet::ClientDataSet;
using quillet::tethering::AcceptedPeers;
using quillet::tethering::PeerIdentity;
using quillet::tethering::TetheringAppProfile;
using quillet::tethering::TetheringManager;
using quillet::tethering::TetheringProfileInfo;
using quillet::tethering::TetheringSettings;
using sharingtest::fileBytes;
using sharingtest::loopbackSettings;
using sharingtest::openFile;
using sharingtest::rowWhere;

namespace {

const QString kSentText = QStringLiteral("Data Sent to Mobile or Desktop Device on LAN.");
const QString kConnectedText = QStringLiteral("Sucessfully Connected to Mobile Device");

// Another copy of the program on this machine: a manager and its profiles.
struct Peer {
    explicit Peer(const TetheringSettings &settings, const QStringList &profileTexts = {"Quillet2:Peer 5"})
        : manager(std::make_unique<TetheringManager>(settings))
    {
        manager->setDiscoveryTargets({});
        // Its user accepts the window's copy when asked.
        QObject::connect(manager.get(), &TetheringManager::PeerAcceptanceNeeded, manager.get(),
                         [this](const quillet::tethering::TetheringManagerInfo &m, const QString &, const QString &) {
                             manager->acceptPeer(m.ManagerIdentifier);
                         });
        for (const QString &text : profileTexts) {
            auto p = std::make_unique<TetheringAppProfile>(manager.get());
            p->setText(text);
            p->setEnabled(true);
            profiles.push_back(std::move(p));
        }
        received = std::make_unique<QSignalSpy>(profiles.front().get(), &TetheringAppProfile::ResourceReceived);
        manager->setEnabled(true);
    }
    TetheringAppProfile *profile() const { return profiles.front().get(); }

    std::unique_ptr<TetheringManager> manager;
    std::vector<std::unique_ptr<TetheringAppProfile>> profiles; // go before their manager
    std::unique_ptr<QSignalSpy> received;
};

// Quillet.ini of a data folder: discovery goes only to the given loopback ports.
void writeSharingSettings(const QString &folder, const QList<quint16> &peerPorts,
                          const QString &password = {}, const QString &more = {})
{
    QStringList targets;
    for (quint16 port : peerPorts)
        targets << QStringLiteral("127.255.255.255:%1").arg(port);
    QFile f(QDir(folder).filePath("Quillet.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QString text = QStringLiteral("[sharing]\nloopbackOnly=true\ndiscoveryTimeoutMs=1500\n");
    if (!targets.isEmpty())
        text += QStringLiteral("extraTargets=\"%1\"\n").arg(targets.join(", "));
    if (!password.isEmpty())
        text += QStringLiteral("pairingPassword=%1\n").arg(password);
    text += more;
    f.write(text.toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Ticks every entry of a share sub-page and presses "Send".
void sendPage(QWidget *page)
{
    Ui::TPemmo1 *ui = Pemmo1->ui;
    ui->TabControl3->setCurrentWidget(page);
    ui->CHKALL->setChecked(true);
    ui->SendBtn->click();
}

// Presses "Connect" until a peer is listed (or gives up after `ms`).
bool connectUntilListed(int peers, int ms)
{
    QElapsedTimer t;
    t.start();
    Ui::TPemmo1 *ui = Pemmo1->ui;
    while (t.elapsed() < ms) {
        if (ui->CMBUSERS->count() >= peers)
            return true;
        if (!Pemmo1->sharePage()->tetheringManager()->isDiscovering())
            ui->ConnectBtn->click();
        QTest::qWait(100);
    }
    return ui->CMBUSERS->count() >= peers;
}

// Stream deliveries reported to the window's profile.
struct Deliveries {
    Deliveries() : spy(Pemmo1->sharePage()->tetheringProfile(), &TetheringAppProfile::SendStreamFinished) {}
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

// Another copy of the program, a process of its own in a data folder of its own that
// answers discovery on `port`; killed when it goes out of scope.
// The question a copy asks about a peer it does not know yet.
bool isAcceptQuestion(const QString &question)
{
    return question.contains(QStringLiteral("wants to share records with this one"));
}

struct OtherCopy {
    // The copy's user has accepted the window's copy (whose data folder is given) before.
    bool start(const QString &windowFolder, const QString &settings = {})
    {
        const PeerIdentity window = PeerIdentity::loadOrCreate(windowFolder);
        if (!window.isValid()
            || !AcceptedPeers(QDir(folder.path()).filePath("SharingPeers.txt")).accept(window.publicKey(), {}))
            return false;
        const QString program = qEnvironmentVariable("QUILLET_BIN");
        if (!QFileInfo(program).isExecutable())
            return false;
        {
            QUdpSocket probe;
            if (!probe.bind(QHostAddress::AnyIPv4, 0))
                return false;
            port = probe.localPort();
        }
        writeSharingSettings(folder.path(), {}, {},
                             QStringLiteral("discoveryPort=%1\nsessionPort=0\n").arg(port) + settings);
        process.setWorkingDirectory(folder.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(program, {});
        return process.waitForStarted(10000);
    }
    ~OtherCopy()
    {
        if (process.state() != QProcess::NotRunning) {
            ::kill(pid_t(process.processId()), SIGCONT);
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QTemporaryDir folder;
    QProcess process;
    quint16 port = 0;
};

} // namespace

class ShareLanTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        quillet::setPasswordStore(std::make_unique<quillet::MemorySecretStore>());
        // The window's user accepts every copy it is asked about.
        quillet::setQuestionAnswerer([](const QString &q) {
            return isAcceptQuestion(q) ? QMessageBox::Yes : QMessageBox::No;
        });
    }
    void cleanup()
    {
        quillet::setPasswordStore(nullptr);
        quillet::setQuestionAnswerer({});
    }

    // Only this program's profiles are listed; the first is connected; Send sends the
    // transfer file; the peer's shutdown empties the list.
    void peersListedSentToAndGone()
    {
        auto peer = std::make_unique<Peer>(loopbackSettings(),
                                           QStringList{"Quillet2:Peer 5", "quillet2:lower", "Other:1"});
        quillettest::RunningProgram p(quillettest::Start::Later);
        quillettest::writeTable(p.path("Addresses.cds"), layouts::contacts(),
                                {{{"LastName", "Smith"}, {"FirstName", "Ann"}, {"Phone1", "555"}},
                                 {{"LastName", "Doe"}, {"FirstName", "Jim"}, {"Phone1", "777"}}});
        writeSharingSettings(p.path(), {peer->manager->discoveryPort()});
        programblock::createWindows();
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;

        QTRY_COMPARE_WITH_TIMEOUT(ui->CMBUSERS->count(), 1, 10000);
        QCOMPARE(ui->CMBUSERS->itemText(0), QStringLiteral("Quillet2:Peer 5"));
        QCOMPARE(ui->CMBUSERS->currentIndex(), 0);
        QVERIFY(ui->SendBtn->isEnabled());
        QVERIFY(Pemmo1->state().Connected);
        QCOMPARE(ui->Label29->text(), kConnectedText);
        QVERIFY(!ui->Label29->isHidden());

        Deliveries done;
        sendPage(ui->TabItem5);
        QTRY_COMPARE_WITH_TIMEOUT(peer->received->size(), 1, 10000);
        QCOMPARE(peer->received->at(0).at(1).toString(), QStringLiteral("Addr"));
        QCOMPARE(peer->received->at(0).at(2).toByteArray(), fileBytes(p.path("TranAddr.cds")));
        QCOMPARE(openFile(p.path("TranAddr.cds"))->recordCount(), 2);
        QCOMPARE(ui->Label29->text(), QStringLiteral("Address Data Sent to PC on LAN or  Mobile Device"));
        QCOMPARE(ui->Label34->text(), kSentText);
        QVERIFY(done.waitFor(1));
        QVERIFY(done.allDelivered());

        // "Connect" again: unpaired, found and listed again.
        ui->ConnectBtn->click();
        QCOMPARE(ui->Label29->text(), QStringLiteral("Searching for other Devices"));
        QCOMPARE(ui->CMBUSERS->count(), 0);
        QVERIFY(Pemmo1->sharePage()->tetheringManager()->PairedManagers().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(ui->CMBUSERS->count(), 1, 10000);

        peer.reset();
        QTRY_COMPARE_WITH_TIMEOUT(ui->CMBUSERS->count(), 0, 10000);
        QVERIFY(!ui->SendBtn->isEnabled());
        QVERIFY(Pemmo1->state().Connected); // nothing clears it when peers go away
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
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
        quillettest::RunningProgram p(quillettest::Start::Later);
        writeSharingSettings(p.path(), {peer.manager->discoveryPort()}, "2468");
        programblock::createWindows();
        Pemmo1->show();
        QVERIFY(QTest::qWaitFor([&] { return Pemmo1->ui->CMBUSERS->count() > 0 || !failed.isEmpty(); }, 10000));
        QCOMPARE(Pemmo1->ui->CMBUSERS->count(), listed);
        QTRY_COMPARE_WITH_TIMEOUT(int(peer.manager->RemoteProfiles().size()), listed, 5000);
    }

    // A stream the peer does not take is reported in the status line, not as sent.
    void failedSendIsShown()
    {
        TetheringSettings small = loopbackSettings();
        small.maxFrameBytes = TetheringSettings::kMinFrameBytes;
        Peer peer(small);
        quillettest::RunningProgram p(quillettest::Start::Later);
        quillettest::writeTable(p.path("Notes.cds"), layouts::notes(),
                                {{{"NoteName", "Big"}, {"NoteDescription", "d"}, {"LastUpdated", "x"},
                                  {"Note", QString(200 * 1024, QLatin1Char('n'))}}});
        writeSharingSettings(p.path(), {peer.manager->discoveryPort()});
        programblock::createWindows();
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        QTRY_COMPARE_WITH_TIMEOUT(ui->CMBUSERS->count(), 1, 10000);

        sendPage(ui->TabItem7);
        QVERIFY2(ui->Label29->text().startsWith("Sending to Quillet2:Peer 5 failed: "), qPrintable(ui->Label29->text()));
        QCOMPARE(ui->Label34->text(), ui->Label29->text());
        QVERIFY(!ui->CHKALL->isChecked());
        QTest::qWait(300);
        QCOMPARE(peer.received->size(), 0);
    }

    // A stream from a paired peer reaches the receive step and is merged; Return in
    // Edit34 changes the user name, not the text peers already see.
    void receivedStreamMergedAndUserName()
    {
        Peer peer(loopbackSettings());
        quillettest::RunningProgram p(quillettest::Start::Later);
        writeSharingSettings(p.path(), {peer.manager->discoveryPort()});
        programblock::createWindows();
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        QTRY_COMPARE_WITH_TIMEOUT(ui->CMBUSERS->count(), 1, 10000);
        const QString shown = Pemmo1->sharePage()->tetheringProfileText();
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
        QCOMPARE(ui->Label29->text(), QStringLiteral("Notes Data Completely Received from Mobile Device or PC on LAN."));
        auto t = openFile(p.path("Notes.cds"));
        QVERIFY(rowWhere(*t, 1, "Trip") >= 0);

        ui->Edit34->setText("Office");
        QTest::keyClick(ui->Edit34, Qt::Key_Return);
        QCOMPARE(Pemmo1->state().IPUSER_NAME, QStringLiteral("Office"));
        QCOMPARE(Pemmo1->sharePage()->tetheringProfileText(), shown);
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
    }

    // The account set-up window's "Send": twelve lines to the chosen peer and no other;
    // Connected is cleared and a later send connects again.
    void accountGoesToTheChosenPeer()
    {
        Peer first(loopbackSettings(), {"Quillet2:First 1"});
        Peer second(loopbackSettings(), {"Quillet2:Second 2"});
        quillettest::RunningProgram p(quillettest::Start::Later);
        quillettest::writeTable(p.path("EMailCfg.cds"), layouts::accounts(),
                                {{{"AccountName", "Home"}, {"POPServer", "pop.example.org"}, {"POPPort", 995},
                                  {"POPAccount", "ann"}, {"EMailAddress", "ann@example.org"},
                                  {"SMTPServer", "smtp.example.org"}, {"SMTPPort", 587},
                                  {"SMTPType", "Simple Login"}, {"SMTPAccount", "ann"}}});
        quillettest::writeTable(p.path("Addresses.cds"), layouts::contacts(),
                                {{{"LastName", "Smith"}, {"FirstName", "Ann"}, {"Phone1", "555"}}});
        writeSharingSettings(p.path(), {first.manager->discoveryPort(), second.manager->discoveryPort()});
        programblock::createWindows();
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        QVERIFY(connectUntilListed(2, 10000));
        // Both accepted and nothing more on its way that would rebuild the list.
        TetheringManager *link = Pemmo1->sharePage()->tetheringManager();
        QTRY_VERIFY_WITH_TIMEOUT(!link->isDiscovering() && link->PairedManagers().size() == 2
                                     && link->RemoteProfiles().size() == 2,
                                 10000);
        QTest::qWait(300);
        QCOMPARE(ui->CMBUSERS->count(), 2);
        const int chosenIndex = 1;
        const bool firstChosen = ui->CMBUSERS->itemText(chosenIndex) == "Quillet2:First 1";
        ui->CMBUSERS->setCurrentIndex(chosenIndex);

        QVERIFY(programblock::windows().EMailSet1);
        programblock::windows().EMailSet1->ui->SendBtn->click();
        Peer &target = firstChosen ? first : second;
        Peer &other = firstChosen ? second : first;
        QTRY_COMPARE_WITH_TIMEOUT(target.received->size(), 1, 10000);
        QCOMPARE(target.received->at(0).at(1).toString(), QStringLiteral("EMail"));
        QCOMPARE(target.received->at(0).at(2).toByteArray(),
                 QByteArray("\xEF\xBB\xBF|##|\nHome\npop.example.org\n995\nann\n\nann@example.org\n"
                            "smtp.example.org\n587\nSimple Login\nann\n\n"));
        QCOMPARE(ui->CMBUSERS->currentIndex(), chosenIndex);
        QVERIFY(!Pemmo1->state().Connected);
        QCOMPARE(programblock::windows().EMailSet1->ui->Memo1->toPlainText().split('\n').size(), 12);

        sendPage(ui->TabItem5); // connects again
        QTRY_COMPARE_WITH_TIMEOUT(target.received->size(), 2, 10000);
        QCOMPARE(target.received->at(1).at(1).toString(), QStringLiteral("Addr"));
        QCOMPARE(ui->Label34->text(), kSentText);
        QCOMPARE(other.received->size(), 0);
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
    }

    // A stream the page cannot take is refused to the sender at once and said in the
    // status line; no message box runs inside the network code, so a peer that leaves
    // meanwhile leaves nothing behind to crash on.
    void refusedStreamNoBoxInsideTheNetworkCode()
    {
        auto peer = std::make_unique<Peer>(loopbackSettings());
        quillettest::RunningProgram p(quillettest::Start::Later);
        writeSharingSettings(p.path(), {peer->manager->discoveryPort()});
        programblock::createWindows();
        Pemmo1->show();
        QTRY_COMPARE_WITH_TIMEOUT(Pemmo1->ui->CMBUSERS->count(), 1, 10000);
        // An error box's own event loop, during which the peer goes away.
        QStringList shown;
        quillet::setErrorSink([&](const QString &e) {
            shown << e;
            peer.reset();
            QTest::qWait(300);
        });
        QTRY_COMPARE_WITH_TIMEOUT(peer->manager->RemoteProfiles().size(), 1, 10000);
        const TetheringProfileInfo remote = peer->manager->RemoteProfiles().value(0);
        QVERIFY(peer->profile()->Connect(remote));
        QSignalSpy finished(peer->profile(), &TetheringAppProfile::SendStreamFinished);
        QVERIFY(peer->profile()->SendStream(remote, "Note", QByteArray("damaged")) != 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY(!finished.at(0).at(1).toBool());
        QCOMPARE(finished.at(0).at(2).toString(), QStringLiteral("The peer refused the stream."));
        QVERIFY2(Pemmo1->ui->Label29->text().startsWith("The received data was refused: "),
                 qPrintable(Pemmo1->ui->Label29->text()));
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
        peer.reset();
        QTRY_COMPARE_WITH_TIMEOUT(Pemmo1->ui->CMBUSERS->count(), 0, 10000);
        QVERIFY(shown.isEmpty());
        quillet::setErrorSink([&](const QString &e) { p.errors << e; });
    }

    // A peer that stops answering (here: a stopped copy) fails the send after the ack
    // time-out, said in the status line, instead of leaving it "sent" for ever.
    void aStoppedPeerFailsTheSend()
    {
        quillettest::RunningProgram p(quillettest::Start::Later);
        OtherCopy copy;
        QVERIFY(copy.start(p.path()));
        quillettest::writeTable(p.path("Notes.cds"), layouts::notes(), {{{"NoteName", "N"}}});
        writeSharingSettings(p.path(), {copy.port}, {}, "ackTimeoutMs=1500\n");
        programblock::createWindows();
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        QVERIFY2(connectUntilListed(1, 30000), qPrintable(copy.process.readAllStandardError()));
        QCOMPARE(::kill(pid_t(copy.process.processId()), SIGSTOP), 0);

        Deliveries done;
        sendPage(ui->TabItem7);
        QVERIFY(done.waitFor(1));
        QVERIFY(!done.allDelivered());
        const QString peerText = ui->CMBUSERS->itemText(0);
        QCOMPARE(ui->Label29->text(), QStringLiteral("Sending to %1 failed: The peer did not acknowledge "
                                                     "the stream in time.").arg(peerText));
        QCOMPARE(ui->Label34->text(), ui->Label29->text());
    }

    // Two copies of the program: this one sends contacts, appointments, notes and an
    // account; the other one, a process of its own, merges them into its data files.
    void twoCopiesExchangeRecords()
    {
        quillettest::RunningProgram p(quillettest::Start::Later);
        OtherCopy copy;
        QVERIFY(copy.start(p.path()));
        const quint16 port = copy.port;
        QTemporaryDir &other = copy.folder;
        quillettest::writeTable(p.path("Addresses.cds"), layouts::contacts(),
                                {{{"LastName", "Smith"}, {"FirstName", "Ann"}, {"Phone1", "555"}, {"City", "Oslo"}}});
        quillettest::writeTable(p.path("Schedules.cds"), layouts::appointments(),
                                {{{"Date", "2026-12-24"}, {"DispDate", "2026-12-24"}, {"BTime", "10:00"},
                                  {"ETime", "11:00"}, {"EventDescription", "Party"}, {"LastUpdated", "s"}}});
        quillettest::writeTable(p.path("Notes.cds"), layouts::notes(),
                                {{{"NoteName", "Shopping"}, {"NoteDescription", "List"}, {"Note", "milk"},
                                  {"LastUpdated", "s"}}});
        quillettest::writeTable(p.path("EMailCfg.cds"), layouts::accounts(),
                                {{{"AccountName", "Work"}, {"POPServer", "pop.work.example"}, {"POPPort", 110},
                                  {"EMailAddress", "me@work.example"}, {"SMTPServer", "smtp.work.example"},
                                  {"SMTPPort", 25}, {"SMTPType", "None"}}});
        writeSharingSettings(p.path(), {port});
        programblock::createWindows();
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        QVERIFY2(connectUntilListed(1, 30000), qPrintable(copy.process.readAllStandardError()));

        Deliveries done;
        sendPage(ui->TabItem5);
        QVERIFY(done.waitFor(1));
        sendPage(ui->TabItem6);
        QVERIFY(done.waitFor(2));
        sendPage(ui->TabItem7);
        QVERIFY(done.waitFor(3));
        programblock::windows().EMailSet1->ui->SendBtn->click();
        QVERIFY(done.waitFor(4));
        QVERIFY(done.allDelivered());
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));

        // Received merges are written at once; ending the copy closes its tables.
        copy.process.terminate();
        QVERIFY(copy.process.waitForFinished(15000));
        QCOMPARE(copy.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.process.exitCode(), 0);

        auto contacts = openFile(other.filePath("Addresses.cds"));
        const int c = rowWhere(*contacts, 1, "Smith");
        QVERIFY(c >= 0);
        QCOMPARE(contacts->valueAt(c, 7).toString(), QStringLiteral("Oslo"));
        auto schedule = openFile(other.filePath("Schedules.cds"));
        const int s = rowWhere(*schedule, 5, "Party");
        QVERIFY(s >= 0);
        QCOMPARE(schedule->valueAt(s, 3).toString(), QStringLiteral("10:00"));
        auto notes = openFile(other.filePath("Notes.cds"));
        const int n = rowWhere(*notes, 1, "Shopping");
        QVERIFY(n >= 0);
        QCOMPARE(notes->valueAt(n, 3).toString(), QStringLiteral("milk"));
        auto accounts = openFile(other.filePath("EMailCfg.cds"));
        const int a = rowWhere(*accounts, 0, "Work");
        QVERIFY(a >= 0);
        QCOMPARE(accounts->valueAt(a, 1).toString(), QStringLiteral("pop.work.example"));
        QCOMPARE(accounts->valueAt(a, 7).toInt(), 25);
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
        quillettest::RunningProgram p(quillettest::Start::Later);
        writeSharingSettings(p.path(), {stranger.manager->discoveryPort()});
        const QByteArray notes = quillettest::tableFileBytes(
            layouts::notes(), {{{"NoteName", "Trip"}, {"NoteDescription", "Rome"}, {"LastUpdated", "s"}}});
        auto merged = [&] { return QFile::exists(p.path("Notes.cds")) && rowWhere(*openFile(p.path("Notes.cds")), 1, "Trip") >= 0; };
        QSignalSpy finished(stranger.profile(), &TetheringAppProfile::SendStreamFinished);
        auto sendNote = [&] {
            const TetheringProfileInfo window = stranger.manager->RemoteProfiles().value(0);
            return stranger.profile()->Connect(window) && stranger.profile()->SendStream(window, "Note", notes) != 0;
        };
        QStringList asked;
        bool mergedWhileAsked = true;
        quillet::setQuestionAnswerer([&](const QString &q) {
            asked << q;
            // The question is open: the stranger sends (a box's event loop runs meanwhile).
            if (QTest::qWaitFor([&] { return !stranger.manager->RemoteProfiles().isEmpty(); }, 10000) && sendNote())
                QTest::qWaitFor([&] { return !finished.isEmpty(); }, 10000);
            mergedWhileAsked = merged();
            return yes ? QMessageBox::Yes : QMessageBox::No;
        });
        programblock::createWindows();
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 15000);
        QVERIFY2(asked[0].contains("Stranger") && asked[0].contains(stranger.manager->fingerprint()), qPrintable(asked[0]));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!finished.at(0).at(1).toBool());
        QCOMPARE(finished.at(0).at(2).toString(), QStringLiteral("The peer has not accepted this copy (yet)."));
        QVERIFY(!mergedWhileAsked);

        if (yes) {
            QTRY_COMPARE_WITH_TIMEOUT(ui->CMBUSERS->count(), 1, 10000);
            QVERIFY(sendNote());
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
            QVERIFY(finished.at(1).at(1).toBool());
            QTRY_VERIFY_WITH_TIMEOUT(merged(), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(stranger.manager->PairedManagers().isEmpty(), 10000);
            QVERIFY2(ui->Label29->text().contains("declined"), qPrintable(ui->Label29->text()));
            QCOMPARE(ui->CMBUSERS->count(), 0);
            QVERIFY(!sendNote());
            QTest::qWait(300);
            QVERIFY(!merged());
        }
        QCOMPARE(asked.size(), 1);
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
    }

    // A copy that announces the name of an accepted peer with another key is refused
    // without a question and said apart in the status line, with its key.
    void anAcceptedNameWithAnotherKeyIsRefused()
    {
        quillettest::RunningProgram p(quillettest::Start::Later);
        AcceptedPeers(p.path("SharingPeers.txt")).accept(PeerIdentity::generate().publicKey(), "Office");
        Peer impostor(loopbackSettings());
        impostor.manager->setName(QStringLiteral("Office"));
        writeSharingSettings(p.path(), {impostor.manager->discoveryPort()});
        QStringList asked;
        quillet::setQuestionAnswerer([&](const QString &q) {
            asked << q;
            return QMessageBox::Yes;
        });
        programblock::createWindows();
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        QTRY_VERIFY_WITH_TIMEOUT(ui->Label29->text().contains("not the accepted peer of that name"), 10000);
        QVERIFY2(ui->Label29->text().contains(impostor.manager->fingerprint()), qPrintable(ui->Label29->text()));
        QTest::qWait(300);
        QVERIFY(asked.isEmpty());
        QCOMPARE(ui->CMBUSERS->count(), 0);
        QVERIFY(Pemmo1->sharePage()->tetheringManager()->PairedManagers().isEmpty());
        QVERIFY(impostor.manager->RemoteProfiles().isEmpty());
    }
};

QTEST_MAIN(ShareLanTest)
#include "tst_sharelan.moc"
