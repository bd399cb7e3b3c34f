/*
 * Sends the HTTP requests of the Google clients. send packs a request into a shared Call and
 * defers perform to the event loop. perform fails it early when the settings have problems or
 * there are no tokens, and queues it in m_waitingForRenewal when the access token is missing or
 * expired. Otherwise transmit sends it. The queue is resent when GoogleAuth reports a new token,
 * or failed as a whole by dropWaiting. run, runPages and refuse wrap this in GoogleRequest
 * handles, which finish once and then delete themselves.
 */
#include "googleservice.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace quillet::google {

void GoogleRequest::finish(bool ok, const QString &error)
{
    // Only the first call records the result, emits finished and schedules deletion. Later calls
    // do nothing.
    if (m_finished)
        return;
    m_finished = true;
    m_ok = ok;
    m_error = error;
    emit finished(ok, error);
    deleteLater();
}

// Holds everything needed to send the same request again after a token renewal.
struct GoogleService::Call {
    QByteArray verb;
    QUrl url;
    QByteArray body;
    QString what;
    Success success;
    Failure failure;
    bool renewed = false; // the token was renewed for this call already
};

namespace {

// Google's reason for a failed request: {"error": {"code": 404, "message": "..."}}, or
// for the token endpoint {"error": "invalid_grant"}; else the network's own text.
QString reasonOf(QNetworkReply *reply, const QByteArray &body)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonValue error = QJsonDocument::fromJson(body).object().value(QLatin1String("error"));
    QString message = error.isObject() ? error.toObject().value(QLatin1String("message")).toString()
                                       : error.toString();
    // Example: status 404 with body {"error":{"message":"Not found"}} gives "404 Not found". With
    // no HTTP status the status is 0, so only the network's errorString is returned.
    if (message.isEmpty())
        message = status ? reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()
                         : reply->errorString();
    return status ? QStringLiteral("%1 %2").arg(status).arg(message) : message;
}

} // namespace

GoogleService::GoogleService(Service service, const GoogleSettings &settings, QObject *parent)
    : QObject(parent), m_auth(new GoogleAuth(service, settings, this)), m_nam(new QNetworkAccessManager(this))
{
    // Requests waiting for a token go on with a renewed one or a new sign-in.
    auto resume = [this] {
        // The queue is taken and emptied before resending. Calls that get queued again during the
        // loop then land in a fresh list instead of the one being walked.
        const auto waiting = std::exchange(m_waitingForRenewal, {});
        for (const auto &call : waiting)
            transmit(call);
    };
    connect(m_auth, &GoogleAuth::accessRefreshed, this, resume);
    connect(m_auth, &GoogleAuth::ReceivedAccessToken, this, resume);
    // A failed refresh fails every waiting call with the refresh's reason.
    connect(m_auth, &GoogleAuth::refreshFailed, this, &GoogleService::dropWaiting);
}

void GoogleService::dropWaiting(const QString &reason)
{
    const auto waiting = std::exchange(m_waitingForRenewal, {});
    for (const auto &call : waiting)
        call->failure(QStringLiteral("%1: %2 failed: %3").arg(serviceName(service()), call->what, reason));
}

void GoogleService::ClearTokens()
{
    m_auth->ClearTokens();
    // Calls waiting for a renewal can no longer get a token, so they fail with "signed out.".
    dropWaiting(QStringLiteral("signed out."));
}

GoogleService::~GoogleService() = default;

void GoogleService::setSettings(const GoogleSettings &settings)
{
    m_auth->setSettings(settings);
}

