// The password store that users run: QtKeychain against a real Secret Service
// (gnome-keyring-daemon) on a private D-Bus session bus that this test starts.

#include "appsettings.h"
#include "mailtestservers.h"
#include "passwordstore.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>


class SecretServiceTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    QProcess bus;
    QProcess keyring;
    QString skipReason;

private slots:
    void initTestCase()
    {
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (dbus.isEmpty() || daemon.isEmpty())
            QFAIL("dbus-daemon and gnome-keyring-daemon are needed (scripts/deps installs them)");
        QVERIFY(home.isValid());
        // Passwords are kept per data folder; the folder's settings hold its identity.
        QDir(home.path()).mkpath(QStringLiteral("data folder"));
        QDir(home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(home.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The keyring lives in the test's own home; nothing of the user's is touched.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("run")).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());

        mailtest::endWithParent(bus);
        mailtest::endWithParent(keyring);
        bus.start(dbus, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1")});
        QVERIFY2(bus.waitForStarted(5000), "dbus-daemon did not start");
        QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 5000);
        const QByteArray address = bus.readLine().trimmed();
        QVERIFY(address.startsWith("unix:"));
        // Set before anything connects to a session bus in this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring.start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                               QStringLiteral("--components=secrets")});
        QVERIFY2(keyring.waitForStarted(5000), "gnome-keyring-daemon did not start");
        keyring.write("test-keyring-password");
        keyring.closeWriteChannel();

        // The daemon claims its bus name shortly after it starts.
        quillet::KeychainSecretStore probe = quillet::mailKeychain();
        QTRY_VERIFY_WITH_TIMEOUT(probe.available(), 10000);
    }

    void cleanupTestCase()
    {
        mailtest::stopServer(keyring);
        mailtest::stopServer(bus);
    }

    // The store the program picks by itself is the secret store, and what it writes is
    // read back by a new connection, per account and kind, and removed again.
    void passwordsRoundTripThroughTheSecretService()
    {
        const quillet::AppSettings settings(home.filePath(QStringLiteral("data folder")));
        quillet::MailPasswords passwords(settings);
        quillet::SecretStore &store = passwords.store();
        QVERIFY(store.persistent());
        QVERIFY(!passwords.keptForRunOnly());

        const QString work = quillet::passwordKey(settings, QStringLiteral("Work"), quillet::PasswordKind::Pop);
        const QString home = quillet::passwordKey(settings, QStringLiteral("Home"), quillet::PasswordKind::Pop);
        const QString workSmtp = quillet::passwordKey(settings, QStringLiteral("Work"), quillet::PasswordKind::Smtp);
        QVERIFY(store.read(work).isEmpty());
        store.write(work, QStringLiteral(" Grüße ~ 42 "));
        store.write(workSmtp, QStringLiteral("smtp-secret"));
        store.write(home, QStringLiteral("home-secret"));

        quillet::KeychainSecretStore other = quillet::mailKeychain();
        QCOMPARE(other.read(work), QStringLiteral(" Grüße ~ 42 ")); // whole, not trimmed
        QCOMPARE(other.read(workSmtp), QStringLiteral("smtp-secret"));
        QCOMPARE(other.read(home), QStringLiteral("home-secret"));

        store.write(work, QStringLiteral("changed"));
        QCOMPARE(other.read(work), QStringLiteral("changed"));
        store.write(work, QString()); // an empty password removes the entry
        QVERIFY(other.read(work).isEmpty());
        store.remove(home);
        QVERIFY(other.read(home).isEmpty());
        store.remove(home); // removing what is not there is no error
        QCOMPARE(other.read(workSmtp), QStringLiteral("smtp-secret"));
    }
};

QTEST_GUILESS_MAIN(SecretServiceTest)
#include "tst_secretservice.moc"
