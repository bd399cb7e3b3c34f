// The map-service client against a fake service on 127.0.0.1, and reading its answers:
// request parameters, routes, legs, steps, bounds and lines, faulty answers, stale
// answers, step texts and the route lines in two locales. No windows.

#include "fakemapservice.h"
#include "maptestdata.h"

#include "appsettings.h"
#include "mapcanvas.h"
#include "mapservice.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace maps;
using maptest::FakeMapService;
using maptest::Reply;
using maptest::Request;

// Lets GeocodeResult values be stored in QTest data columns and in QVariant.
Q_DECLARE_METATYPE(maps::GeocodeResult)

class MapServiceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void requestParameters();
    void directionsAnswerRead();
    void faultyDirections_data();
    void faultyDirections();
    void geocodeResults_data();
    void geocodeResults();
    void transportFaults_data();
    void transportFaults();
    void staleAnswerDropped();
    void settingsChecked_data();
    void settingsChecked();
    void tileSources_data();
    void tileSources();
    void polylines_data();
    void polylines();
    void stepTexts_data();
    void stepTexts();
    void routeLines_data();
    void routeLines();
    void canvasCommands();

private:
    // Each call uses a fresh client and waits up to 5 s for its signal. On timeout it returns a
    // default answer, so the checks fail instead of the test hanging.
    DirectionsAnswer askDirections(const QString &from = QStringLiteral("A"), const QString &to = QStringLiteral("B"));
    GeocodeAnswer askGeocode(const QString &address);

    // Declaration order matters: m_data must exist before m_settings takes its path, so the
    // settings file lives in a temporary directory.
    QTemporaryDir m_data;
    quillet::AppSettings m_settings{m_data.path()};
    // One fake service serves every test function; init() resets its answer and its recorded
    // requests.
    FakeMapService m_service;
    // Filled in initTestCase to point at the fake service. The transportFaults test changes
    // serviceUrl and restores it.
    MapServiceConfig m_config;
};

void MapServiceTest::initTestCase()
{
    QVERIFY(m_data.isValid());
    m_config = MapServiceConfig{QUrl(m_service.serviceUrl()), QStringLiteral("test-key-123"), m_settings.fileName()};
}

void MapServiceTest::init()
{
    m_service.requests.clear();
    // Unless a test sets its own answer, every request gets the two-route sample directions.
    m_service.answer = [](const Request &) { return FakeMapService::json(maptest::sampleDirections()); };
}

DirectionsAnswer MapServiceTest::askDirections(const QString &from, const QString &to)
{
    MapServiceClient client;
    // The spy is attached before the call, so an answer that arrives quickly is not missed.
    QSignalSpy answered(&client, &MapServiceClient::directionsFound);
    client.directions(from, to, m_config);
    if (!answered.wait(5000))
        return {};
    // The answer is the first argument of the first emission.
    return answered.first().first().value<DirectionsAnswer>();
}

GeocodeAnswer MapServiceTest::askGeocode(const QString &address)
{
    MapServiceClient client;
    QSignalSpy answered(&client, &MapServiceClient::geocoded);
    client.geocode(address, m_config);
    if (!answered.wait(5000))
        return {};
    return answered.first().first().value<GeocodeAnswer>();
}

