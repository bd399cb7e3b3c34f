#pragma once
// What the Google Contacts and Google Calendar clients share: their sign-in (GoogleAuth)
// and the way they send a request. A request carries the access token; a token known to
// have expired is renewed first; an answer 401 renews the token once and sends the
// request again. Every request that fails is reported through requestFailed with the
// service's own reason, and through the GoogleRequest handle of the operation.

#include "googleauth.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace quillet::google {

// One operation of a client (it may take several HTTP requests, such as the pages of a
// list). Deletes itself after `finished`, which always comes later than the call that
// made it.
class GoogleRequest : public QObject {
    Q_OBJECT
public:
    explicit GoogleRequest(QObject *parent) : QObject(parent) {}
    bool isFinished() const { return m_finished; }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    void finish(bool ok, const QString &error = {});

signals:
    void finished(bool ok, const QString &error);

private:
    bool m_finished = false;
    bool m_ok = false;
    QString m_error;
};

class GoogleService : public QObject {
    Q_OBJECT
public:
    GoogleService(Service service, const GoogleSettings &settings, QObject *parent = nullptr);
    ~GoogleService() override;

    Service service() const { return m_auth->service(); }
    GoogleAuth &auth() { return *m_auth; }
    void setSettings(const GoogleSettings &settings);

    // The sign-in operations (see GoogleAuth).
    void LoadTokens() { m_auth->LoadTokens(); }
    void SaveTokens() { m_auth->SaveTokens(); }
    // Forgets the tokens and empties the token store; requests waiting for a renewal fail.
    void ClearTokens();
    void DoAuth() { m_auth->DoAuth(); }
    void RefreshAccess() { m_auth->RefreshAccess(); }
    // Signs out: the tokens are forgotten (and the token store emptied).
    void Logout() { ClearTokens(); }
    // Asks the service whether it accepts the current access token (no renewal, no
    // retry): tokensTested(true) when it does. A network failure also says false and is
    // reported through requestFailed.
    void TestTokens();

signals:
    void tokensTested(bool valid);
    void requestFailed(const QString &message);

protected:
    // Query items, each value percent-encoded as a whole ('+' and '&' included).
    using Query = QList<std::pair<QString, QString>>;

    using Success = std::function<void(const QJsonDocument &)>;
    using Failure = std::function<void(const QString &)>;

    // The address of a method of the service: its base and the given path segments, each
    // percent-encoded as one segment ('/', '#', '?', ':' included), then `custom` as it is
    // (a custom method such as ":deleteContact"), and the query.
    QUrl apiUrl(const QStringList &segments, const Query &query = {}, const QString &custom = {}) const;
    // Sends one request (verb "GET", "POST", "PATCH", "DELETE"; a JSON body when not
    // empty); `what` names it in a failure ("loading the contacts"). Exactly one of the
    // two functions runs, always after send() has returned.
    void send(const QByteArray &verb, const QUrl &url, const QJsonDocument &body, const QString &what,
              Success success, Failure failure);
    // An operation of one request: `done` takes the answer, then the operation finishes
    // well; a failure is reported and finishes it.
    GoogleRequest *run(const QByteArray &verb, const QUrl &url, const QJsonDocument &body, const QString &what,
                       Success done);
    // An operation that loads a list of every page (GET segments?query&pageToken=...):
    // `take` gets each page's array `listKey`, `done` runs after the last page.
    GoogleRequest *runPages(const QStringList &segments, const Query &query, const QString &listKey,
                            const QString &what, std::function<void(const QJsonArray &)> take,
                            std::function<void()> done);
    // An operation refused before any request: it fails with the message.
    GoogleRequest *refuse(const QString &message);
    // A new operation handle, and the failure that reports through requestFailed and
    // finishes it (for operations of several requests).
    GoogleRequest *newRequest() { return new GoogleRequest(this); }
    Failure failureOf(GoogleRequest *request);

private:
    struct Call;
    struct Pages;
    void loadPage(const std::shared_ptr<Pages> &pages, const QString &pageToken);
    void perform(const std::shared_ptr<Call> &call);
    void transmit(const std::shared_ptr<Call> &call);
    void renewThen(const std::shared_ptr<Call> &call);
    void later(std::function<void()> f);
    void dropWaiting(const QString &reason);

    GoogleAuth *m_auth;
    QNetworkAccessManager *m_nam;
    QList<std::shared_ptr<Call>> m_waitingForRenewal;
};

} // namespace quillet::google
