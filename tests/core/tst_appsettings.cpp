#include "appsettings.h"

#include <QtTest>
#include <sys/stat.h>

using quillet::AppSettings;

class TestAppSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { AppSettings::setDataFolder(QString()); }
    void roundTrip();
    void fileIsOwnerOnly();
    void baseUrl_data();
    void baseUrl();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

static constexpr QFileDevice::Permissions groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

void TestAppSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppSettings::setDataFolder(m_dir->path());
}

void TestAppSettings::roundTrip()
{
    QCOMPARE(AppSettings::fileName(), m_dir->filePath("Quillet.ini"));
    QCOMPARE(AppSettings::value("map/apiKey", "none"), QVariant("none"));
    AppSettings::setValue("map/apiKey", "k-123");
    AppSettings::setValue("sharing/port", 2020);
    QCOMPARE(AppSettings::value("map/apiKey").toString(), QString("k-123"));
    QCOMPARE(AppSettings::value("sharing/port").toInt(), 2020);
    // the file itself holds it (written at once, readable by any QSettings)
    QSettings raw(m_dir->filePath("Quillet.ini"), QSettings::IniFormat);
    QCOMPARE(raw.value("map/apiKey").toString(), QString("k-123"));
}

void TestAppSettings::fileIsOwnerOnly()
{
    const mode_t old = ::umask(0); // even a permissive umask must not expose the file
    AppSettings::setValue("google/clientSecret", "s3cret");
    ::umask(old);
    const QString path = m_dir->filePath("Quillet.ini");
    QFile::Permissions p = QFile::permissions(path);
    QVERIFY(p & QFileDevice::ReadOwner);
    QVERIFY(p & QFileDevice::WriteOwner);
    QCOMPARE(p & groupOrOther, QFileDevice::Permissions());

    // a file someone made world-readable is tightened by the next write
    QVERIFY(QFile::setPermissions(path, p | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    AppSettings::setValue("google/clientSecret", "other");
    QCOMPARE(QFile::permissions(path) & groupOrOther, QFileDevice::Permissions());
    QCOMPARE(AppSettings::value("google/clientSecret").toString(), QString("other"));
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