void MapServiceTest::requestParameters()
{
    // Texts with the characters a query gives meaning to arrive as typed.
    const QString from = QStringLiteral("Main St & 5th + Co #2, 100% sure=yes");
    const QString to = QStringLiteral("Zürich Hbf");
    // The answers are thrown away; only the requests the fake service recorded are checked.
    askDirections(from, to);
    // The answer is switched between the calls so that the geocode request gets a geocode-shaped
    // answer.
    m_service.answer = [](const Request &) { return FakeMapService::json(maptest::geocodeFound(1, 2)); };
    askGeocode(QStringLiteral(" 03801 "));

    QCOMPARE(m_service.requests.size(), 2);
    const Request directions = m_service.requests.at(0);
    QCOMPARE(directions.path, QStringLiteral("/maps/api/directions/json"));
    // The fake service decodes '+' as a blank, so this matches only if the client percent-encodes
    // '+', '&', '#', '%' and '=' in the text it sends.
    QCOMPARE(directions.value(QStringLiteral("origin")), from);
    QCOMPARE(directions.value(QStringLiteral("destination")), to);
    QCOMPARE(directions.value(QStringLiteral("alternatives")), QStringLiteral("true"));
    QCOMPARE(directions.value(QStringLiteral("mode")), QStringLiteral("driving"));
    QCOMPARE(directions.value(QStringLiteral("units")), QStringLiteral("metric"));
    QCOMPARE(directions.value(QStringLiteral("avoid")), QStringLiteral("highways")); // tolls allowed
    QCOMPARE(directions.value(QStringLiteral("key")), QStringLiteral("test-key-123"));
    // The service's default language, no waypoints.
    QVERIFY(!directions.has(QStringLiteral("language")));
    QVERIFY(!directions.has(QStringLiteral("waypoints")));
    // Exactly seven items are allowed: origin, destination, alternatives, mode, units, avoid and
    // key. No extra parameters may be sent.
    QCOMPARE(directions.items.size(), 7);

    const Request geocode = m_service.requests.at(1);
    QCOMPARE(geocode.path, QStringLiteral("/maps/api/geocode/json"));
    QCOMPARE(geocode.value(QStringLiteral("address")), QStringLiteral(" 03801 ")); // untrimmed
    QCOMPARE(geocode.value(QStringLiteral("key")), QStringLiteral("test-key-123"));
}

void MapServiceTest::directionsAnswerRead()
{
    const DirectionsAnswer answer = askDirections();
    QCOMPARE(answer.status, QStringLiteral("OK"));
    QVERIFY(answer.problem.isEmpty());
    // The answer repeats the origin that was asked for.
    QCOMPARE(answer.from, QStringLiteral("A"));
    QCOMPARE(answer.routes.size(), 2);

    const MapRoute &first = answer.routes.at(0);
    QCOMPARE(first.Summary, QStringLiteral("SP23"));
    // Bounds is checked for presence before it is dereferenced below.
    QVERIFY(first.Bounds);
    QCOMPARE(first.Bounds->NorthEast, (LatLng{45.03, 7.04}));
    QCOMPARE(first.Bounds->SouthWest, (LatLng{44.99, 6.99}));
    // The route line is decoded from the overview_polyline that encodePolyline built from
    // sampleLine.
    QCOMPARE(first.Polyline, maptest::sampleLine());
    QCOMPARE(first.Legs.size(), 1);
    const RouteLeg &leg = first.Legs.first();
    QCOMPARE(leg.Distance, qint64(2345));
    QCOMPARE(leg.Duration, qint64(600));
    QCOMPARE(leg.DistanceText, QStringLiteral("2.3 km"));
    QCOMPARE(leg.DurationText, QStringLiteral("10 mins"));
    QCOMPARE(leg.StartAddress, QStringLiteral("1 Start St, Town"));
    QCOMPARE(leg.EndAddress, QStringLiteral("9 End Ave, City"));
    QCOMPARE(*leg.StartLocation, (LatLng{45.0, 7.0}));
    QCOMPARE(*leg.EndLocation, (LatLng{45.02, 7.03}));
    QCOMPARE(leg.Steps.size(), 3);
    QCOMPARE(leg.Steps.first().Instructions, QStringLiteral("Head <b>north</b> on <b>Start St</b>")); // as given

    // The second route, "Strada Alta", has two legs, and its second leg has a single step.
    QCOMPARE(answer.routes.at(1).Legs.size(), 2);
    QCOMPARE(answer.routes.at(1).Legs.at(1).Steps.size(), 1);
}

