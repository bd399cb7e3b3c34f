// Two programs in one process, each on a data folder of its own (neither the current
// directory), with its own settings, errors, questions and mail passwords: one sends its
// contacts and an account to the other over loopback, and each folder ends up holding only
// its own program's files.

#include "../sharing/peers.h"
#include "../sharing/sharingtests.h"
#include "emailsetup.h"
#include "mailpage.h"
#include "passwordstore.h"
#include "pemmo1.h"
#include "programblock.h"
#include "quillettest.h"
#include "sharepage.h"
#include "tablelayouts.h"
#include "ui_SharePageView.h"
#include "ui_TEMailSet1.h"
#include "ui_TPemmo1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

using sharingtest::openFile;
using sharingtest::rowWhere;
using sharingtest::writeSharingSettings;

namespace {

// A program of the test's own: its folder, what it would have shown and asked.
struct OwnProgram {
    OwnProgram()
    {
        quillet::ProgramHooks hooks;
        hooks.errorSink = [this](const QString &e) { errors << e; };
        hooks.questionAnswerer = [this](const QString &q) {
            questions << q;
            return int(QMessageBox::Yes);
        };
        hooks.mailPasswords = passwords;
        program = std::make_unique<programblock::Program>(folder.path(), hooks);
    }
    TPemmo1 *window() { return program->windows().Pemmo1; }
    QString path(const QString &name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    QStringList errors;
    QStringList questions;
    std::shared_ptr<quillet::MemorySecretStore> passwords = std::make_shared<quillet::MemorySecretStore>();
    std::unique_ptr<programblock::Program> program;
};

quint16 freeUdpPort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::LocalHost, 0) ? probe.localPort() : 0;
}

