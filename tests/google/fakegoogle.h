#pragma once
// A loopback stand-in for Google's sign-in, token endpoint, People API and Calendar API,
// answering like the real services for what the program asks. It checks what Google
// checks (client, redirect address, PKCE S256, authorization code, refresh token, bearer
// token) and keeps every request it received for the tests to look at.

#include "appsettings.h"
#include "googlesettings.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <memory>

namespace fakegoogle {

// x-www-form-urlencoded text as pairs ('+' is a blank).
inline QMap<QString, QString> formDecode(const QByteArray &text)
{
    QMap<QString, QString> out;
    for (const QByteArray &pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        // Each pair splits at its first '='. A pair with no '=' maps its name to a null QString,
        // and a repeated name keeps its last value because QMap::insert replaces.
        const int eq = pair.indexOf('=');
        // The '+' becomes a blank before percent-decoding, so an encoded "%2B" still comes out as
        // a literal '+'.
        auto decode = [](QByteArray s) { return QUrl::fromPercentEncoding(s.replace('+', ' ')); };
        out.insert(decode(pair.left(eq < 0 ? pair.size() : eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1)));
    }
    return out;
}

struct Request {
    QByteArray method;
    QByteArray path; // as sent, still percent-encoded
    QByteArray rawQuery;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QMap<QString, QString> query() const { return formDecode(rawQuery); }
    QMap<QString, QString> form() const { return formDecode(body); }
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QString bearer() const
    {
        // Only a header starting exactly with "Bearer " counts, and 7 is that prefix's length. A
        // missing or different header gives an empty string, which answer() rejects.
        const QByteArray a = headers.value("authorization");
        return a.startsWith("Bearer ") ? QString::fromUtf8(a.mid(7)) : QString();
    }
    // The path's segments after `prefix`, decoded.
    QStringList segments(const QByteArray &prefix) const
    {
        // The prefix is cut off by its length without checking that it is there. Empty segments
        // are kept, so a path ending in '/' yields a last empty entry, and a missing index reads
        // as empty through value().
        QStringList out;
        for (const QByteArray &s : path.mid(prefix.size()).split('/'))
            out << QUrl::fromPercentEncoding(s);
        return out;
    }
};

// A hang response is recorded but never written, so it stays counted in inFlight. A delayed one is
// written later by a timer.
struct Response {
    int status;
    QByteArray body;
    QByteArray contentType;
    QByteArray location;
    bool hang = false; // never answer
    int delayMs = 0;   // answer after this long
    Response(int status = 200, const QByteArray &body = {},
             const QByteArray &contentType = "application/json; charset=utf-8")
        : status(status), body(body), contentType(contentType)
    {
    }
    static Response never()
    {
        Response r;
        r.hang = true;
        return r;
    }
};

inline Response json(const QJsonObject &o, int status = 200)
{
    // Compact JSON with the default JSON content type.
    return {status, QJsonDocument(o).toJson(QJsonDocument::Compact)};
}

inline Response apiError(int status, const QString &message)
{
    // The body has the shape {"error":{"code":N,"message":...}}, with the same N as the HTTP
    // status.
    return json({{"error", QJsonObject{{"code", status}, {"message", message}}}}, status);
}

// HTTP/1.1 on 127.0.0.1, one handler for every request.
class HttpServer {
public:
    // If no handler is set, every request gets a bare 404.
    std::function<Response(const Request &)> handler;
    // Every parsed request is kept in arrival order, including the ones that hang or are delayed.
    QList<Request> requests;
    // Requests received and not answered yet, and the most there ever were at once.
    int inFlight = 0;
    int mostInFlight = 0;

