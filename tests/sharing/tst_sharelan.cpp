// The share page in the running program on the network: the account set-up window's
// "Send" to the chosen peer, a copy that stops answering, and two copies of the program
// exchanging records. Everything stays on loopback. (The page's link on its own is tested
// in tst_peerlink.)
#include "emailsetup.h"
#include "errordisplay.h"
#include "passwordstore.h"
#include "peers.h"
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
using sharingtest::isAcceptQuestion;
using sharingtest::Peer;
using sharingtest::writeSharingSettings;
using sharingtest::loopbackSettings;
using sharingtest::openFile;
using sharingtest::rowWhere;

namespace {

const QString kSentText = QStringLiteral("Data Sent to Mobile or Desktop Device on LAN.");
const QString kConnectedText = QStringLiteral("Sucessfully Connected to Mobile Device");

// The program's windows, keeping its mail passwords in memory for the test; the window's
// user accepts every copy it is asked about.
void createWindows(quillettest::RunningProgram &p)
{
    quillet::ProgramHooks hooks;
    hooks.mailPasswords = std::make_shared<quillet::MemorySecretStore>();
    hooks.questionAnswerer = [](const QString &q) {
        return int(isAcceptQuestion(q) ? QMessageBox::Yes : QMessageBox::No);
    };
    p.start(hooks);
}

// Ticks every entry of a share sub-page and presses "Send".
void sendPage(QWidget *page)
{
    Ui::TPemmo1 *ui = Pemmo1->ui;
    ui->SharePageView->ui->TabControl3->setCurrentWidget(page);
    ui->SharePageView->ui->CHKALL->setChecked(true);
    ui->SharePageView->ui->SendBtn->click();
}

// Presses "Connect" until a peer is listed (or gives up after `ms`).
bool connectUntilListed(int peers, int ms)
{
    QElapsedTimer t;
    t.start();
    Ui::TPemmo1 *ui = Pemmo1->ui;
    while (t.elapsed() < ms) {
        if (ui->SharePageView->ui->CMBUSERS->count() >= peers)
            return true;
        if (!Pemmo1->sharePage()->tetheringManager()->isDiscovering())
            ui->SharePageView->ui->ConnectBtn->click();
        QTest::qWait(100);
    }
    return ui->SharePageView->ui->CMBUSERS->count() >= peers;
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
        createWindows(p);
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        QVERIFY(connectUntilListed(2, 10000));
        // Both accepted and nothing more on its way that would rebuild the list.
        TetheringManager *link = Pemmo1->sharePage()->tetheringManager();
        QTRY_VERIFY_WITH_TIMEOUT(!link->isDiscovering() && link->PairedManagers().size() == 2
                                     && link->RemoteProfiles().size() == 2,
                                 10000);
        QTest::qWait(300);
        QCOMPARE(ui->SharePageView->ui->CMBUSERS->count(), 2);
        const int chosenIndex = 1;
        const bool firstChosen = ui->SharePageView->ui->CMBUSERS->itemText(chosenIndex) == "Quillet2:First 1";
        ui->SharePageView->ui->CMBUSERS->setCurrentIndex(chosenIndex);

        QVERIFY(programblock::windows().EMailSet1);
        programblock::windows().EMailSet1->ui->SendBtn->click();
        Peer &target = firstChosen ? first : second;
        Peer &other = firstChosen ? second : first;
        QTRY_COMPARE_WITH_TIMEOUT(target.received->size(), 1, 10000);
        QCOMPARE(target.received->at(0).at(1).toString(), QStringLiteral("EMail"));
        QCOMPARE(target.received->at(0).at(2).toByteArray(),
                 QByteArray("\xEF\xBB\xBF|##|\nHome\npop.example.org\n995\nann\n\nann@example.org\n"
                            "smtp.example.org\n587\nSimple Login\nann\n\n"));
        QCOMPARE(ui->SharePageView->ui->CMBUSERS->currentIndex(), chosenIndex);
        QVERIFY(!Pemmo1->state().Connected);
        QCOMPARE(programblock::windows().EMailSet1->ui->Memo1->toPlainText().split('\n').size(), 12);

        sendPage(ui->SharePageView->ui->TabItem5); // connects again
        QTRY_COMPARE_WITH_TIMEOUT(target.received->size(), 2, 10000);
        QCOMPARE(target.received->at(1).at(1).toString(), QStringLiteral("Addr"));
        QCOMPARE(ui->Label34->text(), kSentText);
        QCOMPARE(other.received->size(), 0);
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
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
        createWindows(p);
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        QVERIFY2(connectUntilListed(1, 30000), qPrintable(copy.process.readAllStandardError()));
        QCOMPARE(::kill(pid_t(copy.process.processId()), SIGSTOP), 0);

        Deliveries done;
        sendPage(ui->SharePageView->ui->TabItem7);
        QVERIFY(done.waitFor(1));
        QVERIFY(!done.allDelivered());
        const QString peerText = ui->SharePageView->ui->CMBUSERS->itemText(0);
        QCOMPARE(ui->SharePageView->ui->Label29->text(), QStringLiteral("Sending to %1 failed: The peer did not acknowledge "
                                                     "the stream in time.").arg(peerText));
        QCOMPARE(ui->Label34->text(), ui->SharePageView->ui->Label29->text());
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
        createWindows(p);
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        QVERIFY2(connectUntilListed(1, 30000), qPrintable(copy.process.readAllStandardError()));

        Deliveries done;
        sendPage(ui->SharePageView->ui->TabItem5);
        QVERIFY(done.waitFor(1));
        sendPage(ui->SharePageView->ui->TabItem6);
        QVERIFY(done.waitFor(2));
        sendPage(ui->SharePageView->ui->TabItem7);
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
};

QTEST_MAIN(ShareLanTest)
#include "tst_sharelan.moc"