// Faults of an answer: shown or passed over, never a crash, never a half-read route
// presented as whole.
void MapServiceTest::faultyDirections_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("routes");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("problem"); // part of the problem text, or empty for none

    const auto bytes = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    // A copy of the sample answer; its status is changed only after the earlier rows have already
    // been serialized.
    QJsonObject withRoutes = maptest::sampleDirections();

    QTest::newRow("no route found") << bytes(maptest::statusOnly("ZERO_RESULTS")) << 0 << "ZERO_RESULTS" << "";
    QTest::newRow("a place not found") << bytes(maptest::statusOnly("NOT_FOUND")) << 0 << "NOT_FOUND" << "";
    QTest::newRow("request denied") << bytes(maptest::statusOnly("REQUEST_DENIED", "The provided API key is invalid."))
                                    << 0 << "REQUEST_DENIED" << "REQUEST_DENIED: The provided API key is invalid.";
    QTest::newRow("over the limit") << bytes(maptest::statusOnly("OVER_QUERY_LIMIT")) << 0 << "OVER_QUERY_LIMIT"
                                    << "OVER_QUERY_LIMIT";
    withRoutes["status"] = "UNKNOWN_ERROR"; // routes with a status other than OK are not taken
    QTest::newRow("routes but not OK") << bytes(withRoutes) << 0 << "UNKNOWN_ERROR" << "UNKNOWN_ERROR";
    // Without a status, the answer's status stays empty and its problem text says so.
    QTest::newRow("no status") << QByteArray(R"({"routes": []})") << 0 << "" << "without a status";
    QTest::newRow("not JSON") << QByteArray("<html>Bad gateway</html>") << 0 << "" << "could not be read";
    QTest::newRow("a list, not an object") << QByteArray("[1, 2]") << 0 << "" << "could not be read";
    // A non-list routes value under an OK status gives no routes and no problem text.
    QTest::newRow("routes not a list") << QByteArray(R"({"status": "OK", "routes": 5})") << 0 << "OK" << "";
}

void MapServiceTest::faultyDirections()
{
    QFETCH(QByteArray, json);
    QFETCH(int, routes);
    QFETCH(QString, status);
    QFETCH(QString, problem);
    // Each row's bytes are served unchanged with status 200 and a JSON content type.
    m_service.answer = [json](const Request &) { return Reply{json}; };
    const DirectionsAnswer answer = askDirections();
    QCOMPARE(answer.routes.size(), routes);
    QCOMPARE(answer.status, status);
    if (problem.isEmpty())
        QVERIFY2(answer.problem.isEmpty(), qPrintable(answer.problem));
    else
        QVERIFY2(answer.problem.contains(problem), qPrintable(answer.problem));
    QVERIFY2(!answer.problem.endsWith(QLatin1String("..")), qPrintable(answer.problem)); // one full stop
}

