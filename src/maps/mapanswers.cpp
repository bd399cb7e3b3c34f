/*
 * Turns the map service's geocoding and directions JSON into plain structs and derives display
 * texts from them. parseGeocode and parseDirections first get the top-level object through
 * readObject, then branch on the status text. Only an OK answer is read further, via readRoute,
 * readLeg and readLatLng, while other statuses become a result code or a problem text from
 * serviceFault. decodePolyline turns a route's encoded overview line into points, and
 * instructionsText and routeLine produce the strings the route window shows. Missing or mistyped
 * fields fall back to defaults or an absent location instead of failing.
 */
#include "mapanswers.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace maps {

namespace {

// Problem text for a body that is not JSON or whose top level is not an object.
const QString Unreadable = QStringLiteral("The map service's answer could not be read.");

// The answer's JSON object; without one, the answer's problem says so.
template <typename Answer> std::optional<QJsonObject> readObject(const QByteArray &json, Answer &answer)
{
    // Shared by both answer types, since each has a problem field; a parse error and a top-level
    // array both count as unreadable.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        answer.problem = Unreadable;
        return std::nullopt;
    }
    return doc.object();
}

QString serviceFault(const QJsonObject &answer, const QString &status)
{
    // E.g. status REQUEST_DENIED with error_message "Key refused" gives "The map service answered
    // REQUEST_DENIED: Key refused."; a text already ending in '.', '!' or '?' gets no extra stop.
    QString text = QStringLiteral("The map service answered %1").arg(status.isEmpty() ? QStringLiteral("without a status") : status);
    const QString detail = answer.value(QLatin1String("error_message")).toString().trimmed();
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    // The service's message is a sentence of its own, mostly with its full stop.
    if (!text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?'))
        text += QLatin1Char('.');
    return text;
}

// {"lat": .., "lng": ..} with both numbers on the globe.
std::optional<LatLng> readLatLng(const QJsonValue &value)
{
    // A non-object value gives an empty object, so both keys read as undefined and the point is
    // absent; a point outside the ranges, e.g. lat 91, is absent too.
    const QJsonObject o = value.toObject();
    const QJsonValue lat = o.value(QLatin1String("lat"));
    const QJsonValue lng = o.value(QLatin1String("lng"));
    if (!lat.isDouble() || !lng.isDouble())
        return std::nullopt;
    const LatLng p{lat.toDouble(), lng.toDouble()};
    if (!(p.lat >= -90 && p.lat <= 90 && p.lng >= -180 && p.lng <= 180))
        return std::nullopt;
    return p;
}

QString text(const QJsonObject &o, const char *key)
{
    // A missing or non-string field reads as an empty string.
    return o.value(QLatin1String(key)).toString();
}

// {"text": .., "value": ..} of a leg's distance or duration.
void readMeasure(const QJsonObject &leg, const char *key, qint64 &value, QString &label)
{
    const QJsonObject m = leg.value(QLatin1String(key)).toObject();
    // A missing or non-integral value reads as 0; the text label is kept exactly as the service
    // wrote it.
    value = m.value(QLatin1String("value")).toInteger(0);
    label = text(m, "text");
}

RouteLeg readLeg(const QJsonObject &o)
{
    RouteLeg leg;
    readMeasure(o, "distance", leg.Distance, leg.DistanceText);
    readMeasure(o, "duration", leg.Duration, leg.DurationText);
    leg.StartAddress = text(o, "start_address");
    leg.EndAddress = text(o, "end_address");
    // Each location is optional on its own, so one may be present without the other.
    leg.StartLocation = readLatLng(o.value(QLatin1String("start_location")));
    leg.EndLocation = readLatLng(o.value(QLatin1String("end_location")));
    for (const QJsonValue &s : o.value(QLatin1String("steps")).toArray()) {
        const QJsonValue instructions = s.toObject().value(QLatin1String("html_instructions"));
        if (instructions.isString()) // a step without instructions is left out
            leg.Steps.append(RouteStep{instructions.toString()});
    }
    return leg;
}

// The smallest box around the given points.
std::optional<LatLngBounds> boundsAround(const QList<LatLng> &points)
{
    // An empty list has no box, and the route's Bounds then stays absent.
    if (points.isEmpty())
        return std::nullopt;
    // Seeding with the first point keeps min and max on real data: (1,2) and (3,-1) give NorthEast
    // (3,2) and SouthWest (1,-1).
    LatLngBounds b{points.first(), points.first()};
    for (const LatLng &p : points) {
        b.NorthEast.lat = std::max(b.NorthEast.lat, p.lat);
        b.NorthEast.lng = std::max(b.NorthEast.lng, p.lng);
        b.SouthWest.lat = std::min(b.SouthWest.lat, p.lat);
        b.SouthWest.lng = std::min(b.SouthWest.lng, p.lng);
    }
    return b;
}

MapRoute readRoute(const QJsonObject &o)
{
    MapRoute route;
    route.Summary = text(o, "summary");
    // A missing overview_polyline reads as an empty string and so yields no points.
    route.Polyline = decodePolyline(o.value(QLatin1String("overview_polyline")).toObject().value(QLatin1String("points")).toString());
    for (const QJsonValue &leg : o.value(QLatin1String("legs")).toArray())
        route.Legs.append(readLeg(leg.toObject()));

    const QJsonObject bounds = o.value(QLatin1String("bounds")).toObject();
    const auto ne = readLatLng(bounds.value(QLatin1String("northeast")));
    const auto sw = readLatLng(bounds.value(QLatin1String("southwest")));
    // The service's own box is used only when both corners read; otherwise one is computed from
    // the line plus every leg's known start and end points.
    if (ne && sw) {
        route.Bounds = LatLngBounds{*ne, *sw};
    } else {
        QList<LatLng> points = route.Polyline;
        for (const RouteLeg &leg : route.Legs)
            for (const auto &p : {leg.StartLocation, leg.EndLocation})
                if (p)
                    points.append(*p);
        route.Bounds = boundsAround(points);
    }
    return route;
}

} // namespace