// Presses "Connect" on `w` until a peer is listed (or gives up after `ms`).
bool connectUntilListed(TPemmo1 *w, int ms)
{
    QElapsedTimer t;
    t.start();
    Ui::SharePageView *share = w->ui->SharePageView->ui;
    while (t.elapsed() < ms) {
        if (share->CMBUSERS->count() >= 1)
            return true;
        if (!w->sharePage()->tetheringManager()->isDiscovering())
            share->ConnectBtn->click();
        QTest::qWait(100);
    }
    return share->CMBUSERS->count() >= 1;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class TwoProgramsTest : public QObject {
    Q_OBJECT
private slots:
    void sideBySideInOneProcess()
    {
        QTemporaryDir elsewhere; // the current directory: neither program's folder
        const QString oldCurrent = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        struct Back {
            QString to;
            ~Back() { QDir::setCurrent(to); }
        } back{oldCurrent};

        OwnProgram sender, receiver;
        const quint16 port = freeUdpPort();
        QVERIFY(port != 0);
        // The receiver answers discovery on `port`; the sender looks there.
        writeSharingSettings(receiver.folder.path(), {}, {},
                             QStringLiteral("discoveryPort=%1\nsessionPort=0\n").arg(port));
        writeSharingSettings(sender.folder.path(), {port}, {}, QStringLiteral("discoveryPort=0\nsessionPort=0\n"));
        quillettest::writeTable(sender.path("Addresses.cds"), layouts::contacts(),
                                {{{"LastName", "Smith"}, {"FirstName", "Ann"}, {"City", "Oslo"}}});
        quillettest::writeTable(sender.path("EMailCfg.cds"), layouts::accounts(),
                                {{{"AccountName", "Work"}, {"POPServer", "pop.work.example"}, {"POPPort", 110},
                                  {"EMailAddress", "me@work.example"}, {"SMTPServer", "smtp.work.example"},
                                  {"SMTPPort", 25}, {"SMTPType", "None"}}});

        sender.program->create();
        receiver.program->create();
        QVERIFY(sender.window() && receiver.window() && sender.window() != receiver.window());
        QCOMPARE(sender.program->state()->ROOTPATH, sender.folder.path());
        QCOMPARE(receiver.program->state()->ROOTPATH, receiver.folder.path());
        sender.window()->show();
        receiver.window()->show();
        using quillet::PasswordKind;
        sender.window()->mailPage()->passwords().write(QStringLiteral("Work"), PasswordKind::Pop, QStringLiteral("s3cret"));
        QCOMPARE(sender.passwords->entries().size(), 1);
        QVERIFY(receiver.passwords->entries().isEmpty());

        QVERIFY(connectUntilListed(sender.window(), 30000));
        Ui::SharePageView *share = sender.window()->ui->SharePageView->ui;
        QSignalSpy delivered(sender.window()->sharePage()->tetheringProfile(),
                             &quillet::tethering::TetheringAppProfile::SendStreamFinished);
        share->TabControl3->setCurrentWidget(share->TabItem5);
        share->CHKALL->setChecked(true);
        share->SendBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, 10000);
        sender.program->windows().EMailSet1->ui->SendBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 2, 10000);
        QVERIFY(delivered.at(0).at(1).toBool() && delivered.at(1).at(1).toBool());

        // Each user was asked once, in their own program, to accept the other copy.
        for (const OwnProgram *p : {&sender, &receiver}) {
            QCOMPARE(p->questions.size(), 1);
            QVERIFY(sharingtest::isAcceptQuestion(p->questions.first()));
        }
        QVERIFY2(sender.errors.isEmpty(), qPrintable(sender.errors.join('\n')));
        QVERIFY2(receiver.errors.isEmpty(), qPrintable(receiver.errors.join('\n')));

        QTRY_VERIFY(receiver.window()->store().ClientDataSet1->recordCount() == 1);
        // The account's password went into the receiver's own store, under its folder.
        QTRY_COMPARE(receiver.window()->mailPage()->passwords().read(QStringLiteral("Work"), PasswordKind::Pop),
                     QStringLiteral("s3cret"));
        QCOMPARE(receiver.passwords->entries().size(), 1);
        QCOMPARE(sender.passwords->entries().size(), 1);
        QVERIFY(sender.passwords->entries().keys() != receiver.passwords->entries().keys());
        receiver.program->destroy(true);
        sender.program->destroy(true);

        auto received = openFile(receiver.path("Addresses.cds"));
        const int row = rowWhere(*received, 1, "Smith");
        QVERIFY(row >= 0);
        QCOMPARE(received->valueAt(row, 7).toString(), QStringLiteral("Oslo"));
        QCOMPARE(openFile(sender.path("Addresses.cds"))->recordCount(), 1);
        QCOMPARE(rowWhere(*openFile(receiver.path("EMailCfg.cds")), 0, "Work"), 0);
        // Each program wrote into its own folder only.
        QVERIFY2(entries(elsewhere.path()).isEmpty(), qPrintable(entries(elsewhere.path()).join(' ')));
        for (const OwnProgram *p : {&sender, &receiver})
            for (const char *name : {"Options.cds", "Notes.cds", "EMailCfg.cds", "SharingPeers.txt"})
                QVERIFY2(QFileInfo::exists(p->path(QLatin1String(name))), name);
    }

    // What one program meets at start-up stays with it: damaged settings of its own are
    // set aside and said to its user alone, and keep its sharing off, not the other's.
    void startUpTroubleStaysWithItsProgram()
    {
        OwnProgram troubled, sound;
        QFile ini(troubled.path("Quillet.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray(2 << 20, 'x')); // larger than a settings file may be: damaged
        ini.close();
        writeSharingSettings(sound.folder.path(), {}, {}, QStringLiteral("discoveryPort=0\nsessionPort=0\n"));
        QFile options(troubled.path("Options.cds"));
        QVERIFY(options.open(QIODevice::WriteOnly));
        options.write("not a table");
        options.close();

        troubled.program->create();
        sound.program->create();
        QCOMPARE(troubled.errors.size(), 2);
        QVERIFY2(troubled.errors.at(0).contains(QStringLiteral("Quillet.ini")), qPrintable(troubled.errors.at(0)));
        QVERIFY2(troubled.errors.at(1).contains(QStringLiteral("The damaged settings file was kept as")),
                 qPrintable(troubled.errors.at(1)));
        QVERIFY2(sound.errors.isEmpty(), qPrintable(sound.errors.join('\n')));

        for (OwnProgram *p : {&troubled, &sound})
            p->window()->ui->SharePageView->ui->ConnectBtn->click();
        QVERIFY2(troubled.window()->ui->SharePageView->ui->Label29->text().startsWith(QStringLiteral("Sharing is off")),
                 qPrintable(troubled.window()->ui->SharePageView->ui->Label29->text()));
        QVERIFY2(!sound.window()->ui->SharePageView->ui->Label29->text().startsWith(QStringLiteral("Sharing is off")),
                 qPrintable(sound.window()->ui->SharePageView->ui->Label29->text()));
    }
};

QTEST_MAIN(TwoProgramsTest)
#include "tst_twoprograms.moc"