void MapServiceTest::geocodeResults_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<GeocodeResult>("result");
    // Whether a problem text meant for the user is expected.
    QTest::addColumn<bool>("problem");

    const auto bytes = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    QTest::newRow("found") << bytes(maptest::geocodeFound(43.07, -70.76)) << GeocodeResult::erOk << false;
    QTest::newRow("no match") << bytes(maptest::statusOnly("ZERO_RESULTS")) << GeocodeResult::erZeroResults << false;
    // a blank text is an invalid request: passed over like a place not found
    QTest::newRow("invalid") << bytes(maptest::statusOnly("INVALID_REQUEST")) << GeocodeResult::erInvalidRequest << false;
    QTest::newRow("limit") << bytes(maptest::statusOnly("OVER_QUERY_LIMIT")) << GeocodeResult::erOverQueryLimit << true;
    QTest::newRow("denied") << bytes(maptest::statusOnly("REQUEST_DENIED")) << GeocodeResult::erRequestDenied << true;
    QTest::newRow("other") << bytes(maptest::statusOnly("UNKNOWN_ERROR")) << GeocodeResult::erOtherProblem << true;
    // An OK status with no results is reported as no match.
    QTest::newRow("OK without a place") << QByteArray(R"({"status":"OK","results":[]})") << GeocodeResult::erZeroResults << false;
    // Coordinates that are not numbers make the result count as no match, not as an error.
    QTest::newRow("location not numbers")
        << QByteArray(R"({"status":"OK","results":[{"geometry":{"location":{"lat":"43","lng":null}}}]})")
        << GeocodeResult::erZeroResults << false;
    // A latitude of 143 is outside the ±90° range, so the place is treated as not found.
    QTest::newRow("location off the globe")
        << QByteArray(R"({"status":"OK","results":[{"geometry":{"location":{"lat":143,"lng":10}}}]})")
        << GeocodeResult::erZeroResults << false;
    // A cut-off JSON text is an error that gets a problem text.
    QTest::newRow("not JSON") << QByteArray("{") << GeocodeResult::erOtherProblem << true;
}

void MapServiceTest::geocodeResults()
{
    QFETCH(QByteArray, json);
    QFETCH(GeocodeResult, result);
    QFETCH(bool, problem);
    m_service.answer = [json](const Request &) { return Reply{json}; };
    const GeocodeAnswer answer = askGeocode(QStringLiteral("03801"));
    QCOMPARE(answer.result, result);
    // The answer repeats the address that was looked up.
    QCOMPARE(answer.address, QStringLiteral("03801"));
    QCOMPARE(!answer.problem.isEmpty(), problem);
    if (result == GeocodeResult::erOk)
        QCOMPARE(answer.location, (LatLng{43.07, -70.76}));
}

void MapServiceTest::transportFaults_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("problem");
    QTest::newRow("server error") << 500 << "The map service answered HTTP 500.";
    QTest::newRow("forbidden") << 403 << "The map service answered HTTP 403.";
    // Status 0 stands for the case where nothing listens on the service port.
    QTest::newRow("nobody listening") << 0 << "The map service could not be reached: the connection was refused.";
}

void MapServiceTest::transportFaults()
{
    QFETCH(int, status);
    QFETCH(QString, problem);
    if (status == 0) {
        // Calling listen without a port takes any free one; closing it at once leaves that port
        // unbound, so the connection is refused.
        QTcpServer closed; // a port that was just free
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        m_config.serviceUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/maps/api").arg(port));
    } else {
        // An error status with a "{}" body, so the client has to report the HTTP status rather
        // than try to read the body.
        m_service.answer = [status](const Request &) { return Reply{"{}", 0, status}; };
    }
    const DirectionsAnswer directions = askDirections();
    const GeocodeAnswer place = askGeocode(QStringLiteral("03801"));
    // Restored before any check, so a failing check, which returns early, cannot leave later tests
    // pointed at the closed port.
    m_config.serviceUrl = QUrl(m_service.serviceUrl());
    QVERIFY2(directions.problem.contains(problem), qPrintable(directions.problem));
    QVERIFY(directions.status.isEmpty());
    QVERIFY(directions.routes.isEmpty());
    QVERIFY2(place.problem.contains(problem), qPrintable(place.problem));
    QCOMPARE(place.result, GeocodeResult::erOtherProblem);
    // the key travels in the address; it never reaches a text meant for the user
    QVERIFY(!directions.problem.contains(m_config.apiKey));
    QVERIFY(!place.problem.contains(m_config.apiKey));
}

