#include "googleauth.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QOAuthOobReplyHandler>
#include <QRandomGenerator>

namespace quillet::google {

// The flow, with its status reachable: after a failed token request Qt 6.4 leaves it
// "refreshing" (and refuses every later refresh) or half-way through a sign-in.
class AuthFlow : public QOAuth2AuthorizationCodeFlow {
public:
    using QOAuth2AuthorizationCodeFlow::QOAuth2AuthorizationCodeFlow;
    using QAbstractOAuth::setStatus;
};

namespace {

// Random text of URL-safe characters (base64url of `bytes` random bytes).
QString randomText(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString challengeOf(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The reason a token endpoint gives ("invalid_grant: Bad Request"), else the reply's error.
QString reasonOf(QNetworkReply *reply)
{
    const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
    const QString error = o.value(QLatin1String("error")).toString();
    const QString description = o.value(QLatin1String("error_description")).toString();
    if (!error.isEmpty())
        return description.isEmpty() ? error : error + QStringLiteral(": ") + description;
    return reply->errorString();
}

} // namespace

GoogleAuth::GoogleAuth(Service service, const GoogleSettings &settings, QObject *parent)
    : QObject(parent),
      m_service(service),
      m_tokenNam(new QNetworkAccessManager(this)),
      m_flow(new AuthFlow(m_tokenNam, this)),
      m_plainHandler(new QOAuthOobReplyHandler(this))
{
    setSettings(settings);
    m_flow->setScope(scopeOf(service));
    m_flow->setReplyHandler(m_plainHandler);
    m_flow->setModifyParametersFunction(
        [this](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *parameters) {
            modifyParameters(int(stage), parameters);
        });
    watch(m_plainHandler);
    connect(m_flow, &QAbstractOAuth::authorizeWithBrowser, this, &GoogleAuth::onAuthorizeUrl);
    connect(m_flow, &QAbstractOAuth::granted, this, &GoogleAuth::onGranted);
    connect(m_tokenNam, &QNetworkAccessManager::finished, this, &GoogleAuth::onTokenReplyFinished);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("%1 did not answer the token request within %2 seconds.")
                 .arg(serviceName(m_service))
                 .arg(m_settings.tokenTimeoutMs / 1000.0));
    });
}

GoogleAuth::~GoogleAuth()
{
    m_stage = Stage::Idle;
    stop();
}

void GoogleAuth::setSettings(const GoogleSettings &settings)
{
    m_settings = settings;
    m_flow->setClientIdentifier(settings.clientId);
    m_flow->setClientIdentifierSharedKey(settings.clientSecret);
    m_flow->setAuthorizationUrl(settings.authorizationUrl);
    m_flow->setAccessTokenUrl(settings.tokenUrl);
}

// Token answers reach the flow through its reply handler; the same answers are looked at
// here, because the flow ignores an answer without a token.
void GoogleAuth::watch(QAbstractOAuthReplyHandler *handler)
{
    connect(handler, &QAbstractOAuthReplyHandler::tokensReceived, this, &GoogleAuth::onTokens);
}

// ---- tokens ---------------------------------------------------------------------------

QString GoogleAuth::accessToken() const { return m_flow->token(); }
QString GoogleAuth::refreshToken() const { return m_flow->refreshToken(); }

bool GoogleAuth::accessExpired() const
{
    return m_expires.isValid() && QDateTime::currentDateTimeUtc().addSecs(60) >= m_expires;
}

Tokens GoogleAuth::tokens() const
{
    return Tokens{m_flow->token(), m_flow->refreshToken(), m_expires};
}

void GoogleAuth::LoadTokens()
{
    if (!m_store)
        return;
    const Tokens t = m_store->load();
    m_flow->setToken(t.access);
    m_flow->setRefreshToken(t.refresh);
    m_expires = t.expires;
}

void GoogleAuth::SaveTokens()
{
    if (m_store)
        m_store->save(tokens());
}

void GoogleAuth::ClearTokens()
{
    cancel();
    m_flow->setToken(QString());
    m_flow->setRefreshToken(QString());
    m_expires = {};
    SaveTokens();
}

// ---- sign-in --------------------------------------------------------------------------

