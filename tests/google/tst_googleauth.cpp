// The Google sign-in against a loopback stand-in of Google: the browser round trip with
// PKCE, the tokens in the secret store and not in google.ini, refresh, expiry, a 401
// that renews the token once, and every way a sign-in can fail.

#include "appsettings.h"
#include "fakegoogle.h"
#include "gcalendar.h"
#include "gcontacts.h"
#include "googleauth.h"
#include "tokenstore.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace quillet::google;
using fakegoogle::FakeGoogle;

namespace {
// Everything written to the log while a test runs, the network-auth debug output included.
QStringList g_log;
// Holds the handler that was installed before keepLog. keepLog forwards every message to it, so
// output still reaches whatever handled it before. The PKCE test sets it and puts it back through
// its scope guard.
QtMessageHandler g_testHandler = nullptr;
// Records only the message text, which is all the secret check needs, and then passes the call on
// unchanged.
void keepLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log << message;
    g_testHandler(type, context, message);
}
} // namespace

// Each test function builds its own FakeGoogle, so tests share no server state. The only thing
// they share is m_dir, which lives as long as the test object and holds the one google.ini path.
class GoogleAuthTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The same path for every test in this object. Because of that, init() has to delete the file
    // before each test, or tokens saved by an earlier test would be loaded by the next.
    QString iniPath() const { return m_dir.filePath(QStringLiteral("google.ini")); }

    // A contacts client talking to `fake`, its tokens in `secrets` and google.ini.
    struct Contacts {
        // An in-memory secret store. Tests read entries() and read() to see exactly which keys a
        // sign-in or refresh wrote, for example "Google Contacts/ACCESS_TOKEN".
        quillet::MemorySecretStore secrets;
        // Writes its keys under the group "tokens" of the ini file. The secrets go into `secrets`
        // under the name "Google Contacts", which becomes the prefix of the keys seen in
        // entries().
        TokenStore store;
        GContacts client;
        // These spies are declared after `client`, and members are built in declaration order. So
        // client.auth() already exists when the initializer list connects each spy to it.
        QSignalSpy received, signInFailed, refreshed, refreshFailed, requestFailed;
        // Takes the settings by value so a test can change the port, the timeout or the URLs
        // before the client is built.
        Contacts(FakeGoogle &fake, const QString &ini, GoogleSettings settings)
            : store(ini, QStringLiteral("tokens"), secrets, QStringLiteral("Google Contacts")),
              client(settings),
              received(&client.auth(), &GoogleAuth::ReceivedAccessToken),
              signInFailed(&client.auth(), &GoogleAuth::signInFailed),
              refreshed(&client.auth(), &GoogleAuth::accessRefreshed),
              refreshFailed(&client.auth(), &GoogleAuth::refreshFailed),
              requestFailed(&client, &GoogleService::requestFailed)
        {
            // Both must be set before the first DoAuth. The token store decides where tokens are
            // saved. The browser is the hook that receives the sign-in URL, which fake.opened
            // later shows.
            client.auth().setTokenStore(&store);
            client.auth().setBrowser(fake.browser());
        }
        // The common case: the fake's own settings, unchanged.
        Contacts(FakeGoogle &fake, const QString &ini) : Contacts(fake, ini, fake.settings()) {}
        // The text of the most recent signInFailed, or an empty string if none was emitted. Tests
        // use it as the explanation in QVERIFY2 when a sign-in did not succeed.
        QString failure() const
        {
            return signInFailed.isEmpty() ? QString() : signInFailed.last().at(0).toString();
        }
    };

    // Returns false if the request's finished signal does not come within 5 s. The argument the
    // signal carries is ignored here; a401ThatPersistsIsReported reads it through its own spy.
    static bool finished(GoogleRequest *request)
    {
        QSignalSpy done(request, &GoogleRequest::finished);
        return done.wait(5000);
    }