    HttpServer()
    {
        // Port 0 lets the system choose a free port, which port() and base() report. Each
        // connection gets its own buffer, held in a shared_ptr so the copied lambda keeps it
        // alive. Bytes from several reads pile up there until a whole request has arrived.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    serve(s, *buffer);
                });
                // The socket is the context of its own connections and timers, so deleting it on
                // disconnect also drops any reply that has not been sent yet.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    // The requests to paths starting with prefix.
    QList<Request> to(const QByteArray &prefix) const
    {
        // This matches on the raw, still percent-encoded path.
        QList<Request> out;
        for (const Request &r : requests)
            if (r.path.startsWith(prefix))
                out << r;
        return out;
    }

private:
    void serve(QTcpSocket *s, QByteArray &buffer)
    {
        // The loop answers every complete request already in the buffer, one after another. It
        // returns as soon as the headers or the body are incomplete and leaves those bytes for the
        // next readyRead.
        for (;;) {
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Lines are split on '\n' only, and trimming removes the trailing '\r' from each line.
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            Request r;
            // A request line such as "GET /path?x=1 HTTP/1.1" gives the method as its first word
            // and the target as its second.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            const QByteArray target = first.value(1);
            const int q = target.indexOf('?');
            r.path = q < 0 ? target : target.left(q);
            r.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    r.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
            }
            // A missing or non-numeric Content-Length counts as 0, so no body is read.
            const int length = r.headers.value("content-length").toInt();
            // For example, if the headers end at offset 100 and Content-Length is 20, the request
            // is complete only once 100 + 4 + 20 = 124 bytes are buffered.
            if (buffer.size() < end + 4 + length)
                return;
            r.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            requests.append(r);
            // inFlight rises when a request is parsed and falls when its answer is written.
            // mostInFlight keeps the highest value it reached, so a test can see how many requests
            // the client had outstanding at once.
            mostInFlight = qMax(mostInFlight, ++inFlight);
            const Response a = handler ? handler(r) : Response(404);
            // A hung request is never decremented from inFlight. Later requests on the same socket
            // are still parsed.
            if (a.hang)
                continue;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
            out += "Content-Type: " + a.contentType + "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\n";
            if (!a.location.isEmpty())
                out += "Location: " + a.location + "\r\n";
            out += "\r\n" + a.body;
            // A delayed answer is written by a single-shot timer tied to the socket. If the socket
            // goes away first, the timer never fires and inFlight stays raised.
            if (a.delayMs <= 0) {
                --inFlight;
                s->write(out);
                continue;
            }
            QTimer::singleShot(a.delayMs, s, [this, s, out] {
                --inFlight;
                s->write(out);
            });
        }
    }
    static QByteArray reason(int status)
    {
        // Codes not listed here get the generic phrase "Status".
        switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        default: return "Status";
        }
    }

    QTcpServer m_server;
};