void GoogleAuth::DoAuth()
{
    cancel();
    const QString problems = m_settings.problems();
    if (!problems.isEmpty()) {
        emit signInFailed(problems);
        return;
    }
    if (!m_browser) {
        emit signInFailed(QStringLiteral("No web browser is set up for the Google sign-in."));
        return;
    }
    const quint16 port = m_settings.callbackPort(m_service);
    if (port == 0) {
        emit signInFailed(QStringLiteral("No port is set for the answer of the %1 sign-in.")
                              .arg(serviceName(m_service)));
        return;
    }
    auto *handler = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, port, this);
    if (!handler->isListening()) {
        delete handler;
        emit signInFailed(QStringLiteral("The %1 sign-in cannot receive Google's answer: port %2 on "
                                         "127.0.0.1 is in use by another program. Close it, or set "
                                         "another port in Quillet.ini, and try again.")
                              .arg(serviceName(m_service))
                              .arg(port));
        return;
    }
    handler->setCallbackText(QStringLiteral("Quillet has received the answer of Google. "
                                            "You can close this page."));
    m_callback = handler;
    // Connected before the flow's own connection (made in grant()), so the answer is
    // checked here first.
    connect(handler, &QAbstractOAuthReplyHandler::callbackReceived, this, &GoogleAuth::onCallback);
    watch(handler);
    m_flow->setReplyHandler(handler);

    m_verifier = randomText(48); // 64 characters
    m_flow->setState(randomText(24));
    m_flow->setStatus(QAbstractOAuth::Status::NotAuthenticated);
    m_stage = Stage::Browser;
    m_flow->grant(); // builds the address and raises authorizeWithBrowser
}

void GoogleAuth::onAuthorizeUrl(const QUrl &url)
{
    if (m_stage != Stage::Browser)
        return;
    m_authUrl = url;
    if (!m_browser(url))
        fail(QStringLiteral("The web browser could not be opened for the %1 sign-in.").arg(serviceName(m_service)));
}

void GoogleAuth::onCallback(const QVariantMap &values)
{
    if (m_stage != Stage::Browser)
        return;
    // Anything on this computer, a web page among them, can call the loopback address:
    // an answer without this sign-in's state is not Google's, and is passed over (the
    // sign-in goes on waiting for the real one).
    const QString state = QUrl::fromPercentEncoding(values.value(QStringLiteral("state")).toByteArray());
    if (state.isEmpty() || state != m_flow->state())
        return;
    const QString error = QUrl::fromPercentEncoding(values.value(QStringLiteral("error")).toByteArray());
    if (!error.isEmpty()) {
        if (error == QLatin1String("access_denied")) {
            fail(QStringLiteral("The %1 sign-in was declined in the browser.").arg(serviceName(m_service)));
            return;
        }
        const QString description =
            QUrl::fromPercentEncoding(values.value(QStringLiteral("error_description")).toByteArray());
        fail(QStringLiteral("Google refused the %1 sign-in: %2%3")
                 .arg(serviceName(m_service), error,
                      description.isEmpty() ? QString() : QStringLiteral(" (") + description + QLatin1Char(')')));
        return;
    }
    if (values.value(QStringLiteral("code")).toString().isEmpty()) {
        fail(QStringLiteral("Google's answer to the %1 sign-in carried no authorization code.")
                 .arg(serviceName(m_service)));
        return;
    }
    m_stage = Stage::Exchange; // the flow now asks for the tokens
    m_expiresIn = -1;
    startTimer();
}

void GoogleAuth::modifyParameters(int stage, QMultiMap<QString, QVariant> *p)
{
    const auto decoded = [](const QVariant &v) { return QUrl::fromPercentEncoding(v.toString().toUtf8()); };
    switch (QAbstractOAuth::Stage(stage)) {
    case QAbstractOAuth::Stage::RequestingAuthorization:
        p->insert(QStringLiteral("code_challenge"), challengeOf(m_verifier));
        p->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        p->insert(QStringLiteral("access_type"), QStringLiteral("offline")); // a refresh token
        p->insert(QStringLiteral("prompt"), QStringLiteral("consent"));      // every time
        return;
    case QAbstractOAuth::Stage::RequestingAccessToken:
        // The flow percent-encodes the code it was given still encoded, and the request
        // is encoded once more: the code arrived encoded twice. Each value is brought
        // back to its plain form here.
        p->replace(QStringLiteral("code"), decoded(decoded(p->value(QStringLiteral("code")))));
        p->replace(QStringLiteral("redirect_uri"), decoded(p->value(QStringLiteral("redirect_uri"))));
        p->insert(QStringLiteral("code_verifier"), m_verifier);
        break;
    case QAbstractOAuth::Stage::RefreshingAccessToken:
        p->remove(QStringLiteral("redirect_uri")); // not part of a refresh
        break;
    default:
        return;
    }
    p->replace(QStringLiteral("client_id"), m_settings.clientId);
    p->replace(QStringLiteral("client_secret"), m_settings.clientSecret);
    // The request leaves an existing %XX alone but would send '+', '&' or '=' bare (a
    // '+' reads as a blank): every value goes out fully percent-encoded.
    for (auto it = p->begin(); it != p->end(); ++it)
        it.value() = QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString()));
}