private slots:
    // Runs before every test function, so each one starts without a google.ini.
    void init()
    {
        QFile::remove(iniPath());
    }

    void settingsComeFromQuilletIni()
    {
        QTemporaryDir dir;
        const quillet::AppSettings app(dir.path());
        GoogleSettings s = GoogleSettings::fromAppSettings(app);
        QCOMPARE(s.contactsPort, quint16(8888));
        QCOMPARE(s.calendarPort, quint16(8880));
        QCOMPARE(s.apiBase(Service::Contacts), QUrl("https://people.googleapis.com/v1/"));
        QVERIFY2(s.problems().contains("set ClientId and ClientSecret in the [Google] section of "
                                       + app.fileName()),
                 qPrintable(s.problems()));

        app.setValue("Google/ClientId", "id");
        app.setValue("Google/ClientSecret", "secret");
        app.setValue("Google/CalendarUrl", "http://127.0.0.1:9/calendar/v3");
        app.setValue("Google/PeopleUrl", "http://people.example.com/v1/");
        app.setValue("Google/ContactsCallbackPort", 9999);
        app.setValue("Google/TokenTimeoutSeconds", 2);
        s = GoogleSettings::fromAppSettings(app);
        QCOMPARE(s.clientId, QStringLiteral("id"));
        QCOMPARE(s.contactsPort, quint16(9999));
        QCOMPARE(s.tokenTimeoutMs, 2000);
        QCOMPARE(s.apiBase(Service::Calendar), QUrl("http://127.0.0.1:9/calendar/v3/"));
        QCOMPARE(s.problems(), QStringLiteral("These Google addresses in %1 are refused (https only; plain http "
                                              "only to this machine): PeopleUrl.")
                                   .arg(app.fileName()));
    }

    // One full browser round trip, then checks of the sign-in URL, the token exchange, where the
    // tokens were stored, the callback port, a second sign-in and a refresh, and finally that no
    // secret reached the log.
    void signInWithPkceKeepsTheTokensOutOfTheFile()
    {
        // Turns on the Qt Network Authorization debug categories, so the log check at the end also
        // covers that library's own output.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.networkauth*=true"));
        g_log.clear();
        // QVERIFY and QCOMPARE return from the function on failure. The scope guard therefore
        // still restores the old handler and the filter rules when a check fails part way.
        g_testHandler = qInstallMessageHandler(keepLog);
        auto restore = qScopeGuard([] {
            qInstallMessageHandler(g_testHandler);
            QLoggingCategory::setFilterRules(QString());
        });
        FakeGoogle fake;
        const GoogleSettings settings = fake.settings();
        Contacts c(fake, iniPath(), settings);
        c.client.DoAuth();
        QVERIFY2(c.received.wait(5000), qPrintable(c.failure()));
        QVERIFY(c.signInFailed.isEmpty());

        // The browser was sent to the sign-in page with what Google needs.
        QCOMPARE(fake.opened.size(), 1);
        // QUrlQuery over the whole opened URL; only its query items are read below.
        const QUrlQuery q(fake.opened.first());
        QCOMPARE(q.queryItemValue("redirect_uri", QUrl::FullyDecoded),
                 QStringLiteral("http://127.0.0.1:%1/").arg(settings.contactsPort));
        QCOMPARE(q.queryItemValue("scope", QUrl::FullyDecoded), QStringLiteral("https://www.googleapis.com/auth/contacts"));
        QCOMPARE(q.queryItemValue("access_type"), QStringLiteral("offline"));
        // The state must be at least 32 characters, so it cannot be guessed by the strangers in
        // answersOfStrangersArePassedOver.
        QVERIFY(q.queryItemValue("state").size() >= 32);
        // The fake refuses a code changed on the way, another redirect address or a
        // verifier that does not match the challenge: one exchange, and it was good.
        QCOMPARE(fake.server.to("/token").size(), 1);
        // The fake numbers its access tokens: the first sign-in gives "access-1" and the second
        // gives "access-2".
        QCOMPARE(c.client.auth().accessToken(), QStringLiteral("access-1"));
        QCOMPARE(c.client.auth().refreshToken(), fake.refreshToken);
        // The expiry must be at least 3500 s ahead of now, that is, taken from the token answer
        // rather than left unset.
        QVERIFY(c.client.auth().expiration() > QDateTime::currentDateTimeUtc().addSecs(3500));

        // Stored at once: the tokens in the secret store, google.ini without them.
        QCOMPARE(c.secrets.entries().value("Google Contacts/ACCESS_TOKEN"), QStringLiteral("access-1"));
        QCOMPARE(c.secrets.entries().value("Google Contacts/REFRESH_TOKEN"), fake.refreshToken);
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains("access-1"));
        QVERIFY(!text.contains("refresh"));
        QVERIFY(!text.contains(fake.clientSecret.toUtf8()));
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.beginGroup("tokens");
        // All six keys are written, even ones this flow does not use. ACCESS_TOKEN holds
        // TokenStore::storedMark() and not the token itself.
        QCOMPARE(ini.childKeys().size(), 6);
        for (const char *key : {"ACCESS_TOKEN", "AUTH_TOKEN", "ACCESS_TOKEN_SECRET", "AUTH_TOKEN_SECRET",
                                "REFRESH_TOKEN", "EXTRA_DATA"})
            QVERIFY2(ini.contains(key), key);
        QCOMPARE(ini.value("ACCESS_TOKEN").toString(), TokenStore::storedMark());
        // Neither the group nor other users may have read permission on google.ini.
        QCOMPARE(QFile::permissions(iniPath()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        // The callback port is free again after the sign-in.
        QTRY_VERIFY(QTcpServer().listen(QHostAddress::LocalHost, settings.contactsPort));

        // A second sign-in runs in full again (the flow would ignore its answer).
        c.client.DoAuth();
        // The second sign-in must produce a new token, not reuse the first.
        QVERIFY2(c.received.wait(5000), qPrintable(c.failure()));
        QCOMPARE(c.client.auth().accessToken(), QStringLiteral("access-2"));
        // Each sign-in gets a new state, so an answer meant for the first cannot complete the
        // second.
        QVERIFY(QUrlQuery(fake.opened.at(1)).queryItemValue("state") != q.queryItemValue("state"));
        // This refresh posts the refresh token in a form body, which is why the log check below
        // also looks for its percent-encoded form.
        c.client.RefreshAccess();
        QVERIFY(c.refreshed.wait(5000));

        // No token and no secret reached the log.
        QVERIFY(!g_log.isEmpty());
        // Every logged line is checked against every secret. The prefix "access-" catches every
        // access token issued here. The refresh token is checked both raw and percent-encoded,
        // along with the client secret and the authorization code.
        for (const QString &line : std::as_const(g_log))
            for (const QString &secret : {QStringLiteral("access-"), fake.refreshToken,
                                          QString::fromLatin1(QUrl::toPercentEncoding(fake.refreshToken)),
                                          fake.clientSecret, fake.code})
                QVERIFY2(!line.contains(secret), qPrintable(line));
    }

    // Tokens saved by one client are found by a new client on the same store. TestTokens reports
    // whether Google still accepts them. ClearTokens empties both the secret store and the ini
    // values.
    void storedTokensSurviveAndClearEmptiesBoth()
    {
        FakeGoogle fake;
        {
            Contacts c(fake, iniPath());
            c.client.DoAuth();
            QVERIFY(c.received.wait(5000));
            // The next run finds them (a new client on the same store).
            GContacts next(fake.settings());
            next.auth().setTokenStore(&c.store);
            next.LoadTokens();
            QCOMPARE(next.auth().accessToken(), QStringLiteral("access-1"));
            QCOMPARE(next.auth().refreshToken(), fake.refreshToken);
            QVERIFY(next.auth().expiration().isValid());
            // TestTokens answers through the tokensTested signal: true while the fake accepts the
            // token, false after fake.expireAccess().
            QSignalSpy tested(&next, &GoogleService::tokensTested);
            next.TestTokens();
            QVERIFY(tested.wait(5000));
            QCOMPARE(tested.last().at(0).toBool(), true);
            fake.expireAccess();
            next.TestTokens();
            QVERIFY(tested.wait(5000));
            QCOMPARE(tested.last().at(0).toBool(), false);

            // Clearing removes every secret and the in-memory token, but google.ini keeps its six
            // keys with empty values.
            c.client.ClearTokens();
            QVERIFY(c.secrets.entries().isEmpty());
            QCOMPARE(c.client.auth().accessToken(), QString());
            QSettings ini(iniPath(), QSettings::IniFormat);
            ini.beginGroup("tokens");
            QCOMPARE(ini.childKeys().size(), 6); // the keys stay, empty
            for (const QString &key : ini.childKeys())
                QCOMPARE(ini.value(key).toString(), QString());
        }
    }

    // No token store is attached to the calendar client. After SaveTokens and Logout no google.ini
    // exists, and the access token is gone from memory.
    void calendarTokensLiveInMemoryOnly()
    {
        FakeGoogle fake;
        GCalendar calendar(fake.settings());
        calendar.auth().setBrowser(fake.browser());
        QSignalSpy received(&calendar.auth(), &GoogleAuth::ReceivedAccessToken);
        calendar.DoAuth();
        QVERIFY(received.wait(5000));
        QCOMPARE(QUrlQuery(fake.opened.first()).queryItemValue("scope", QUrl::FullyDecoded),
                 QStringLiteral("https://www.googleapis.com/auth/calendar"));
        calendar.SaveTokens();
        calendar.Logout();
        QVERIFY(!QFile::exists(iniPath()));
        QCOMPARE(calendar.auth().accessToken(), QString());
    }

    // The consent and token modes are stored as int and cast back to FakeGoogle's enums in
    // failedSignIns. tokenRequests is the number of /token calls expected: 0 when the browser
    // declines, because there is then no code to exchange.
    void failedSignIns_data()
    {
        QTest::addColumn<int>("consent");
        QTest::addColumn<int>("tokens");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tokenRequests");
        using F = FakeGoogle;
        QTest::newRow("declined in the browser")
            << int(F::Consent::Deny) << int(F::Tokens::Answer) << "was declined" << 0;
        QTest::newRow("token request refused")
            << int(F::Consent::Grant) << int(F::Tokens::Refuse) << "invalid_grant: Bad Request" << 1;
        QTest::newRow("answer without a token")
            << int(F::Consent::Grant) << int(F::Tokens::NoToken) << "gave no access token" << 1;
        // "0.3 seconds" matches the tokenTimeoutMs of 300 that failedSignIns sets.
        QTest::newRow("token request never answered")
            << int(F::Consent::Grant) << int(F::Tokens::Hang) << "did not answer the token request within 0.3 seconds" << 1;
    }

    void failedSignIns()
    {
        QFETCH(int, consent);
        QFETCH(int, tokens);
        QFETCH(QString, message);
        QFETCH(int, tokenRequests);
        FakeGoogle fake;
        fake.consent = FakeGoogle::Consent(consent);
        fake.tokenMode = FakeGoogle::Tokens(tokens);
        GoogleSettings settings = fake.settings();
        // A short timeout lets the Hang row fail well within the 5 s wait below.
        settings.tokenTimeoutMs = 300;
        Contacts c(fake, iniPath(), settings);
        c.client.DoAuth();
        QVERIFY(c.signInFailed.wait(5000));
        QVERIFY2(c.failure().contains(message), qPrintable(c.failure()));
        // Exactly one failure signal, no token, no saved secrets, no sign-in still running, and
        // the callback port free again.
        QCOMPARE(c.signInFailed.size(), 1);
        QCOMPARE(c.received.size(), 0);
        QCOMPARE(fake.server.to("/token").size(), tokenRequests);
        QVERIFY(!c.client.auth().signingIn());
        QVERIFY(c.secrets.entries().isEmpty());
        QTRY_VERIFY(QTcpServer().listen(QHostAddress::LocalHost, settings.contactsPort));

        // The next attempt, with Google answering, signs in.
        fake.consent = FakeGoogle::Consent::Grant;
        fake.tokenMode = FakeGoogle::Tokens::Answer;
        // The same client must recover once the fake answers normally. The failure count stays at
        // 1, so the earlier attempt sent no late second failure.
        c.client.DoAuth();
        QVERIFY2(c.received.wait(5000), qPrintable(c.failure()));
        QCOMPARE(c.signInFailed.size(), 1);
    }

    // Any program or web page on this computer can call the sign-in's loopback address;
    // only an answer with the sign-in's own state counts, and the sign-in waits on.
    void answersOfStrangersArePassedOver()
    {
        // Forged callbacks with a wrong or missing state must change nothing, and the real answer
        // must still be accepted afterwards.
        FakeGoogle fake;
        const GoogleSettings settings = fake.settings();
        Contacts c(fake, iniPath(), settings);
        QUrl signInPage;
        // This browser only records the URL. Nothing answers the callback until the test hands
        // signInPage to fake.browser() itself.
        c.client.auth().setBrowser([&](const QUrl &url) {
            signInPage = url;
            return true;
        });
        c.client.DoAuth();
        QVERIFY(signInPage.isValid());
        QNetworkAccessManager stranger;
        const QString callback = QStringLiteral("http://127.0.0.1:%1/?").arg(settings.contactsPort);
        // The forged queries are errors and codes with a guessed or missing state, one of them
        // carrying markup in its description. Each reply is awaited, so the sign-in has seen the
        // request before the checks run.
        for (const char *query : {"error=access_denied&state=guess", "error=access_denied",
                                  "error=invalid_request&error_description=%3Cb%3ESign+in+here%3C/b%3E",
                                  "code=4/stolen&state=guess", "code=4/stolen"}) {
            QNetworkReply *reply = stranger.get(QNetworkRequest(QUrl(callback + QLatin1String(query))));
            QSignalSpy done(reply, &QNetworkReply::finished);
            QVERIFY(done.wait(5000));
            reply->deleteLater();
        }
        // An extra 100 ms lets any delayed handling run before the test checks that nothing failed
        // and no code was exchanged.
        QTest::qWait(100);
        QCOMPARE(c.signInFailed.size(), 0);
        QVERIFY(c.client.auth().signingIn());
        QVERIFY(fake.server.to("/token").isEmpty());

        // The user signs in: the real answer is taken.
        fake.browser()(signInPage);
        QVERIFY2(c.received.wait(5000), qPrintable(c.failure()));
        QCOMPARE(c.signInFailed.size(), 0);
        QCOMPARE(fake.server.to("/token").size(), 1);
    }

    // Google's own refusal (with the sign-in's state) ends the sign-in with its text.
    void googlesRefusalIsShown()
    {
        // Consent::Error makes the fake send an error together with the correct state. The message
        // must carry the error code and Google's description as sent, markup included.
        FakeGoogle fake;
        fake.consent = FakeGoogle::Consent::Error;
        Contacts c(fake, iniPath(), fake.settings());
        c.client.DoAuth();
        QVERIFY(c.signInFailed.wait(5000));
        QCOMPARE(c.failure(), QStringLiteral("Google refused the Google Contacts sign-in: invalid_scope "
                                             "(<b>Some requested scopes were invalid.</b>)"));
        QVERIFY(!c.client.auth().signingIn());
    }

    // In the "port taken" row, %1 is filled in by the test with the port that is actually taken.
    void signInThatCannotStart_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("port taken") << "port" << "port %1 on 127.0.0.1 is in use";
        QTest::newRow("no client id or secret") << "client" << "set ClientId and ClientSecret in the [Google] section";
        QTest::newRow("plain http to another machine") << "url" << "refused (https only";
        QTest::newRow("no browser") << "browser" << "No web browser";
        QTest::newRow("browser fails to open") << "browser fails" << "could not be opened";
    }

    void signInThatCannotStart()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        FakeGoogle fake;
        GoogleSettings settings = fake.settings();
        // Listening on port 0 lets the system pick any free port. The sign-in is then pointed at
        // that port while this server still holds it.
        QTcpServer taken;
        if (what == "port") {
            QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
            settings.contactsPort = taken.serverPort();
            message = message.arg(taken.serverPort());
        } else if (what == "client") {
            settings.clientId.clear();
            settings.clientSecret.clear();
        } else if (what == "url") {
            // Plain http to a host other than this machine, which the settings check refuses.
            settings.tokenUrl = QUrl("http://192.0.2.1/token");
        }
        Contacts c(fake, iniPath(), settings);
        if (what == "browser")
            c.client.auth().setBrowser({});
        else if (what == "browser fails")
            c.client.auth().setBrowser([](const QUrl &) { return false; });
        c.client.DoAuth();
        // No wait here: the test expects each of these failures to be signalled before DoAuth
        // returns.
        QCOMPARE(c.signInFailed.size(), 1);
        QVERIFY2(c.failure().contains(message), qPrintable(c.failure()));
        QVERIFY(!c.client.auth().signingIn());
        // No request of any kind may reach the fake.
        QVERIFY(fake.server.requests.isEmpty());
    }

    void refresh()
    {
        FakeGoogle fake;
        Contacts c(fake, iniPath());
        // The access token "old" expired 5 s ago, so after LoadTokens accessExpired() is true and
        // a refresh is needed.
        c.store.save({QStringLiteral("old"), fake.refreshToken, QDateTime::currentDateTimeUtc().addSecs(-5)});
        c.client.LoadTokens();
        QVERIFY(c.client.auth().accessExpired());

        // A refused refresh is reported, and does not block the next one.
        fake.tokenMode = FakeGoogle::Tokens::Refuse;
        c.client.RefreshAccess();
        QVERIFY(c.refreshFailed.wait(5000));
        QVERIFY(c.refreshFailed.last().at(0).toString().contains("invalid_grant"));
        // A failed refresh must clear refreshing(), otherwise the next RefreshAccess would be
        // blocked.
        QVERIFY(!c.client.auth().refreshing());

        fake.tokenMode = FakeGoogle::Tokens::Answer;
        c.client.RefreshAccess();
        QVERIFY(c.refreshed.wait(5000));
        QCOMPARE(c.client.auth().accessToken(), QStringLiteral("access-1"));
        QCOMPARE(c.client.auth().refreshToken(), fake.refreshToken); // Google sends none anew
        QVERIFY(!c.client.auth().accessExpired());
        QCOMPARE(c.secrets.read("Google Contacts/ACCESS_TOKEN"), QStringLiteral("access-1"));
        // The last /token request shows a refresh-token grant carrying the stored refresh token.
        const auto form = fake.server.to("/token").last().form();
        QCOMPARE(form.value("grant_type"), QStringLiteral("refresh_token"));
        QCOMPARE(form.value("refresh_token"), fake.refreshToken);

        // Without a refresh token there is nothing to ask for.
        c.client.ClearTokens();
        // After ClearTokens there is no refresh token. The test expects refreshFailed to be
        // emitted during the call, because the count is checked without waiting.
        c.client.RefreshAccess();
        QCOMPARE(c.refreshFailed.size(), 2);
        QVERIFY(c.refreshFailed.last().at(0).toString().contains("sign in again"));
    }

    void requestsRenewTheToken_data()
    {
        QTest::addColumn<bool>("expiredHere"); // known to have expired, or refused by Google
        QTest::newRow("expired: renewed first") << true;
        QTest::newRow("401: renewed and sent again") << false;
    }

    // `seen` lists every request as its path plus its bearer token. With an expired token the
    // expected order is /token, then the contacts call with access-1. With a token Google refuses,
    // the stale call comes first, then /token, then the same call again with access-1.
    void requestsRenewTheToken()
    {
        QFETCH(bool, expiredHere);
        FakeGoogle fake;
        // One person holding only a resourceName is enough for Contacts() to have a single entry.
        fake.people = {QJsonObject{{"resourceName", "people/c1"}}};
        Contacts c(fake, iniPath());
        c.store.save({QStringLiteral("stale"), fake.refreshToken,
                      QDateTime::currentDateTimeUtc().addSecs(expiredHere ? -10 : 3600)});
        c.client.LoadTokens();
        GoogleRequest *request = c.client.GetContacts();
        QVERIFY(finished(request));
        QCOMPARE(c.requestFailed.size(), 0);
        QCOMPARE(c.client.Contacts().size(), 1);
        QStringList seen;
        for (const auto &r : fake.server.requests)
            seen << QString::fromLatin1(r.path) + (r.bearer().isEmpty() ? QString() : " " + r.bearer());
        const QString connections = QStringLiteral("/v1/people/me/connections");
        if (expiredHere)
            QCOMPARE(seen, QStringList({"/token", connections + " access-1"}));
        else
            QCOMPARE(seen, QStringList({connections + " stale", "/token", connections + " access-1"}));
        QCOMPARE(c.secrets.read("Google Contacts/ACCESS_TOKEN"), QStringLiteral("access-1"));
    }

    void a401ThatPersistsIsReported()
    {
        FakeGoogle fake;
        Contacts c(fake, iniPath());
        // The access token is refused, the refresh token is refused as well, and the expiry is
        // left invalid.
        c.store.save({QStringLiteral("stale"), QStringLiteral("revoked"), {}});
        c.client.LoadTokens();
        GoogleRequest *request = c.client.GetContacts();
        QSignalSpy done(request, &GoogleRequest::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.last().at(0).toBool(), false);
        QCOMPARE(c.requestFailed.size(), 1);
        const QString message = c.requestFailed.last().at(0).toString();
        QVERIFY2(message.startsWith("Google Contacts: loading the contacts failed: ") && message.contains("invalid_grant"),
                 qPrintable(message));
        // After the refresh fails, the contacts call is not sent a second time.
        QCOMPARE(fake.server.to("/v1/").size(), 1); // not sent again without a new token

        // Not signed in at all: refused without a request.
        c.client.ClearTokens();
        // With no tokens at all, the request finishes with "not signed in" and no new /v1/ call
        // reaches the fake.
        QVERIFY(finished(c.client.GetContacts()));
        QCOMPARE(c.requestFailed.size(), 2);
        QVERIFY(c.requestFailed.last().at(0).toString().contains("not signed in"));
        QCOMPARE(fake.server.to("/v1/").size(), 1);
    }
};

// QTEST_GUILESS_MAIN runs the tests on a QCoreApplication. That event loop is enough for the
// network replies and the signal spy waits.
QTEST_GUILESS_MAIN(GoogleAuthTest)
#include "tst_googleauth.moc"
