/*
 * Builds the map service's JSON answers for the tests. The latLng, leg and route helpers assemble
 * the directions shape, encodePolyline produces each route's overview line, and sampleDirections
 * combines them into a two-route answer. The geocodeFound and statusOnly helpers give a one-result
 * geocode answer and a bare status answer. Every route built here gets the same fixed bounds, and
 * both sample routes share sampleLine's three points.
 */
#pragma once
// Answers of the map service for the tests, in its JSON: a directions answer with two
// routes (one leg; two legs) and the pieces to build others.

#include "mapanswers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace maptest {

// Google's encoded-polyline format.
inline QString encodePolyline(const QList<maps::LatLng> &points)
{
    // Each coordinate is scaled to 1e-5 degree units and stored as the difference from the
    // previous point, with the first point measured from 0,0.
    QString out;
    qint64 lastLat = 0, lastLng = 0;
    const auto put = [&out](qint64 delta) {
        // Moves the sign into the lowest bit: a delta of 1 becomes 2, and a delta of -1 becomes
        // ~(-2), which is 1.
        quint64 u = delta < 0 ? ~quint64(delta << 1) : quint64(delta << 1);
        // Emits 5-bit groups, lowest first. Every group but the last is marked with 0x20, and each
        // character is offset by 63, so 0 becomes '?', 1 becomes '@' and 2 becomes 'A'.
        while (u >= 0x20) {
            out += QChar(char((0x20 | (u & 0x1f)) + 63));
            u >>= 5;
        }
        out += QChar(char(u + 63));
    };
    for (const maps::LatLng &p : points) {
        // The llround function rounds halves away from zero, so 45.01 becomes 4501000 units.
        const qint64 lat = std::llround(p.lat * 1e5), lng = std::llround(p.lng * 1e5);
        put(lat - lastLat);
        put(lng - lastLng);
        lastLat = lat;
        lastLng = lng;
    }
    return out;
}

inline QJsonObject latLng(double lat, double lng)
{
    return {{"lat", lat}, {"lng", lng}};
}

// Each step text becomes one DRIVING step object. The distance and duration carry both the display
// text and the numeric value.
inline QJsonObject leg(qint64 metres, const QString &distanceText, qint64 seconds, const QString &durationText,
                       const QString &from, const QString &to, const QJsonObject &start, const QJsonObject &end,
                       const QStringList &steps)
{
    QJsonArray stepList;
    for (const QString &s : steps)
        stepList.append(QJsonObject{{"html_instructions", s}, {"travel_mode", "DRIVING"}});
    return {{"distance", QJsonObject{{"text", distanceText}, {"value", metres}}},
            {"duration", QJsonObject{{"text", durationText}, {"value", seconds}}},
            {"start_address", from},
            {"end_address", to},
            {"start_location", start},
            {"end_location", end},
            {"steps", stepList}};
}

inline QJsonObject route(const QString &summary, const QList<maps::LatLng> &line, const QJsonArray &legs)
{
    // The bounds are the same for every route, whatever its line.
    return {{"summary", summary},
            {"bounds", QJsonObject{{"northeast", latLng(45.03, 7.04)}, {"southwest", latLng(44.99, 6.99)}}},
            {"overview_polyline", QJsonObject{{"points", encodePolyline(line)}}},
            {"legs", legs}};
}

inline const QList<maps::LatLng> &sampleLine()
{
    // Built once and returned by reference, so every caller compares against the same list.
    static const QList<maps::LatLng> line{{45.0, 7.0}, {45.01, 7.02}, {45.02, 7.03}};
    return line;
}

// Route 1 "SP23": one leg of 2345 m, three steps with markup. Route 2 "Strada Alta": two
// legs, 5000 m and 5400 s in all.
inline QJsonObject sampleDirections()
{
    // The second step mixes tags, entities and a trailing div, so the step-text conversion has
    // markup to strip.
    const QJsonArray one{leg(2345, "2.3 km", 600, "10 mins", "1 Start St, Town", "9 End Ave, City",
                             latLng(45.0, 7.0), latLng(45.02, 7.03),
                             {"Head <b>north</b> on <b>Start St</b>",
                              "Turn <b>right</b> onto <b>Via Roma</b>&nbsp;&amp; go on"
                              "<div style=\"font-size:0.9em\">Pass by the church (on the left)</div>",
                              "Arrive at <b>9 End Ave</b>"})};
    // The legs add up to 3000 + 2000 = 5000 m and 3600 + 1800 = 5400 s. The second leg starts
    // where the first one ends.
    const QJsonArray two{leg(3000, "3.0 km", 3600, "1 hour", "1 Start St, Town", "Bridge, Village",
                             latLng(45.0, 7.0), latLng(45.01, 7.01), {"Take the <b>old road</b>"}),
                         leg(2000, "2.0 km", 1800, "30 mins", "Bridge, Village", "9 End Ave, City",
                             latLng(45.01, 7.01), latLng(45.02, 7.03), {"Cross the <i>bridge</i>"})};
    return {{"status", "OK"},
            {"geocoded_waypoints", QJsonArray{}},
            {"routes", QJsonArray{route("SP23", sampleLine(), one), route("Strada Alta", sampleLine(), two)}}};
}

inline QJsonObject geocodeFound(double lat, double lng)
{
    // A single result, with a fixed address and the given location.
    return {{"status", "OK"},
            {"results", QJsonArray{QJsonObject{{"formatted_address", "Somewhere"},
                                               {"geometry", QJsonObject{{"location", latLng(lat, lng)}}}}}}};
}

inline QJsonObject statusOnly(const QString &status, const QString &message = {})
{
    // Carries both an empty routes list and an empty results list, so the same answer fits a
    // directions request or a geocode request. An error_message is added only when one is given.
    QJsonObject o{{"status", status}, {"routes", QJsonArray{}}, {"results", QJsonArray{}}};
    if (!message.isEmpty())
        o.insert("error_message", message);
    return o;
}

} // namespace maptest