// A port on 127.0.0.1 that nothing listens on right now.
inline quint16 freePort()
{
    // The temporary server closes when it goes out of scope, so the port is unused on return, but
    // nothing holds it for the caller.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

class FakeGoogle {
public:
    // ---- the OAuth client and the sign-in ------------------------------------------
    QString clientId = QStringLiteral("1234-test.apps.googleusercontent.com");
    QString clientSecret = QStringLiteral("test-secret");
    QString code = QStringLiteral("4/0Ab-c_d~e.f+g"); // like Google's, with a + besides
    // Answer checks the request and issues tokens, and Refuse always gives invalid_grant. Hang
    // never replies, and NoToken replies 200 with no access_token.
    enum class Tokens { Answer, Refuse, Hang, NoToken };
    Tokens tokenMode = Tokens::Answer;
    // Grant sends back the code, and Deny sends access_denied. Error sends invalid_scope with a
    // description, and ForgedState sends the code with a state of "forged".
    enum class Consent { Grant, Deny, Error, ForgedState };
    Consent consent = Consent::Grant;
    // This is only reported in each token answer. No token expires by time here; only
    // expireAccess() or a newer token ends the current one.
    int expiresIn = 3600;
    QString refreshToken = QStringLiteral("refresh/one+1");
    // Only this value passes the bearer check in answer(). expireAccess() clears it, so every API
    // call gets 401 until the token endpoint issues a new one.
    QString accessToken; // the one that is valid now
    // This counts the tokens handed out and numbers them, as access-1, access-2 and so on.
    int issued = 0;
    // This is the scope from the latest sign-in, echoed back in the redirect and in every token
    // answer.
    QString lastScope;

    // ---- the user's data ---------------------------------------------------------------
    QList<QJsonObject> people;
    // This is how many connections one People page holds.
    int peoplePage = 2;
    int peopleChangeDelayMs = 0;     // a contact's creation or deletion is answered this late
    QStringList refusedFamilyNames;  // contacts with these family names are refused
    QList<QJsonObject> calendars;
    // Only calendar IDs that are keys here have events routes. Any other ID gets 404, even if it
    // appears in calendars.
    QMap<QString, QList<QJsonObject>> events; // by calendar ID
    int insertDelayMs = 0; // an event insert is answered this late
    int eventsPageCap = 2500; // the most events in one page, whatever maxResults asks

    HttpServer server;

    FakeGoogle()
    {
        // Every request the server parses is routed through answer().
        server.handler = [this](const Request &r) { return answer(r); };
    }

    // Settings that send everything here, with the given callback ports.
    quillet::google::GoogleSettings settings(quint16 contactsPort = freePort(), quint16 calendarPort = freePort()) const
    {
        // The default ports are evaluated at each call, so two calls without arguments give
        // different callback ports. The paths here are the ones answer() routes on.
        quillet::google::GoogleSettings s;
        s.clientId = clientId;
        s.clientSecret = clientSecret;
        s.authorizationUrl = QUrl(server.base() + "/o/oauth2/v2/auth");
        s.tokenUrl = QUrl(server.base() + "/token");
        s.peopleUrl = QUrl(server.base() + "/v1/");
        s.calendarUrl = QUrl(server.base() + "/calendar/v3/");
        s.contactsPort = contactsPort;
        s.calendarPort = calendarPort;
        s.tokenTimeoutMs = 5000;
        return s;
    }

    // Writes settings that send everything here into the program's Quillet.ini, where it
    // reads them at each connect.
    void writeAppSettings(const quillet::AppSettings &app) const
    {
        // This calls settings() with fresh free ports. The timeout is written in seconds, 5, which
        // matches the 5000 ms of tokenTimeoutMs.
        const auto s = settings();
        app.setValue("Google/ClientId", s.clientId);
        app.setValue("Google/ClientSecret", s.clientSecret);
        app.setValue("Google/AuthorizationUrl", s.authorizationUrl.toString());
        app.setValue("Google/TokenUrl", s.tokenUrl.toString());
        app.setValue("Google/PeopleUrl", s.peopleUrl.toString());
        app.setValue("Google/CalendarUrl", s.calendarUrl.toString());
        app.setValue("Google/ContactsCallbackPort", s.contactsPort);
        app.setValue("Google/CalendarCallbackPort", s.calendarPort);
        app.setValue("Google/TokenTimeoutSeconds", 5);
    }

    // The access token stops being accepted (as when it expires at Google).
    void expireAccess() { accessToken.clear(); }

    // A browser for the sign-in: asks for the sign-in page here and follows its
    // redirect to the program's callback address, as a browser would.
    std::function<bool(const QUrl &)> browser()
    {
        // Each URL is recorded in opened before it is fetched. The fetch runs asynchronously while
        // true is returned at once, and the reply deletes itself when it finishes.
        return [this](const QUrl &url) {
            opened << url;
            QNetworkReply *reply = m_browser.get(QNetworkRequest(url));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return true;
        };
    }
    QList<QUrl> opened;

private:
    QNetworkAccessManager m_browser;
    // what the sign-in page was given, for the token request to match
    QString m_challenge, m_redirect;
    // Inserted events are numbered from this counter plus 500, so the first is ev501.
    int m_created = 0; // events inserted

    QString newAccess()
    {
        // Issuing a new token replaces the old one, so the previous token is rejected from then
        // on.
        accessToken = QStringLiteral("access-%1").arg(++issued);
        return accessToken;
    }

    // The sign-in and token paths need no bearer token. Every other path must first match the
    // current token, so an unknown path with a bad token gets 401 rather than 404.
    Response answer(const Request &r)
    {
        if (r.path == "/o/oauth2/v2/auth")
            return signInPage(r);
        if (r.path == "/token")
            return token(r);
        if (r.bearer().isEmpty() || r.bearer() != accessToken)
            return apiError(401, QStringLiteral("Request had invalid authentication credentials."));
        if (r.path.startsWith("/v1/"))
            return peopleApi(r);
        if (r.path.startsWith("/calendar/v3/"))
            return calendarApi(r);
        return apiError(404, QStringLiteral("Not Found"));
    }

    Response signInPage(const Request &r)
    {
        // Without the right client_id, response_type=code, S256 and a non-empty challenge, the
        // answer is a 400 with no redirect. The redirect_uri is stored unchecked, and token()
        // later compares against it.
        const auto q = r.query();
        if (q.value("client_id") != clientId || q.value("response_type") != "code"
            || q.value("code_challenge_method") != "S256" || q.value("code_challenge").isEmpty())
            return json({{"error", "invalid_request"}}, 400);
        m_challenge = q.value("code_challenge");
        m_redirect = q.value("redirect_uri");
        lastScope = q.value("scope");
        QUrl back(m_redirect);
        QUrlQuery answer;
        if (consent == Consent::Deny) {
            answer.addQueryItem("error", "access_denied");
        } else if (consent == Consent::Error) {
            answer.addQueryItem("error", "invalid_scope");
            answer.addQueryItem("error_description",
                                QString::fromLatin1(QUrl::toPercentEncoding("<b>Some requested scopes were invalid.</b>")));
        }
        // Deny and Error carry no code. The state is echoed unchanged except with ForgedState.
        if (consent == Consent::Grant || consent == Consent::ForgedState)
            answer.addQueryItem("code", QString::fromLatin1(QUrl::toPercentEncoding(code)));
        answer.addQueryItem("state", consent == Consent::ForgedState ? QStringLiteral("forged") : q.value("state"));
        // The code and the scope are percent-encoded before being added, so characters such as '+'
        // and '/' reach the callback escaped.
        answer.addQueryItem("scope", QString::fromLatin1(QUrl::toPercentEncoding(lastScope)));
        back.setQuery(answer);
        // The 302 points the browser at the program's own redirect address.
        Response a(302, {}, "text/html");
        a.location = back.toEncoded();
        return a;
    }

    Response token(const Request &r)
    {
        // The mode checks come before any validation, so Hang, Refuse and NoToken apply to both
        // grant types.
        if (tokenMode == Tokens::Hang)
            return Response::never();
        if (tokenMode == Tokens::Refuse)
            return json({{"error", "invalid_grant"}, {"error_description", "Bad Request"}}, 400);
        if (tokenMode == Tokens::NoToken)
            return json({{"token_type", "Bearer"}});
        const auto f = r.form();
        if (f.value("client_id") != clientId || f.value("client_secret") != clientSecret)
            return json({{"error", "invalid_client"}}, 401);
        QJsonObject tokens{{"expires_in", expiresIn}, {"token_type", "Bearer"}, {"scope", lastScope}};
        if (f.value("grant_type") == "authorization_code") {
            // PKCE S256 means the SHA-256 of code_verifier, in unpadded base64url, must equal the
            // challenge the sign-in page stored.
            const QString challenge = QString::fromLatin1(
                QCryptographicHash::hash(f.value("code_verifier").toLatin1(), QCryptographicHash::Sha256)
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            if (f.value("code") != code || f.value("redirect_uri") != m_redirect || challenge != m_challenge)
                return json({{"error", "invalid_grant"}}, 400);
            // After this, any later exchange fails until a new sign-in, because a computed
            // challenge is never empty.
            m_challenge.clear(); // a code is good once
            tokens.insert("refresh_token", refreshToken);
        } else if (f.value("grant_type") == "refresh_token") {
            // A refresh gets no new refresh_token, and it is refused if it carries a redirect_uri.
            if (f.value("refresh_token") != refreshToken || f.contains("redirect_uri"))
                return json({{"error", "invalid_grant"}}, 400);
        } else {
            return json({{"error", "unsupported_grant_type"}}, 400);
        }
        tokens.insert("access_token", newAccess());
        return json(tokens);
    }

    Response peopleApi(const Request &r)
    {
        const auto q = r.query();
        if (r.method == "GET" && r.path == "/v1/people/me/connections") {
            // Page tokens take the form "page+/N", where N is the index to start from. For
            // example, with 5 people and peoplePage 2, the pages start at 0, page+/2 and page+/4,
            // and the last page has no nextPageToken.
            const int from = q.value("pageToken").isEmpty() ? 0 : q.value("pageToken").section('/', 1).toInt();
            if (!q.value("pageToken").isEmpty() && !q.value("pageToken").startsWith("page+/"))
                return apiError(400, QStringLiteral("Bad page token"));
            QJsonArray page;
            for (int i = from; i < qMin(int(people.size()), from + peoplePage); ++i)
                page.append(people.at(i));
            QJsonObject o{{"connections", page}, {"totalPeople", int(people.size())}};
            if (from + peoplePage < people.size())
                o.insert("nextPageToken", QStringLiteral("page+/%1").arg(from + peoplePage));
            return json(o);
        }
        if (r.method == "GET" && r.path == "/v1/people/me")
            return json({{"resourceName", "people/me"}});
        // Only contact creation and deletion are delayed by peopleChangeDelayMs.
        const auto later = [this](Response a) {
            a.delayMs = peopleChangeDelayMs;
            return a;
        };
        if (r.method == "POST" && r.path == "/v1/people:createContact") {
            QJsonObject person = r.json();
            // The family name is read from the first names entry. A missing one reads as an empty
            // string.
            if (refusedFamilyNames.contains(person["names"][0]["familyName"].toString()))
                return later(apiError(400, QStringLiteral("Invalid person.")));
            // The name is "people/c" followed by the current count plus 100, so the first contact
            // added to an empty list is people/c100. Every created contact gets the same etag.
            person.insert("resourceName", QStringLiteral("people/c%1").arg(people.size() + 100));
            person.insert("etag", "%EgUBAi43PRoEAQIFByIMTm9ZbUZ");
            people.append(person);
            return later(json(person));
        }
        if (r.method == "DELETE" && r.path.endsWith(":deleteContact")) {
            // For a path such as /v1/people/c100:deleteContact, the part before ':' gives
            // people/c100. Only the first match is removed.
            const QString name = QStringLiteral("people/") + r.segments("/v1/people/").value(0).section(':', 0, 0);
            for (int i = 0; i < people.size(); ++i)
                if (people.at(i).value("resourceName").toString() == name) {
                    people.removeAt(i);
                    return later(json({}));
                }
            return later(apiError(404, QStringLiteral("Requested entity was not found.")));
        }
        return apiError(404, QStringLiteral("Not Found"));
    }

    // One end of an event: {"dateTime": ...} or {"date": ...} (midnight UTC here).
    static QDateTime momentOf(const QJsonValue &end)
    {
        // An object with neither key gives an invalid QDateTime.
        const QJsonObject o = end.toObject();
        if (o.contains("date"))
            return QDateTime(QDate::fromString(o.value("date").toString(), Qt::ISODate), QTime(0, 0), Qt::UTC);
        return QDateTime::fromString(o.value("dateTime").toString(), Qt::ISODate);
    }

    // Google's checks of an event's times.
    static QString timeRangeProblem(const QJsonObject &e)
    {
        // An empty result means the times are acceptable. An all-day event needs its end strictly
        // after its start, while a timed event may have zero length.
        const QJsonObject start = e.value("start").toObject(), end = e.value("end").toObject();
        if (start.isEmpty() || end.isEmpty())
            return QStringLiteral("Missing end time.");
        if (start.contains("date") != end.contains("date"))
            return QStringLiteral("Start and end times must either both be date or both be dateTime.");
        const QDateTime from = momentOf(start), to = momentOf(end);
        if (!from.isValid() || !to.isValid())
            return QStringLiteral("Invalid start time.");
        if (to < from || (start.contains("date") && to <= from))
            return QStringLiteral("The specified time range is empty.");
        return {};
    }

    // The events list as the Calendar API gives it: the events that overlap timeMin ..
    // timeMax, recurring events (a daily "RRULE:FREQ=DAILY" only) expanded into their
    // instances with singleEvents=true, ordered by start, in pages of maxResults (250
    // unless given, 2500 at most).
    Response eventList(const QList<QJsonObject> &list, const QMap<QString, QString> &q)
    {
        const bool single = q.value("singleEvents") == "true";
        // Ordering by startTime is refused unless singleEvents is true.
        if (q.value("orderBy") == "startTime" && !single)
            return apiError(400, QStringLiteral("The requested ordering is not available for the particular query."));
        // Missing bounds default to the start of year 1 and of year 9999.
        const QDateTime from = q.contains("timeMin") ? QDateTime::fromString(q.value("timeMin"), Qt::ISODate)
                                                     : QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime to = q.contains("timeMax") ? QDateTime::fromString(q.value("timeMax"), Qt::ISODate)
                                                   : QDateTime(QDate(9999, 1, 1), QTime(0, 0), Qt::UTC);
        if (!from.isValid() || !to.isValid())
            return apiError(400, QStringLiteral("Bad Request"));
        if (to <= from)
            return apiError(400, QStringLiteral("The specified time range is empty."));
        QList<QJsonObject> found;
        auto take = [&](const QJsonObject &e) {
            // The overlap test is strict at both ends, so an event ending exactly at timeMin or
            // starting exactly at timeMax is left out.
            if (momentOf(e.value("end")) > from && momentOf(e.value("start")) < to)
                found.append(e);
        };
        for (const QJsonObject &e : list) {
            // Only the exact string "RRULE:FREQ=DAILY" is expanded. Any other event, and every
            // event when singleEvents is off, is filtered once by its own times.
            const bool daily = e.value("recurrence").toArray().contains(QStringLiteral("RRULE:FREQ=DAILY"));
            if (!daily || !single) {
                take(e);
                continue;
            }
            const QJsonObject start = e.value("start").toObject(), end = e.value("end").toObject();
            const QString key = start.contains("date") ? "date" : "dateTime";
            const QDateTime first = momentOf(start), firstEnd = momentOf(end);
            // Expansion stops at the first instance starting at or after timeMax. Instances that
            // end by timeMin are skipped before they are built.
            for (int day = 0; first.addDays(day) < to; ++day) {
                auto shifted = [&](const QDateTime &m) {
                    const QDateTime d = m.addDays(day);
                    // Each instance keeps its master's kind of time, with date-only values for
                    // all-day events and ISO date-times otherwise.
                    return QJsonObject{{key, key == "date" ? d.date().toString(Qt::ISODate) : d.toString(Qt::ISODate)}};
                };
                if (firstEnd.addDays(day) <= from)
                    continue;
                QJsonObject instance = e;
                instance.remove("recurrence");
                // The instance ID is the master ID, '_' and the start date as yyyyMMdd, for
                // example ev501_20240502. recurringEventId points back to the master.
                instance.insert("id", e.value("id").toString() + "_" + first.addDays(day).toString("yyyyMMdd"));
                instance.insert("recurringEventId", e.value("id"));
                instance.insert("start", shifted(first));
                instance.insert("end", shifted(firstEnd));
                take(instance);
            }
        }
        if (q.value("orderBy") == "startTime")
            std::stable_sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
                return momentOf(a.value("start")) < momentOf(b.value("start"));
            });
        // maxResults is clamped to 1..eventsPageCap. For example, 0 or a non-numeric value gives
        // 1, and 5000 gives 2500 at the default cap.
        const int size = qBound(1, q.contains("maxResults") ? q.value("maxResults").toInt() : 250, eventsPageCap);
        const QString token = q.value("pageToken");
        if (!token.isEmpty() && !token.startsWith("evpage+/"))
            return apiError(400, QStringLiteral("Invalid page token."));
        // Tokens take the form "evpage+/N", where N is the offset. For example, with 5 events and
        // a page size of 2, the pages start at 0, 2 and 4.
        const int offset = token.isEmpty() ? 0 : token.section('/', 1).toInt();
        QJsonArray items;
        for (int i = offset; i < qMin(int(found.size()), offset + size); ++i)
            items.append(found.at(i));
        QJsonObject page{{"kind", "calendar#events"}, {"items", items}};
        if (offset + size < found.size())
            page.insert("nextPageToken", QStringLiteral("evpage+/%1").arg(offset + size));
        return json(page);
    }

    Response calendarApi(const Request &r)
    {
        // The whole calendar list comes back in one page with no nextPageToken.
        if (r.method == "GET" && r.path == "/calendar/v3/users/me/calendarList") {
            QJsonArray items;
            for (const QJsonObject &c : calendars)
                items.append(c);
            return json({{"kind", "calendar#calendarList"}, {"items", items}});
        }
        const QStringList s = r.segments("/calendar/v3/");
        // Paths have the form calendars/{id}/events[/{eventId}], with segments percent-decoded, so
        // an escaped calendar ID still matches its key.
        if (s.value(0) != "calendars" || s.value(2) != "events" || !events.contains(s.value(1)))
            return apiError(404, QStringLiteral("Not Found"));
        // This is a reference, so insert, patch and delete change the stored events.
        QList<QJsonObject> &list = events[s.value(1)];
        const QString id = s.value(3);
        if (r.method == "GET" && id.isEmpty())
            return eventList(list, r.query());
        if (r.method == "POST" && id.isEmpty()) {
            QJsonObject e = r.json();
            if (const QString wrong = timeRangeProblem(e); !wrong.isEmpty())
                return apiError(400, wrong);
            // Inserted events get IDs ev501, ev502 and so on, and all share one fixed updated
            // timestamp.
            e.insert("id", QStringLiteral("ev%1").arg(++m_created + 500));
            e.insert("updated", "2024-05-01T10:00:00.000Z");
            list.append(e);
            Response a = json(e);
            a.delayMs = insertDelayMs;
            return a;
        }
        // Only PATCH and DELETE act on a single event. Any other method on an event path, or an ID
        // that is not found, ends in 404.
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).value("id").toString() != id)
                continue;
            if (r.method == "PATCH") {
                QJsonObject e = list.at(i);
                const QJsonObject change = r.json();
                // The merge replaces top-level keys whole, so patching "start" replaces the entire
                // start object. A patch that fails the time check leaves the stored event
                // unchanged.
                for (auto it = change.begin(); it != change.end(); ++it)
                    e.insert(it.key(), it.value());
                if (const QString wrong = timeRangeProblem(e); !wrong.isEmpty())
                    return apiError(400, wrong);
                list[i] = e;
                return json(e);
            }
            if (r.method == "DELETE") {
                list.removeAt(i);
                // A deletion answers 204 with an empty body.
                return Response(204, {}, "text/plain");
            }
        }
        return apiError(404, QStringLiteral("Not Found"));
    }
};

} // namespace fakegoogle