// A newer request makes the older one stale: its answer is never reported, even when
// it arrives later, and "running" ends once, with the newer answer.
void MapServiceTest::staleAnswerDropped()
{
    // The first look-up is answered after 400 ms and the second at once; latitudes 10 and 20 tell
    // the two answers apart.
    m_service.answer = [](const Request &r) {
        const bool first = r.value(QStringLiteral("address")) == QLatin1String("first");
        return FakeMapService::json(maptest::geocodeFound(first ? 10 : 20, 30), first ? 400 : 0);
    };
    MapServiceClient client;
    QSignalSpy answered(&client, &MapServiceClient::geocoded);
    QSignalSpy directions(&client, &MapServiceClient::directionsFound);
    QSignalSpy running(&client, &MapServiceClient::runningChanged);
    client.geocode(QStringLiteral("first"), m_config);
    // Waits until the first request has reached the server, so that it is really in flight when
    // the second one is made.
    QTRY_COMPARE(m_service.requests.size(), 1);
    QVERIFY(client.isRunning());
    client.geocode(QStringLiteral("second"), m_config);
    QVERIFY(answered.wait(5000));
    QTest::qWait(700); // the first answer was due by now
    QCOMPARE(answered.size(), 1);
    const GeocodeAnswer answer = answered.first().first().value<GeocodeAnswer>();
    QCOMPARE(answer.address, QStringLiteral("second"));
    // A latitude of 20 shows that the reported answer came from the second request.
    QCOMPARE(answer.location.lat, 20.0);
    // There are exactly two running changes: true when the first request starts and false after
    // the second answer. The overlapping request does not toggle the state.
    QCOMPARE(running.size(), 2);
    QCOMPARE(running.at(0).first().toBool(), true);
    QCOMPARE(running.at(1).first().toBool(), false);
    QVERIFY(!client.isRunning());

    // A look-up after "Directions" overtakes the directions too.
    m_service.answer = [](const Request &r) {
        // The directions answer is delayed by 400 ms while the look-up answers at once, so the
        // stale directions answer would arrive last.
        return r.path.endsWith(QLatin1String("directions/json")) ? FakeMapService::json(maptest::sampleDirections(), 400)
                                                                 : FakeMapService::json(maptest::geocodeFound(1, 1));
    };
    client.directions(QStringLiteral("A"), QStringLiteral("B"), m_config);
    client.geocode(QStringLiteral("third"), m_config);
    // The count is two because the first part of this test already recorded one answer.
    QTRY_COMPARE(answered.size(), 2);
    QTest::qWait(700);
    QCOMPARE(directions.size(), 0);
}

void MapServiceTest::settingsChecked_data()
{
    QTest::addColumn<QString>("serviceUrl");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("problem");
    // With nothing set, the problem text names the missing apiKey setting.
    QTest::newRow("defaults need a key") << QString() << QString() << "apiKey=";
    QTest::newRow("default address, key set") << QString() << "k" << "";
    QTest::newRow("https elsewhere") << "https://maps.example.org/api" << "k" << "";
    QTest::newRow("http to this computer") << "http://127.0.0.1:8080/api" << "k" << "";
    // Plain http to a host other than this computer is rejected.
    QTest::newRow("http elsewhere") << "http://maps.example.org/api" << "k" << "serviceUrl";
    QTest::newRow("not a web address") << "file:///etc/passwd" << "k" << "serviceUrl";
}

void MapServiceTest::settingsChecked()
{
    QFETCH(QString, serviceUrl);
    QFETCH(QString, key);
    QFETCH(QString, problem);
    // Every row starts from an empty settings file and removes it again at the end.
    QFile::remove(m_settings.fileName());
    if (!serviceUrl.isEmpty())
        m_settings.setValue(QStringLiteral("map/serviceUrl"), serviceUrl);
    if (!key.isEmpty())
        m_settings.setValue(QStringLiteral("map/apiKey"), key);
    const MapServiceConfig config = MapServiceConfig::fromSettings(m_settings);
    // Without a serviceUrl setting, the default service address is used.
    if (serviceUrl.isEmpty())
        QCOMPARE(config.serviceUrl, QUrl(QStringLiteral("https://maps.googleapis.com/maps/api")));
    if (problem.isEmpty())
        QVERIFY2(config.problem().isEmpty(), qPrintable(config.problem()));
    else
        QVERIFY2(config.problem().contains(problem), qPrintable(config.problem()));
    QFile::remove(m_settings.fileName());
}

