#pragma once
// The Google sign-in of one service: OAuth 2.0 authorization code with PKCE (S256) through
// the system browser, the answer caught on the loopback address (127.0.0.1, the service's
// callback port), the code exchanged for tokens, and the refresh of the access token.
//
// Built on QOAuth2AuthorizationCodeFlow of Qt 6.4, with these of its faults taken care of:
// - the authorization code reaches the token request percent-encoded twice: it is
//   decoded once more before the request is sent;
// - a token request (exchange or refresh) that fails raises nothing: the reply is
//   watched here, a time-out covers a service that never answers, and the failure is
//   signalled with its reason; the flow is set back so that the next attempt can run;
// - an answer whose state does not match is dropped by the flow: it is passed over here
//   too, before anything else of it is read (any program can call the loopback address);
// - a second sign-in after a completed one is ignored by the flow: each sign-in starts
//   the flow afresh with a new state and a new PKCE verifier;
// - a callback server whose port is taken silently does not listen (checked, and said),
//   and one made with port 0 reports a wrong port (port 0 is refused).
//
// Tokens are never logged. With a TokenStore they are stored whenever new ones arrive.

#include "googlesettings.h"
#include "tokenstore.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QAbstractOAuthReplyHandler;
class QNetworkAccessManager;
class QNetworkReply;
class QOAuthHttpServerReplyHandler;
class QOAuthOobReplyHandler;

namespace quillet::google {

class AuthFlow;

class GoogleAuth : public QObject {
    Q_OBJECT
public:
    // Opens an address in a web browser; false when it could not.
    using Browser = std::function<bool(const QUrl &)>;

    GoogleAuth(Service service, const GoogleSettings &settings, QObject *parent = nullptr);
    ~GoogleAuth() override;

    Service service() const { return m_service; }
    const GoogleSettings &settings() const { return m_settings; }
    void setSettings(const GoogleSettings &settings);
    void setBrowser(Browser browser) { m_browser = std::move(browser); }
    // Where tokens are kept (not owned); without one they live in memory only.
    void setTokenStore(TokenStore *store) { m_store = store; }
    TokenStore *tokenStore() const { return m_store; }

    // ---- the operations -------------------------------------------------------------
    void LoadTokens();  // from the token store (nothing without one)
    void SaveTokens();  // into the token store (nothing without one)
    void ClearTokens(); // forgets the tokens and empties the token store
    // Starts a sign-in: opens the browser and returns. Ends in ReceivedAccessToken or
    // signInFailed. A sign-in or refresh under way is dropped first.
    void DoAuth();
    // Asks for a new access token with the refresh token. Ends in accessRefreshed or
    // refreshFailed.
    void RefreshAccess();
    // Drops a sign-in or refresh under way (no signal).
    void cancel();

    // ---- state -----------------------------------------------------------------------
    QString accessToken() const;
    QString refreshToken() const;
    QDateTime expiration() const { return m_expires; } // UTC; invalid when unknown
    // True when the access token is known to expire within the next minute.
    bool accessExpired() const;
    bool signingIn() const { return m_stage == Stage::Browser || m_stage == Stage::Exchange; }
    bool refreshing() const { return m_stage == Stage::Refresh; }
    // The address the browser is sent to in the sign-in under way (tests, diagnostics).
    QUrl lastAuthorizationUrl() const { return m_authUrl; }

signals:
    void ReceivedAccessToken();
    void accessRefreshed();
    void signInFailed(const QString &message);
    void refreshFailed(const QString &message);

private:
    enum class Stage { Idle, Browser, Exchange, Refresh };

    void onAuthorizeUrl(const QUrl &url);
    void onCallback(const QVariantMap &values);
    void onTokens(const QVariantMap &values);
    void onTokenReplyFinished(QNetworkReply *reply);
    void onGranted();
    void fail(const QString &message);
    void startTimer();
    void stop();
    void watch(QAbstractOAuthReplyHandler *handler);
    void modifyParameters(int stage, QMultiMap<QString, QVariant> *parameters);
    Tokens tokens() const;

    Service m_service;
    GoogleSettings m_settings;
    Browser m_browser;
    TokenStore *m_store = nullptr;
    QNetworkAccessManager *m_tokenNam;
    AuthFlow *m_flow;
    QOAuthOobReplyHandler *m_plainHandler;
    QPointer<QOAuthHttpServerReplyHandler> m_callback;
    QTimer m_timer;
    Stage m_stage = Stage::Idle;
    QString m_verifier;
    QUrl m_authUrl;
    QDateTime m_expires;
    int m_expiresIn = -1; // from the last token answer
};

} // namespace quillet::google
