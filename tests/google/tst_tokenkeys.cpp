// Where the Google sign-in's tokens are kept in the secret store: under the data folder's
// own key, and taken from the key of older copies only by the folder whose token file
// says it had them.

#include "secretstore.h"
#include "tokenstore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using quillet::google::Tokens;
using quillet::google::TokenStore;

class TokenKeysTest : public QObject {
    Q_OBJECT
private slots:
    void oldTokensMoveOnlyToTheFolderThatHadThem()
    {
        quillet::MemorySecretStore secrets;
        secrets.write(QStringLiteral("Google Contacts/ACCESS_TOKEN"), QStringLiteral("old-access"));
        secrets.write(QStringLiteral("Google Contacts/REFRESH_TOKEN"), QStringLiteral("old-refresh"));
        QTemporaryDir fresh, used;

        // A folder new to the program: no token file, so nothing of the older keys.
        TokenStore freshStore(fresh.filePath(QStringLiteral("google.ini")), QStringLiteral("tokens"), secrets,
                              QStringLiteral("fresh-id/Google Contacts"), QStringLiteral("Google Contacts"));
        QVERIFY(freshStore.load().isEmpty());
        QCOMPARE(secrets.read(QStringLiteral("Google Contacts/REFRESH_TOKEN")), QStringLiteral("old-refresh"));

        // The folder an older copy signed in from: its token file marks the tokens stored.
        const QString ini = used.filePath(QStringLiteral("google.ini"));
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("tokens/ACCESS_TOKEN"), TokenStore::storedMark());
            s.setValue(QStringLiteral("tokens/REFRESH_TOKEN"), TokenStore::storedMark());
        }
        TokenStore usedStore(ini, QStringLiteral("tokens"), secrets, QStringLiteral("used-id/Google Contacts"),
                             QStringLiteral("Google Contacts"));
        const Tokens t = usedStore.load();
        QCOMPARE(t.access, QStringLiteral("old-access"));
        QCOMPARE(t.refresh, QStringLiteral("old-refresh"));
        QCOMPARE(secrets.read(QStringLiteral("used-id/Google Contacts/REFRESH_TOKEN")), QStringLiteral("old-refresh"));
        QVERIFY(secrets.read(QStringLiteral("Google Contacts/REFRESH_TOKEN")).isEmpty());
        QVERIFY(freshStore.load().isEmpty());

        // Clearing one folder's sign-in leaves the other's alone.
        secrets.write(QStringLiteral("fresh-id/Google Contacts/REFRESH_TOKEN"), QStringLiteral("fresh-refresh"));
        usedStore.clear();
        QCOMPARE(freshStore.load().refresh, QStringLiteral("fresh-refresh"));
    }
};

QTEST_GUILESS_MAIN(TokenKeysTest)
#include "tst_tokenkeys.moc"