void MapServiceTest::tileSources_data()
{
    QTest::addColumn<QString>("tileUrl");
    QTest::addColumn<QStringList>("origins"); // empty: blank tiles only
    QTest::newRow("OpenStreetMap") << "https://tile.openstreetmap.org/{z}/{x}/{y}.png"
                                   << QStringList{"https://tile.openstreetmap.org"};
    // The {s} placeholder expands to the sub-domains a, b and c, which gives three origins.
    QTest::newRow("sub-domains") << "https://{s}.tiles.example.org/{z}/{x}/{y}.png"
                                 << QStringList{"https://a.tiles.example.org", "https://b.tiles.example.org",
                                                "https://c.tiles.example.org"};
    QTest::newRow("local server with port") << "http://127.0.0.1:8111/t/{z}/{x}/{y}.png"
                                            << QStringList{"http://127.0.0.1:8111"};
    QTest::newRow("plain http elsewhere") << "http://tiles.example.org/{z}/{x}/{y}.png" << QStringList{};
    QTest::newRow("none") << "" << QStringList{};
    QTest::newRow("script") << "javascript:alert(1)//{z}/{x}/{y}" << QStringList{};
    QTest::newRow("host breaking out") << "https://a.org\" onerror=x/{z}/{x}/{y}.png" << QStringList{};
    QTest::newRow("unknown placeholder") << "https://a.org/{z}/{x}/{y}{q}.png" << QStringList{};
}

void MapServiceTest::tileSources()
{
    QFETCH(QString, tileUrl);
    QFETCH(QStringList, origins);
    const TileSource source = TileSource::fromTemplate(tileUrl, QStringLiteral("credit"));
    QCOMPARE(source.origins, origins);
    // The template is empty exactly when it was rejected and no origin was accepted.
    QCOMPARE(source.urlTemplate.isEmpty(), origins.isEmpty());
    if (!origins.isEmpty()) {
        // A tile under an accepted origin is allowed, and one from any other host is not.
        QVERIFY(source.allows(QUrl(origins.first() + QStringLiteral("/5/3/2.png"))));
        QVERIFY(!source.allows(QUrl(QStringLiteral("https://elsewhere.example.org/5/3/2.png"))));
    }
}

void MapServiceTest::polylines_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QList<LatLng>>("points");
    QTest::newRow("the format's own example")
        << "_p~iF~ps|U_ulLnnqC_mqNvxq`@" << QList<LatLng>{{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}};
    QTest::newRow("empty") << "" << QList<LatLng>{};
    // A string cut inside a number keeps only the points that were completely decoded.
    QTest::newRow("cut inside a number") << "_p~iF~ps|U_ulL" << QList<LatLng>{{38.5, -120.2}};
    QTest::newRow("a latitude without its longitude") << "_p~iF~ps|U_ulLnnqC_mqN" << QList<LatLng>{{38.5, -120.2}, {40.7, -120.95}};
    // A blank sorts below '?' (63), so it lies outside the format, and decoding stops before it.
    QTest::newRow("a character outside the format") << "_p~iF~ps|U _ulLnnqC" << QList<LatLng>{{38.5, -120.2}};
    // Twenty continuation characters make a number that never ends, and it is dropped.
    QTest::newRow("a number that never ends") << "_p~iF~ps|U" + QString(20, u'~') << QList<LatLng>{{38.5, -120.2}};
    // The point with latitude 95 is off the globe and is missing from the result.
    QTest::newRow("off the globe") << maptest::encodePolyline({{10, 10}, {50, 10}, {95, 10}}) << QList<LatLng>{{10, 10}, {50, 10}};
    // Round-trips at 1e-5 precision: southern, eastern, tiny and near-pole, near-antimeridian
    // coordinates.
    const QList<LatLng> roundTrip{{45.0, 7.0}, {-33.86785, 151.20732}, {0.00001, -0.00001}, {-89.99999, 179.99999}};
    QTest::newRow("round trip") << maptest::encodePolyline(roundTrip) << roundTrip;
}

