#include "appsettings.h"
#include "clientdataset.h"

#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using quillet::AppSettings;

class TestAppSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void roundTrip();
    void fileIsOwnerOnly();
    void settingsThatCannotBeUsed_data();
    void settingsThatCannotBeUsed();
    void damagedSettingsKeepTheFolderIdentity_data();
    void damagedSettingsKeepTheFolderIdentity();
    void twoFoldersKeepTheirOwn();
    void baseUrl_data();
    void baseUrl();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppSettings> m_settings;
};

static constexpr QFileDevice::Permissions groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

void TestAppSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<AppSettings>(m_dir->path());
}

void TestAppSettings::roundTrip()
{
    QCOMPARE(m_settings->fileName(), m_dir->filePath("Quillet.ini"));
    QCOMPARE(m_settings->value("map/apiKey", "none"), QVariant("none"));
    m_settings->setValue("map/apiKey", "k-123");
    m_settings->setValue("sharing/port", 2020);
    QCOMPARE(m_settings->value("map/apiKey").toString(), QString("k-123"));
    QCOMPARE(m_settings->value("sharing/port").toInt(), 2020);
    // the file itself holds it (written at once, readable by any QSettings)
    QSettings raw(m_dir->filePath("Quillet.ini"), QSettings::IniFormat);
    QCOMPARE(raw.value("map/apiKey").toString(), QString("k-123"));
}

void TestAppSettings::fileIsOwnerOnly()
{
    const mode_t old = ::umask(0); // even a permissive umask must not expose the file
    m_settings->setValue("google/clientSecret", "s3cret");
    ::umask(old);
    const QString path = m_dir->filePath("Quillet.ini");
    QFile::Permissions p = QFile::permissions(path);
    QVERIFY(p & QFileDevice::ReadOwner);
    QVERIFY(p & QFileDevice::WriteOwner);
    QCOMPARE(p & groupOrOther, QFileDevice::Permissions());

    // a file someone made world-readable is tightened by the next write
    QVERIFY(QFile::setPermissions(path, p | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    m_settings->setValue("google/clientSecret", "other");
    QCOMPARE(QFile::permissions(path) & groupOrOther, QFileDevice::Permissions());
    QCOMPARE(m_settings->value("google/clientSecret").toString(), QString("other"));
}

void TestAppSettings::settingsThatCannotBeUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("reason");
    using S = AppSettings::FileState;
    QTest::newRow("sound") << "sound" << int(S::Sound) << "";
    QTest::newRow("absent") << "absent" << int(S::Absent) << "";
    QTest::newRow("directory") << "directory" << int(S::Unreadable) << "is a directory";
    QTest::newRow("fifo") << "fifo" << int(S::Unreadable) << "not a regular file";
    if (::geteuid() != 0) // root reads a file of mode 000
        QTest::newRow("no access") << "no access" << int(S::Unreadable) << "Permission denied";
    QTest::newRow("damaged") << "damaged" << int(S::Damaged) << "is damaged";
    QTest::newRow("4 GB") << "huge" << int(S::Damaged) << "larger than";
}

// Settings that cannot be read give no value and are never replaced; damaged ones are kept
// aside at start and replaced by an empty file; either way sharing stays off for the run.
void TestAppSettings::settingsThatCannotBeUsed()
{
    QFETCH(QString, kind);
    QFETCH(int, state);
    QFETCH(QString, reason);
    const QString path = m_settings->fileName();
    const QByteArray userText("[sharing]\npairingPassword=mine\nloopbackOnly=true\n");
    auto writeFile = [&](const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    if (kind == "sound" || kind == "no access")
        writeFile(userText);
    if (kind == "no access")
        QVERIFY(QFile::setPermissions(path, {}));
    if (kind == "directory")
        QVERIFY(QDir().mkdir(path));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "damaged")
        writeFile(userText + "[unclosed\nx=1\n");
    if (kind == "huge") {
        writeFile(userText);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(qint64(4) << 30)); // sparse: takes no room
    }

    QString why;
    QCOMPARE(int(m_settings->fileState(&why)), state);
    QVERIFY2(why.contains(reason) && (reason.isEmpty() || why.contains(path)), qPrintable(why));
    const bool usable = state == int(AppSettings::FileState::Sound) || state == int(AppSettings::FileState::Absent);
    QCOMPARE(m_settings->sharingBlocked(), !usable);
    QCOMPARE(m_settings->value("sharing/pairingPassword", "7391").toString(),
             QString(kind == "sound" ? "mine" : "7391"));
    if (usable) {
        QCOMPARE(m_settings->checkAtStart(), QString());
        return;
    }
    const QFileInfo before(path);
    // Never replaced while it cannot be read.
    QVERIFY_THROWS_EXCEPTION(quillet::DataSetError, m_settings->setValue("options/x", 1));
    QCOMPARE(QFileInfo(path).size(), before.size());

    const QString said = m_settings->checkAtStart();
    QVERIFY2(said.contains(path) && said.contains(reason) && said.contains("sharing"), qPrintable(said));
    const QStringList aside = QDir(m_dir->path()).entryList({"Quillet.ini.damaged-*"}, QDir::AllEntries | QDir::System);
    if (state == int(AppSettings::FileState::Unreadable)) {
        QVERIFY(aside.isEmpty()); // left as it is
        QCOMPARE(QFileInfo(path).isDir(), kind == "directory");
        QVERIFY(m_settings->sharingBlocked());
        return;
    }
    QCOMPARE(aside.size(), 1);
    QCOMPARE(QFileInfo(m_dir->filePath(aside[0])).size(), before.size());
    // The defaults in place, in a file of the owner's only; sharing stays off this run.
    QCOMPARE(m_settings->fileState(), AppSettings::FileState::Sound);
    QCOMPARE(QFile::permissions(path) & groupOrOther, QFileDevice::Permissions());
    QVERIFY(m_settings->sharingBlocked(&why));
    QVERIFY2(why.contains(path), qPrintable(why));
    m_settings->setValue("options/x", 1);
    QCOMPARE(m_settings->value("options/x").toInt(), 1);
}

