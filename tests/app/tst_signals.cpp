// The program binary ends on SIGTERM at any moment, as closing it does: while a start-up
// message is on screen (before the event loop runs) as well as in the event loop, writing
// the tables (here: the files the start left to be written at the end).

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class SignalsTest : public QObject {
    Q_OBJECT
private slots:
    void endsOnTerminate_data();
    void endsOnTerminate();
};

void SignalsTest::endsOnTerminate_data()
{
    QTest::addColumn<bool>("startupMessage");
    QTest::newRow("start-up message on screen") << true;
    QTest::newRow("in the event loop") << false;
}

void SignalsTest::endsOnTerminate()
{
    QFETCH(bool, startupMessage);
    const QString binary = qEnvironmentVariable("QUILLET_BIN");
    QVERIFY2(QFile::exists(binary), qPrintable(binary));
    QTemporaryDir dir;
    {
        // The link to peers stays on this machine, on ports of its own.
        QFile ini(dir.filePath("Quillet.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[sharing]\nloopbackOnly=true\ndiscoveryPort=0\nsessionPort=0\n");
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (startupMessage) { // a damaged settings file: set aside, and said in a message
        QFile options(dir.filePath("Options.cds"));
        QVERIFY(options.open(QIODevice::WriteOnly));
        options.write("this is not a table file at all");
    }
    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(binary, {});
    QVERIFY(program.waitForStarted());

    // Wait for the moment: the settings file set aside (the message follows at once), or
    // the settings file made at start (the window follows).
    const QString sign = startupMessage ? QStringLiteral("Options.cds.damaged-*") : QStringLiteral("Options.cds");
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(dir.path()).entryList({sign}, QDir::Files).isEmpty(), 20000);
    QTest::qWait(1500);
    QCOMPARE(program.state(), QProcess::Running);

    QElapsedTimer clock;
    clock.start();
    ::kill(program.processId(), SIGTERM);
    const bool ended = program.waitForFinished(10000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(ended, "still running 10 s after SIGTERM");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The tables were closed: those whose file did not exist yet are written.
    for (const char *name : {"Addresses.cds", "Schedules.cds", "Notes.cds", "Letters.cds"})
        QVERIFY2(QFile::exists(dir.filePath(name)), name);
}

QTEST_GUILESS_MAIN(SignalsTest)
#include "tst_signals.moc"