void MapServiceTest::polylines()
{
    QFETCH(QString, encoded);
    QFETCH(QList<LatLng>, points);
    const QList<LatLng> decoded = decodePolyline(encoded);
    QCOMPARE(decoded.size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
        // Compared with a tolerance of 1e-9 rather than for exact equality.
        QVERIFY(qAbs(decoded[i].lat - points[i].lat) < 1e-9);
        QVERIFY(qAbs(decoded[i].lng - points[i].lng) < 1e-9);
    }
}

void MapServiceTest::stepTexts_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("bold names") << "Turn <b>left</b> onto <b>Main St</b>" << "Turn left onto Main St";
    QTest::newRow("a block after the text")
        << "Continue onto <b>A1</b><div style=\"font-size:0.9em\">Toll road</div>" << "Continue onto A1 Toll road";
    QTest::newRow("entities") << "Go &amp; see &lt;here&gt; &quot;now&quot; &#39;ok&#39; &#x263A; &nbsp;end"
                              << "Go & see <here> \"now\" 'ok' \u263A end";
    // Decoded entities stay text and are not parsed again as tags.
    QTest::newRow("markup in an entity stays text") << "&lt;script&gt;alert(1)&lt;/script&gt;" << "<script>alert(1)</script>";
    QTest::newRow("a '>' inside a quoted attribute") << "<span title=\"a>b\">Keep</span> right" << "Keep right";
    QTest::newRow("a lone '<' is text") << "Speed < 30 & slow" << "Speed < 30 & slow";
    QTest::newRow("unknown entity kept") << "R&D &bogus; road" << "R&D &bogus; road";
    // A zero, a surrogate and an out-of-range code point each become U+FFFD.
    QTest::newRow("bad code point") << "x&#0;y&#xD800;z&#99999999;" << "x\uFFFDy\uFFFDz\uFFFD";
    QTest::newRow("comment") << "a<!-- note -->b" << "ab";
    // Line breaks in any letter case become blanks.
    QTest::newRow("line break") << "one<br/>two<BR>three" << "one two three";
    // An unterminated tag is dropped together with the rest of the text.
    QTest::newRow("unterminated tag") << "Head north<b" << "Head north";
    QTest::newRow("plain") << "Head north" << "Head north";
}

void MapServiceTest::stepTexts()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(instructionsText(html), text);
}

void MapServiceTest::routeLines_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QList<qint64>>("legs"); // metres, seconds, metres, seconds ...
    QTest::addColumn<QString>("line");
    const QList<qint64> twoLegs{3000, 3600, 2000, 1800};
    // One style for every distance; one leg keeps the service's duration text.
    QTest::newRow("one leg") << "de_DE" << QList<qint64>{2345, 600} << "Route: 2,35 km, 600 s text";
    QTest::newRow("one short leg") << "en_US" << QList<qint64>{800, 120} << "Route: 0.80 km, 120 s text";
    // The two legs add up to 5000 m, which gives 5.00 km, and 5400 s, which gives 1.50 h.
    QTest::newRow("two legs, English") << "en_US" << twoLegs << "Route: 5.00 km, 1.50 h";
    QTest::newRow("two legs, German") << "de_DE" << twoLegs << "Route: 5,00 km, 1,50 h";
    // The total is 1234567 + 1000 = 1235567 m, which gives 1235.57 km, and 36001 s, which gives
    // 10.00 h, with no thousands separator.
    QTest::newRow("long, no group separator, English") << "en_US" << QList<qint64>{1234567, 36000, 1000, 1}
                                                       << "Route: 1235.57 km, 10.00 h";
    QTest::newRow("long, no group separator, German") << "de_DE" << QList<qint64>{1234567, 36000, 1000, 1}
                                                      << "Route: 1235,57 km, 10,00 h";
    // With no legs, both totals are zero and the hours form is used.
    QTest::newRow("no legs") << "en_US" << QList<qint64>{} << "Route: 0.00 km, 0.00 h";
}