GeocodeAnswer parseGeocode(const QByteArray &json)
{
    GeocodeAnswer answer;
    const auto object = readObject(json, answer);
    if (!object)
        return answer;
    const QString status = text(*object, "status");
    if (status == QLatin1String("OK")) {
        // Only the first result counts. With an empty results array, at(0) is undefined, no
        // location reads, and the answer is treated as zero results.
        const QJsonObject first = object->value(QLatin1String("results")).toArray().at(0).toObject();
        const auto location = readLatLng(first.value(QLatin1String("geometry")).toObject().value(QLatin1String("location")));
        if (location) {
            answer.result = GeocodeResult::erOk;
            answer.location = *location;
        } else {
            answer.result = GeocodeResult::erZeroResults; // found nothing usable: passed over
        }
        return answer;
    }
    if (status == QLatin1String("ZERO_RESULTS")) {
        answer.result = GeocodeResult::erZeroResults;
        return answer;
    }
    // Both quota statuses map to one code, and any unknown status becomes erOtherProblem.
    if (status == QLatin1String("OVER_QUERY_LIMIT") || status == QLatin1String("OVER_DAILY_LIMIT"))
        answer.result = GeocodeResult::erOverQueryLimit;
    else if (status == QLatin1String("REQUEST_DENIED"))
        answer.result = GeocodeResult::erRequestDenied;
    else if (status == QLatin1String("INVALID_REQUEST"))
        answer.result = GeocodeResult::erInvalidRequest;
    else
        answer.result = GeocodeResult::erOtherProblem;
    // A blank text asked for is an invalid request by the service's rules: not a fault.
    if (answer.result != GeocodeResult::erInvalidRequest)
        answer.problem = serviceFault(*object, status);
    return answer;
}

DirectionsAnswer parseDirections(const QByteArray &json)
{
    DirectionsAnswer answer;
    const auto object = readObject(json, answer);
    if (!object)
        return answer;
    // The status is kept verbatim, so callers can tell ZERO_RESULTS from NOT_FOUND; neither of
    // them sets a problem.
    answer.status = text(*object, "status");
    if (answer.status == QLatin1String("OK")) {
        // Non-object entries in routes are skipped rather than read as empty routes.
        for (const QJsonValue &r : object->value(QLatin1String("routes")).toArray())
            if (r.isObject())
                answer.routes.append(readRoute(r.toObject()));
    } else if (answer.status != QLatin1String("ZERO_RESULTS") && answer.status != QLatin1String("NOT_FOUND")) {
        answer.problem = serviceFault(*object, answer.status);
    }
    return answer;
}

QList<LatLng> decodePolyline(QStringView encoded)
{
    QList<LatLng> points;
    qsizetype i = 0;
    qint64 lat = 0, lng = 0;
    // One signed number: 5-bit chunks, lowest first, each plus 63, 0x20 marks "more".
    auto next = [&](qint64 &value) {
        quint64 result = 0;
        int shift = 0;
        int chunk = 0;
        do {
            // Running out of characters mid-number, or needing more than seven chunks (shift past
            // 30), marks the number as damaged.
            if (i >= encoded.size() || shift > 30)
                return false;
            chunk = encoded[i++].unicode() - 63;
            // Only characters from '?' to '~' are valid chunks.
            if (chunk < 0 || chunk > 63)
                return false;
            result |= quint64(chunk & 0x1f) << shift;
            shift += 5;
        } while (chunk >= 0x20);
        // The lowest bit carries the sign: result 3 gives ~1 = -2, and result 4 gives 2. The value
        // is added because each number is a delta from the previous point.
        value += (result & 1) ? ~qint64(result >> 1) : qint64(result >> 1);
        return true;
    };
    // lat and lng are running totals across points; each point needs both numbers, and a pair
    // whose lng fails is dropped together with everything after it.
    while (i < encoded.size()) {
        if (!next(lat) || !next(lng))
            break;
        const LatLng p{lat / 1e5, lng / 1e5};
        // A running total that leaves the globe is treated as damage as well.
        if (p.lat < -90 || p.lat > 90 || p.lng < -180 || p.lng > 180)
            break;
        points.append(p);
    }
    return points;
}