void TestAppSettings::damagedSettingsKeepTheFolderIdentity_data()
{
    const QByteArray id("0f8e2a52-7c1d-4b6e-9a43-5d2c11e0b7aa");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("kept");
    QTest::newRow("damage after it") << "[sharing]\npairingPassword=mine\n[secrets]\nfolderId=" + id + "\n[unclosed\n" << true;
    QTest::newRow("damage before it") << "[unclosed\nx=1\n[secrets]\r\nfolderId = {" + id + "}\r\n" << true;
    QTest::newRow("same one twice") << "[secrets]\nfolderId=" + id + "\n[unclosed\n[secrets]\nfolderId=" + id + "\n" << true;
    QTest::newRow("larger than read") << "[secrets]\nfolderId=" + id + "\n" + QByteArray(2 << 20, '#') << true;
    QTest::newRow("in another section") << "[sharing]\nfolderId=" + id + "\n[unclosed\n" << false;
    QTest::newRow("not a uuid") << QByteArray("[secrets]\nfolderId=0f8e2a52-nonsense\n[unclosed\n") << false;
    QTest::newRow("two different ones")
        << "[secrets]\nfolderId=" + id + "\n[unclosed\n[secrets]\nfolderId=11111111-2222-4333-8444-555555555555\n" << false;
    QTest::newRow("none") << QByteArray("[sharing]\npairingPassword=mine\n[unclosed\n") << false;
}

// The folder identity names where the folder's mail passwords and Google tokens are kept:
// a damaged settings file that still shows it plainly hands it on to the file that takes
// its place; one that does not (or shows two) gives a new identity, as a new folder has.
void TestAppSettings::damagedSettingsKeepTheFolderIdentity()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, kept);
    {
        QFile f(m_settings->fileName());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QCOMPARE(m_settings->fileState(), AppSettings::FileState::Damaged);
    QVERIFY(!m_settings->checkAtStart().isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList({"Quillet.ini.damaged-*"}).size(), 1);
    QCOMPARE(m_settings->fileState(), AppSettings::FileState::Sound);
    bool created = false;
    const QString identity = m_settings->folderIdentity(&created);
    QCOMPARE(created, !kept);
    QCOMPARE(identity == "0f8e2a52-7c1d-4b6e-9a43-5d2c11e0b7aa", kept);
    QVERIFY(!QUuid::fromString(identity).isNull());
    QCOMPARE(m_settings->folderIdentity(), identity); // and it stays
    QVERIFY(m_settings->sharingBlocked()); // nothing else of the damaged file is trusted
    QVERIFY(!m_settings->value("sharing/pairingPassword").isValid());
}