QUrl GoogleService::apiUrl(const QStringList &segments, const Query &query, const QString &custom) const
{
    QUrl url = m_auth->settings().apiBase(service());
    // The base path is kept in its encoded form so that appended, already encoded segments are not
    // decoded again. Example: base "/v1/", segments {"people","c1"} and custom ":deleteContact"
    // give "/v1/people/c1:deleteContact". A segment "a/b" becomes "a%2Fb".
    QString path = url.path(QUrl::FullyEncoded);
    for (int i = 0; i < segments.size(); ++i) {
        if (i)
            path += QLatin1Char('/');
        path += QString::fromLatin1(QUrl::toPercentEncoding(segments.at(i)));
    }
    path += custom;
    url.setPath(path, QUrl::StrictMode);
    QStringList items;
    for (const auto &[key, value] : query)
        items << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    if (!items.isEmpty())
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

void GoogleService::later(std::function<void()> f)
{
    // A zero-delay timer runs f from the event loop, so callbacks never run before the caller has
    // returned. With this as context, f is dropped if the service is destroyed first.
    QTimer::singleShot(0, this, std::move(f));
}

void GoogleService::send(const QByteArray &verb, const QUrl &url, const QJsonDocument &body, const QString &what,
                         Success success, Failure failure)
{
    auto call = std::make_shared<Call>();
    call->verb = verb;
    call->url = url;
    // A null document gives an empty payload, and transmit then sets no Content-Type.
    call->body = body.isNull() ? QByteArray() : body.toJson(QJsonDocument::Compact);
    call->what = what;
    call->success = std::move(success);
    call->failure = std::move(failure);
    later([this, call] { perform(call); });
}

void GoogleService::perform(const std::shared_ptr<Call> &call)
{
    // The settings are checked again when the call runs, because setSettings may have changed them
    // since send.
    const QString problems = m_auth->settings().problems();
    if (!problems.isEmpty()) {
        call->failure(problems);
        return;
    }
    if (m_auth->accessToken().isEmpty() && m_auth->refreshToken().isEmpty()) {
        call->failure(QStringLiteral("%1: %2 failed: not signed in.").arg(serviceName(service()), call->what));
        return;
    }
    // A missing or expired access token is renewed first only when a refresh token exists. An
    // expired token without a refresh token is still sent, and the server's answer then decides.
    if ((m_auth->accessToken().isEmpty() || m_auth->accessExpired()) && !m_auth->refreshToken().isEmpty()) {
        renewThen(call);
        return;
    }
    transmit(call);
}

void GoogleService::renewThen(const std::shared_ptr<Call> &call)
{
    // Marking the call before queueing means a 401 on the resent request fails instead of renewing
    // again.
    call->renewed = true;
    m_waitingForRenewal.append(call);
    m_auth->RefreshAccess(); // a renewal under way is joined
}

void GoogleService::transmit(const std::shared_ptr<Call> &call)
{
    QNetworkRequest request(call->url);
    request.setRawHeader("Authorization", "Bearer " + m_auth->accessToken().toUtf8());
    if (!call->body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    QNetworkReply *reply = m_nam->sendCustomRequest(request, call->verb, call->body);
    connect(reply, &QNetworkReply::finished, this, [this, call, reply] {
        // deleteLater keeps the reply alive for the rest of this slot, so readAll and attribute
        // still work.
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only the first 401 of a call with a refresh token renews and resends. A second 401 falls
        // through to the failure below.
        if (status == 401 && !call->renewed && !m_auth->refreshToken().isEmpty()) {
            renewThen(call);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            call->failure(QStringLiteral("%1: %2 failed: %3")
                              .arg(serviceName(service()), call->what, reasonOf(reply, body)));
            return;
        }
        // An empty body, as some answers have, gives a null document instead of a parse of
        // nothing.
        call->success(body.isEmpty() ? QJsonDocument() : QJsonDocument::fromJson(body));
    });
}

GoogleService::Failure GoogleService::failureOf(GoogleRequest *request)
{
    return [this, request](const QString &message) {
        emit requestFailed(message);
        request->finish(false, message);
    };
}

GoogleRequest *GoogleService::run(const QByteArray &verb, const QUrl &url, const QJsonDocument &body,
                                  const QString &what, Success done)
{
    GoogleRequest *request = newRequest();
    send(verb, url, body, what,
         [request, done](const QJsonDocument &reply) {
             done(reply);
             request->finish(true);
         },
         failureOf(request));
    return request;
}

struct GoogleService::Pages {
    GoogleRequest *request;
    QStringList segments;
    Query query;
    QString listKey;
    QString what;
    std::function<void(const QJsonArray &)> take;
    std::function<void()> done;
};

GoogleRequest *GoogleService::runPages(const QStringList &segments, const Query &query, const QString &listKey,
                                       const QString &what, std::function<void(const QJsonArray &)> take,
                                       std::function<void()> done)
{
    // The state is shared by every page's callback, and it lives as long as a page is still in
    // flight.
    auto pages = std::make_shared<Pages>(
        Pages{newRequest(), segments, query, listKey, what, std::move(take), std::move(done)});
    loadPage(pages, QString());
    return pages->request;
}

void GoogleService::loadPage(const std::shared_ptr<Pages> &pages, const QString &pageToken)
{
    Query query = pages->query;
    // The first page is asked for without a pageToken.
    if (!pageToken.isEmpty())
        query.append({QStringLiteral("pageToken"), pageToken});
    send("GET", apiUrl(pages->segments, query), {}, pages->what,
         [this, pages, pageToken](const QJsonDocument &reply) {
             const QJsonObject page = reply.object();
             pages->take(page.value(pages->listKey).toArray());
             const QString next = page.value(QLatin1String("nextPageToken")).toString();
             // A next token equal to the current one ends the loop, so an answer that repeats its
             // token cannot cause endless requests.
             if (!next.isEmpty() && next != pageToken) {
                 loadPage(pages, next);
                 return;
             }
             pages->done();
             pages->request->finish(true);
         },
         failureOf(pages->request));
}

GoogleRequest *GoogleService::refuse(const QString &message)
{
    GoogleRequest *request = newRequest();
    // The failure is deferred so the caller can connect to finished before it fires.
    later([failure = failureOf(request), message] { failure(message); });
    return request;
}

void GoogleService::TestTokens()
{
    // Without an access token the answer is false without any request, but it is still emitted
    // later, as with a real test.
    if (m_auth->accessToken().isEmpty()) {
        later([this] { emit tokensTested(false); });
        return;
    }
    // Each service is tested with a small read: the own name for Contacts, or one calendar entry
    // for Calendar.
    const QUrl url = service() == Service::Contacts
                         ? apiUrl({QStringLiteral("people"), QStringLiteral("me")},
                                  {{QStringLiteral("personFields"), QStringLiteral("names")}})
                         : apiUrl({QStringLiteral("users"), QStringLiteral("me"), QStringLiteral("calendarList")},
                                  {{QStringLiteral("maxResults"), QStringLiteral("1")}});
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + m_auth->accessToken().toUtf8());
    QNetworkReply *reply = m_nam->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // 401 and 403 mean the token is refused: the answer is false with no report. Other errors
        // are reported and also answer false.
        if (reply->error() != QNetworkReply::NoError && status != 401 && status != 403)
            emit requestFailed(QStringLiteral("%1: checking the sign-in failed: %2")
                                   .arg(serviceName(service()), reasonOf(reply, reply->readAll())));
        emit tokensTested(reply->error() == QNetworkReply::NoError);
    });
}

} // namespace quillet::google
