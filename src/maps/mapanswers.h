#pragma once
// What the map service answers, read from its JSON (the Google Geocoding and Directions
// web-service formats), and the texts the route window shows from it. Widget-free.
//
// Every reader is total: a missing or mistyped field leaves its default (and, for a
// location, "absent"), a status other than OK gives no result, and text that is not
// JSON at all gives an answer with `problem` set. Nothing here throws.

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

namespace maps {

struct LatLng {
    double lat = 0;
    double lng = 0;
    bool operator==(const LatLng &) const = default;
};

struct LatLngBounds {
    LatLng NorthEast;
    LatLng SouthWest;
    bool operator==(const LatLngBounds &) const = default;
};

struct RouteStep {
    QString Instructions; // as the service gave it: HTML
};

struct RouteLeg {
    qint64 Distance = 0; // whole metres
    qint64 Duration = 0; // whole seconds
    QString DistanceText;
    QString DurationText;
    QString StartAddress;
    QString EndAddress;
    std::optional<LatLng> StartLocation;
    std::optional<LatLng> EndLocation;
    QList<RouteStep> Steps;
};

struct MapRoute {
    QString Summary;
    std::optional<LatLngBounds> Bounds; // from the answer, else around the line
    QList<LatLng> Polyline;             // the route's overview line, decoded
    QList<RouteLeg> Legs;
};

// Result codes of a place look-up.
enum class GeocodeResult {
    erOk,
    erZeroResults,
    erOverQueryLimit,
    erRequestDenied,
    erInvalidRequest,
    erOtherProblem
};

struct GeocodeAnswer {
    QString address; // the text that was looked up
    GeocodeResult result = GeocodeResult::erOtherProblem;
    LatLng location; // valid when result is erOk
    // Empty when the service answered normally (found or not found); otherwise a short
    // text for the user: no answer, an unreadable answer or a service error.
    QString problem;
};

struct DirectionsAnswer {
    QString from, to;
    QString status;        // the service's status text; empty when no readable answer came
    QList<MapRoute> routes; // empty unless the status is OK
    QString problem;       // as in GeocodeAnswer
};

GeocodeAnswer parseGeocode(const QByteArray &json);
DirectionsAnswer parseDirections(const QByteArray &json);

// Google's encoded-polyline format. Decoding stops at the first damaged point and
// returns the points before it.
QList<LatLng> decodePolyline(QStringView encoded);

// A step's instructions as plain text: tags removed (a block or line break becomes a
// blank), character references decoded, runs of white space made one blank.
QString instructionsText(const QString &html);

// The route window's line for a route: the summary, ": ", the total distance as
// "0.00 km" in `locale`, ", ", then for one leg the service's duration text, else the
// total duration as "0.00 h".
QString routeLine(const MapRoute &route, const QLocale &locale = QLocale());

} // namespace maps