// Each program's settings are its own: two data folders in one process keep their values,
// their identities, and what start-up set aside in one blocks sharing there only.
void TestAppSettings::twoFoldersKeepTheirOwn()
{
    QTemporaryDir otherDir;
    QVERIFY(otherDir.isValid());
    AppSettings &a = *m_settings;
    AppSettings b(otherDir.path());
    QCOMPARE(b.folder(), otherDir.path());
    QCOMPARE(b.fileName(), otherDir.filePath("Quillet.ini"));
    a.setValue("sharing/pairingPassword", "alpha");
    b.setValue("sharing/pairingPassword", "beta");
    QCOMPARE(a.value("sharing/pairingPassword").toString(), QString("alpha"));
    QCOMPARE(b.value("sharing/pairingPassword").toString(), QString("beta"));
    const QString idA = a.folderIdentity(), idB = b.folderIdentity();
    QVERIFY(idA != idB);
    QCOMPARE(AppSettings(m_dir->path()).folderIdentity(), idA); // the folder's, not the object's

    // A's file is damaged and set aside at A's start: sharing stays off for A only.
    {
        QFile f(a.fileName());
        QVERIFY(f.open(QIODevice::Append));
        f.write("[unclosed\n");
    }
    QCOMPARE(a.fileState(), AppSettings::FileState::Damaged);
    QCOMPARE(b.fileState(), AppSettings::FileState::Sound);
    // Every object on A sees the damage, also after another has read the file.
    QCOMPARE(AppSettings(m_dir->path()).fileState(), AppSettings::FileState::Damaged);
    QCOMPARE(b.checkAtStart(), QString());
    QVERIFY(!a.checkAtStart().isEmpty());
    QCOMPARE(a.fileState(), AppSettings::FileState::Sound);
    QString why;
    QVERIFY(a.sharingBlocked(&why));
    QVERIFY2(why.contains(a.fileName()), qPrintable(why));
    QVERIFY(!b.sharingBlocked());
    QCOMPARE(b.value("sharing/pairingPassword").toString(), QString("beta"));
    QCOMPARE(b.folderIdentity(), idB);
    QCOMPARE(a.folderIdentity(), idA); // the damaged file still showed it
    // What A's start set aside is that program's: a later one on A shares again.
    QVERIFY(!AppSettings(m_dir->path()).sharingBlocked());
}

void TestAppSettings::baseUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://maps.example.com/api" << true;
    QTest::newRow("https loopback") << "https://127.0.0.1:8443" << true;
    QTest::newRow("http remote") << "http://maps.example.com/api" << false;
    QTest::newRow("http localhost") << "http://localhost:8080/" << true;
    QTest::newRow("http LOCALHOST") << "http://LOCALHOST:8080/" << true;
    QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:9000/x" << true;
    QTest::newRow("http 127.8.9.10") << "http://127.8.9.10/" << true;
    QTest::newRow("http ::1") << "http://[::1]:9000/" << true;
    QTest::newRow("http 128.0.0.1") << "http://128.0.0.1/" << false;
    QTest::newRow("http 0.0.0.0") << "http://0.0.0.0/" << false;
    QTest::newRow("loopback-looking name") << "http://127.0.0.1.nip.io/" << false;
    QTest::newRow("localhost subdomain trick") << "http://localhost.example.com/" << false;
    QTest::newRow("user info trick") << "http://localhost@example.com/" << false;
    QTest::newRow("ftp") << "ftp://localhost/" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAppSettings::baseUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(AppSettings::isAllowedBaseUrl(QUrl(url)), allowed);
}

QTEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