// ---- refresh --------------------------------------------------------------------------

void GoogleAuth::RefreshAccess()
{
    if (m_stage == Stage::Refresh)
        return; // its outcome will be signalled
    if (signingIn()) {
        emit refreshFailed(QStringLiteral("A %1 sign-in is under way.").arg(serviceName(m_service)));
        return;
    }
    const QString problems = m_settings.problems();
    if (!problems.isEmpty()) {
        emit refreshFailed(problems);
        return;
    }
    if (m_flow->refreshToken().isEmpty()) {
        emit refreshFailed(QStringLiteral("There is no stored %1 sign-in to renew. Please sign in again.")
                               .arg(serviceName(m_service)));
        return;
    }
    m_flow->setReplyHandler(m_plainHandler);
    m_flow->setStatus(QAbstractOAuth::Status::Granted);
    m_stage = Stage::Refresh;
    m_expiresIn = -1;
    startTimer();
    m_flow->refreshAccessToken();
    if (m_flow->status() != QAbstractOAuth::Status::RefreshingToken)
        fail(QStringLiteral("The %1 sign-in could not be renewed.").arg(serviceName(m_service)));
}

// ---- token answers --------------------------------------------------------------------

void GoogleAuth::onTokens(const QVariantMap &values)
{
    if (m_stage != Stage::Exchange && m_stage != Stage::Refresh)
        return;
    if (values.value(QStringLiteral("access_token")).toString().isEmpty()) {
        const QString error = values.value(QStringLiteral("error")).toString();
        fail(QStringLiteral("%1 gave no access token%2.")
                 .arg(serviceName(m_service), error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        return;
    }
    bool ok = false;
    const int seconds = values.value(QStringLiteral("expires_in")).toInt(&ok);
    m_expiresIn = ok ? seconds : -1;
}

void GoogleAuth::onTokenReplyFinished(QNetworkReply *reply)
{
    if (m_stage != Stage::Exchange && m_stage != Stage::Refresh)
        return;
    if (reply->error() == QNetworkReply::NoError || reply->error() == QNetworkReply::OperationCanceledError)
        return;
    fail(QStringLiteral("%1 refused the token request: %2").arg(serviceName(m_service), reasonOf(reply)));
}

void GoogleAuth::onGranted()
{
    const Stage stage = m_stage;
    if (stage != Stage::Exchange && stage != Stage::Refresh)
        return;
    m_expires = m_expiresIn > 0 ? QDateTime::currentDateTimeUtc().addSecs(m_expiresIn) : QDateTime();
    m_stage = Stage::Idle;
    stop();
    SaveTokens();
    if (stage == Stage::Exchange)
        emit ReceivedAccessToken();
    else
        emit accessRefreshed();
}

// ---- endings --------------------------------------------------------------------------

void GoogleAuth::startTimer()
{
    m_timer.start(m_settings.tokenTimeoutMs);
}

// Ends what is under way: the time-out, token requests in flight, the callback server.
void GoogleAuth::stop()
{
    m_timer.stop();
    for (QNetworkReply *reply : m_tokenNam->findChildren<QNetworkReply *>())
        if (reply->isRunning())
            reply->abort();
    if (m_callback) {
        // The port is given up at once, but the server lives on for a moment: it is in
        // the middle of answering the browser, and a browser left without an answer
        // sends its request again, into whatever listens on the port next.
        QOAuthHttpServerReplyHandler *handler = m_callback;
        m_callback.clear();
        handler->close();
        disconnect(handler, nullptr, this, nullptr);
        disconnect(handler, nullptr, m_flow, nullptr);
        QTimer::singleShot(5000, handler, &QObject::deleteLater);
    }
    m_flow->setReplyHandler(m_plainHandler);
}

void GoogleAuth::cancel()
{
    if (m_stage == Stage::Idle)
        return;
    m_stage = Stage::Idle;
    stop();
    m_flow->setStatus(QAbstractOAuth::Status::NotAuthenticated);
}

void GoogleAuth::fail(const QString &message)
{
    const Stage stage = m_stage;
    if (stage == Stage::Idle)
        return;
    cancel();
    if (stage == Stage::Refresh)
        emit refreshFailed(message);
    else
        emit signInFailed(message);
}

} // namespace quillet::google
