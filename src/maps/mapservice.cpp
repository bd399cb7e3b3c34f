/*
 * Reads the [map] settings into a service config and a tile source, and runs place and directions
 * look-ups as HTTPS GET requests. `geocode` and `directions` build their address through
 * `geocodeUrl` or `directionsUrl`, then hand it to `start` with a callback that turns the body or
 * the failure into an answer and emits it. `start` keeps one reply in `m_reply`: a newer request
 * aborts and disowns the older one, and the finished handler drops any reply that is no longer
 * current. `runningChanged(true)` is emitted only when a request starts from idle, and
 * `runningChanged(false)` only when the current reply finishes.
 */
#include "mapservice.h"

#include "appsettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace maps {

namespace {

const QString DefaultServiceUrl = QStringLiteral("https://maps.googleapis.com/maps/api");
const QString DefaultTileUrl = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
const QString DefaultAttribution = QStringLiteral("\u00A9 OpenStreetMap contributors");
constexpr int RequestTimeoutMs = 30000;

// The key is looked up as "map/<key>", so "apiKey" reads "map/apiKey". Trimming makes a value of
// only blanks empty, which `problem()` then reports as a missing key.
QString setting(const quillet::AppSettings &settings, const char *key, const QString &def = {})
{
    return settings.value(QStringLiteral("map/") + QLatin1String(key), def).toString().trimmed();
}

// Trailing slashes are dropped first so the join never doubles them: a base path "/maps/api/" with
// "geocode/json" gives "/maps/api/geocode/json".
QUrl below(const QUrl &base, const char *path)
{
    QUrl url = base;
    QString p = url.path();
    while (p.endsWith(u'/'))
        p.chop(1);
    url.setPath(p + QLatin1Char('/') + QLatin1String(path));
    return url;
}

// scheme://host[:port] of an address, for a security policy.
QString originOf(const QUrl &url)
{
    // An IPv6 host contains ':' and gets brackets as in an address: "::1" becomes "[::1]".
    // `port()` is -1 when none is written, so only an explicit port is added.
    QString host = url.host(QUrl::FullyEncoded);
    if (host.contains(u':'))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString origin = url.scheme() + QStringLiteral("://") + host;
    if (url.port() >= 0)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

// The query on the address. QUrlQuery leaves a '+' of a value as it is, which web
// servers read as a blank: it goes as "%2B".
void setQuery(QUrl &url, const QUrlQuery &query)
{
    // The already encoded string is parsed strictly so the "%2B" stays an escape: the value "A+B"
    // goes as "A%2BB".
    url.setQuery(query.query(QUrl::FullyEncoded).replace(u'+', QLatin1String("%2B")), QUrl::StrictMode);
}

// What went wrong on the way to the service, in words.
QString networkFault(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the connection was refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the connection was closed before the answer came");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("its server was not found");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer time-out ends a request this way
        return QStringLiteral("it did not answer in time");
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("no secure connection could be made");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("the network is not available");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("the proxy could not be used");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("it sent too many redirections");
    default:
        // Errors not listed are reported by their number.
        return QStringLiteral("network error %1").arg(int(error));
    }
}

// Empty when the transfer succeeded. A status of 400 or more is reported as that status, so 403
// gives "The map service answered HTTP 403.". Any other failure, for example one with no HTTP
// status at all, is described by `networkFault`.
QString transportProblem(QNetworkReply *reply)
{
    if (reply->error() == QNetworkReply::NoError)
        return {};
    // Never the reply's own error text: it holds the address, key included.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 400)
        return QStringLiteral("The map service answered HTTP %1.").arg(status.toInt());
    return QStringLiteral("The map service could not be reached: %1.").arg(networkFault(reply->error()));
}

} // namespace

MapServiceConfig MapServiceConfig::fromSettings(const quillet::AppSettings &settings)
{
    // Only the service address has a default; an unset key stays empty. The file name is kept for
    // the messages of `problem()`.
    return MapServiceConfig{QUrl(setting(settings, "serviceUrl", DefaultServiceUrl)), setting(settings, "apiKey"),
                            settings.fileName()};
}

QString MapServiceConfig::problem() const
{
    // The address is checked before the key, so when both are wrong only the address message is
    // given.
    if (!quillet::AppSettings::isAllowedBaseUrl(serviceUrl))
        return QStringLiteral("The map service address (serviceUrl in the [map] section of %1) is not "
                              "accepted: it must be https, or plain http to this computer only.")
            .arg(settingsFile);
    if (apiKey.isEmpty())
        return QStringLiteral("No map service key is set: put it in the [map] section of %1 as "
                              "apiKey=YOUR_KEY.")
            .arg(settingsFile);
    return {};
}

TileSource TileSource::fromSettings(const quillet::AppSettings &settings)
{
    return fromTemplate(setting(settings, "tileUrl", DefaultTileUrl),
                        setting(settings, "tileAttribution", DefaultAttribution));
}