namespace {

QString characterReference(QStringView name)
{
    // Any name not in this table yields an empty string, which makes instructionsText keep the '&'
    // as text.
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},     {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},    {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("ndash"), QStringLiteral("\u2013")}, {QStringLiteral("mdash"), QStringLiteral("\u2014")},
        {QStringLiteral("lsquo"), QStringLiteral("\u2018")}, {QStringLiteral("rsquo"), QStringLiteral("\u2019")},
        {QStringLiteral("ldquo"), QStringLiteral("\u201C")}, {QStringLiteral("rdquo"), QStringLiteral("\u201D")},
        {QStringLiteral("hellip"), QStringLiteral("\u2026")}, {QStringLiteral("deg"), QStringLiteral("\u00B0")},
        {QStringLiteral("middot"), QStringLiteral("\u00B7")}, {QStringLiteral("rarr"), QStringLiteral("\u2192")},
    };
    if (name.startsWith(u'#')) {
        bool ok = false;
        // E.g. "#x41" and "#65" both yield 'A'; "#" alone or non-digits fail to parse and give an
        // empty string.
        const uint code = (name.size() > 1 && (name[1] == u'x' || name[1] == u'X')) ? name.mid(2).toUInt(&ok, 16)
                                                                                     : name.mid(1).toUInt(&ok, 10);
        if (!ok)
            return {};
        // Zero, values past the Unicode range and surrogate code points become U+FFFD rather than
        // an invalid string.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar::ReplacementCharacter);
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    return named.value(name.toString());
}

bool breaksLine(QStringView tag)
{
    // Matched case-insensitively, so <BR> and <br> both break the line.
    static const QStringList blocks = {QStringLiteral("br"), QStringLiteral("div"), QStringLiteral("p"),
                                       QStringLiteral("li"), QStringLiteral("ul"),  QStringLiteral("ol"),
                                       QStringLiteral("tr"), QStringLiteral("td"),  QStringLiteral("table")};
    for (const QString &b : blocks)
        if (tag.compare(b, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString instructionsText(const QString &html)
{
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html[i];
        // A comment is dropped whole; without a closing --> it runs to the end of the text.
        if (c == u'<' && html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        // A '<' not followed by a letter, '/' or '!' stays as text, e.g. in "a < b".
        if (c == u'<' && i + 1 < n && (html[i + 1].isLetter() || html[i + 1] == u'/' || html[i + 1] == u'!')) {
            // A tag: up to its '>', quoted attribute values may hold '>'.
            qsizetype j = i + 1;
            QChar quote;
            // The loop ends with j at the closing '>' or at n; a '>' inside a quoted attribute
            // value does not close the tag.
            for (; j < n; ++j) {
                const QChar d = html[j];
                if (!quote.isNull()) {
                    if (d == quote)
                        quote = QChar();
                } else if (d == u'"' || d == u'\'') {
                    quote = d;
                } else if (d == u'>') {
                    break;
                }
            }
            // The tag name starts after an optional '/', so </div> and <div> both count; a '!'
            // declaration has an empty name and never breaks the line.
            qsizetype k = i + 1 + (html[i + 1] == u'/' ? 1 : 0);
            const qsizetype nameStart = k;
            while (k < n && html[k].isLetterOrNumber())
                ++k;
            if (breaksLine(QStringView(html).mid(nameStart, k - nameStart)))
                out += u' ';
            i = j + 1; // an unterminated tag takes the rest of the text with it
            continue;
        }
        if (c == u'&') {
            const qsizetype semi = html.indexOf(u';', i + 1);
            // A reference needs a non-empty name of at most 11 characters before the ';'.
            // Otherwise, or when the name does not decode, the '&' is copied and scanning
            // continues after it.
            if (semi > i + 1 && semi - i <= 12) {
                const QString decoded = characterReference(QStringView(html).mid(i + 1, semi - i - 1));
                if (!decoded.isEmpty()) {
                    out += decoded;
                    i = semi + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    // Collapses runs of blanks and trims the ends, so the blanks added for blocks never double up
    // or dangle.
    return out.simplified();
}

QString routeLine(const MapRoute &route, const QLocale &locale)
{
    // Legs are summed in metres and seconds; e.g. 1500 m + 2500 m and 1800 s + 3600 s give "4.00
    // km" and "1.50 h".
    qint64 distance = 0, duration = 0;
    for (const RouteLeg &leg : route.Legs) {
        distance += leg.Distance;
        duration += leg.Duration;
    }
    QLocale format = locale;
    // Without the group separator, 12345.6 km prints as 12345.60 rather than with thousands marks.
    format.setNumberOptions(QLocale::OmitGroupSeparator);
    // Every route's distance in the same style, so that the lines compare at a glance
    // (the service's own texts switch between "800 m" and "2.3 km").
    QString line = route.Summary + QStringLiteral(": ") + format.toString(distance / 1000.0, 'f', 2)
                   + QStringLiteral(" km, ");
    if (route.Legs.size() == 1)
        return line + route.Legs.first().DurationText;
    return line + format.toString(duration / 60.0 / 60.0, 'f', 2) + QStringLiteral(" h");
}

} // namespace maps