void MapServiceTest::routeLines()
{
    QFETCH(QString, locale);
    QFETCH(QList<qint64>, legs);
    QFETCH(QString, line);
    MapRoute route;
    route.Summary = QStringLiteral("Route");
    // Values are read in pairs of metres and seconds; an odd value left at the end is ignored.
    for (int i = 0; i + 1 < legs.size(); i += 2) {
        RouteLeg leg;
        leg.Distance = legs[i];
        leg.Duration = legs[i + 1];
        // The leg texts carry their numbers, so the expected line shows which leg text was used.
        leg.DistanceText = QStringLiteral("%1 m text").arg(legs[i]);
        leg.DurationText = QStringLiteral("%1 s text").arg(legs[i + 1]);
        route.Legs << leg;
    }
    QCOMPARE(routeLine(route, QLocale(locale)), line);
    // Without a locale given, the user's (the default) one.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(routeLine(route), line);
    QLocale::setDefault(before);
}

void MapServiceTest::canvasCommands()
{
    MarkerOptions destination;
    destination.at = {1.5, -2.25};
    destination.title = QStringLiteral("Destination");
    destination.label = MarkerLabel{QStringLiteral("Destination:"), QStringLiteral(" 9 End Ave")};
    // Colours are read as 0xAARRGGBB: 0xFFFFFF00 gives rgba(255,255,0,1), and 0x80FF0000 has alpha
    // 128/255, printed as 0.502.
    destination.labelStyle = LabelStyle{0xFFFFFF00u, 0xFFFF0000u, 0x80FF0000u, 14};
    const QJsonObject marker = cmd::marker(destination);
    QCOMPARE(marker.value("op").toString(), QStringLiteral("marker"));
    QCOMPARE(marker.value("lat").toDouble(), 1.5);
    QCOMPARE(marker.value("lng").toDouble(), -2.25);
    // A marker is not draggable unless this is set.
    QCOMPARE(marker.value("draggable").toBool(), false);
    QCOMPARE(marker.value("label").toObject().value("bold").toString(), QStringLiteral("Destination:"));
    const QJsonObject style = marker.value("labelStyle").toObject();
    QCOMPARE(style.value("background").toString(), QStringLiteral("rgba(255,255,0,1)"));
    QCOMPARE(style.value("border").toString(), QStringLiteral("rgba(255,0,0,1)"));
    QCOMPARE(style.value("color").toString(), QStringLiteral("rgba(255,0,0,0.502)"));
    QCOMPARE(style.value("fontSize").toInt(), 14);

    // Bounds given as northeast {3, 4} and southwest {1, 2} become north 3, east 4, south 1 and
    // west 2; the other arguments are not checked.
    const QJsonObject box = cmd::rectangle({{3, 4}, {1, 2}}, 0, 2, 1);
    QCOMPARE(box.value("north").toDouble(), 3.0);
    QCOMPARE(box.value("east").toDouble(), 4.0);
    QCOMPARE(box.value("south").toDouble(), 1.0);
    QCOMPARE(box.value("west").toDouble(), 2.0);
    // Route points are sent as [lat, lng] pairs.
    QCOMPARE(cmd::route({{1, 2}, {3, 4}}).value("points").toArray(), (QJsonArray{QJsonArray{1, 2}, QJsonArray{3, 4}}));
}

// Runs without windows; the moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(MapServiceTest)
#include "tst_mapservice.moc"