TileSource TileSource::fromTemplate(const QString &urlTemplate, const QString &attribution)
{
    TileSource source;
    if (urlTemplate.isEmpty())
        return source;
    // Each `{s}` is tried with the letters a, b and c. A template whose host starts with "{s}."
    // therefore yields three origins.
    const QString subdomains = QStringLiteral("abc");
    QString sample = urlTemplate;
    // Sample values make the template a concrete address that can be parsed; `{r}` is simply
    // removed.
    sample.replace(QLatin1String("{z}"), QLatin1String("1"))
        .replace(QLatin1String("{x}"), QLatin1String("1"))
        .replace(QLatin1String("{y}"), QLatin1String("1"))
        .replace(QLatin1String("{r}"), QString());
    const bool hasSubdomains = sample.contains(QLatin1String("{s}"));
    // Without `{s}` the loop runs once over "-", which replaces nothing, so the template is still
    // checked exactly once.
    for (const QChar s : hasSubdomains ? subdomains : QStringLiteral("-")) {
        const QString candidate = QString(sample).replace(QLatin1String("{s}"), QString(s));
        const QUrl url(candidate, QUrl::StrictMode);
        // A '{' that is left means a placeholder that is not known. That, or an address that is
        // not allowed, empties the whole source rather than keeping part of it.
        if (candidate.contains(u'{') || !quillet::AppSettings::isAllowedBaseUrl(url))
            return TileSource{};
        source.origins.append(originOf(url));
    }
    // When `{s}` appears only in the path, all three candidates share one origin, and only one is
    // kept.
    source.origins.removeDuplicates();
    source.urlTemplate = urlTemplate;
    source.subdomains = hasSubdomains ? subdomains : QString();
    source.attribution = attribution;
    return source;
}

bool TileSource::allows(const QUrl &url) const
{
    // Only scheme, host and port are compared, so any path on a listed origin is allowed.
    return url.isValid() && origins.contains(originOf(url));
}

MapServiceClient::MapServiceClient(QObject *parent) : QObject(parent), m_net(new QNetworkAccessManager(this))
{
}

MapServiceClient::~MapServiceClient()
{
    if (m_reply) {
        // `abort()` emits `finished`; disconnecting first keeps the handler from emitting signals
        // from a client that is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QUrl MapServiceClient::geocodeUrl(const MapServiceConfig &config, const QString &address)
{
    QUrl url = below(config.serviceUrl, "geocode/json");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("address"), address);
    query.addQueryItem(QStringLiteral("key"), config.apiKey);
    setQuery(url, query);
    return url;
}

QUrl MapServiceClient::directionsUrl(const MapServiceConfig &config, const QString &from, const QString &to)
{
    QUrl url = below(config.serviceUrl, "directions/json");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("origin"), from);
    query.addQueryItem(QStringLiteral("destination"), to);
    // These parameters are fixed; only origin, destination and key vary.
    query.addQueryItem(QStringLiteral("alternatives"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("mode"), QStringLiteral("driving"));
    query.addQueryItem(QStringLiteral("units"), QStringLiteral("metric"));
    query.addQueryItem(QStringLiteral("avoid"), QStringLiteral("highways"));
    query.addQueryItem(QStringLiteral("key"), config.apiKey);
    setQuery(url, query);
    return url;
}

void MapServiceClient::geocode(const QString &address, const MapServiceConfig &config)
{
    // The address is captured so the answer names the place asked for, even though it arrives
    // later. On a transport problem the answer stays default apart from `problem` and the address.
    start(geocodeUrl(config, address), [this, address](const QByteArray &body, const QString &problem) {
        GeocodeAnswer answer = problem.isEmpty() ? parseGeocode(body) : GeocodeAnswer{};
        if (!problem.isEmpty())
            answer.problem = problem;
        answer.address = address;
        emit geocoded(answer);
    });
}

void MapServiceClient::directions(const QString &from, const QString &to, const MapServiceConfig &config)
{
    start(directionsUrl(config, from, to), [this, from, to](const QByteArray &body, const QString &problem) {
        DirectionsAnswer answer = problem.isEmpty() ? parseDirections(body) : DirectionsAnswer{};
        if (!problem.isEmpty())
            answer.problem = problem;
        answer.from = from;
        answer.to = to;
        emit directionsFound(answer);
    });
}

void MapServiceClient::start(const QUrl &url, Done done)
{
    // This is read before the old reply is dropped, so replacing a running request emits no
    // false/true pair.
    const bool wasRunning = isRunning();
    if (QNetworkReply *old = m_reply) {
        // `m_reply` is cleared before `abort()`, which emits `finished`. The old handler then
        // finds its reply is not current and returns without reporting.
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    QNetworkRequest request(url);
    // A transfer that stalls this long ends with `OperationCanceledError`, which `networkFault`
    // reports as "it did not answer in time".
    request.setTransferTimeout(RequestTimeoutMs);
    QNetworkReply *reply = m_net->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        // Every reply is deleted later, whether it is current or stale.
        reply->deleteLater();
        if (reply != m_reply)
            return; // given up for a newer request
        m_reply = nullptr;
        const QString problem = transportProblem(reply);
        // The body is read only when there is no problem, so a failed request passes an empty
        // body.
        const QByteArray body = problem.isEmpty() ? reply->readAll() : QByteArray();
        // This is emitted before `done`, with `m_reply` already null. A slot that starts a new
        // request from the answer sees the client idle, and its `runningChanged(true)` follows
        // this false.
        emit runningChanged(false);
        done(body, problem);
    });
    if (!wasRunning)
        emit runningChanged(true);
}

} // namespace maps
