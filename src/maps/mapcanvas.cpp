/*
 * Builds the JSON command objects that the map window sends to a canvas, plus the CSS colour text
 * their label styles use. Each command starts from command(), which sets the op field. shape()
 * adds the fill opacity and stroke weight that circle and rectangle share, and putPoint and
 * putBounds write coordinates under the field names the commands have in common. The functions
 * only build objects and keep no state.
 */
#include "mapcanvas.h"

#include <QJsonArray>

namespace maps {

namespace {

QJsonObject command(const char *op)
{
    return QJsonObject{{QStringLiteral("op"), QLatin1String(op)}};
}

QJsonObject shape(const char *op, double fillOpacity, int weight)
{
    QJsonObject o = command(op);
    o[QStringLiteral("fillOpacity")] = fillOpacity;
    o[QStringLiteral("weight")] = weight;
    return o;
}

void putBounds(QJsonObject &o, const LatLngBounds &b)
{
    o[QStringLiteral("north")] = b.NorthEast.lat;
    o[QStringLiteral("east")] = b.NorthEast.lng;
    o[QStringLiteral("south")] = b.SouthWest.lat;
    o[QStringLiteral("west")] = b.SouthWest.lng;
}

void putPoint(QJsonObject &o, const LatLng &p)
{
    o[QStringLiteral("lat")] = p.lat;
    o[QStringLiteral("lng")] = p.lng;
}

} // namespace

QString cssColor(quint32 argb)
{
    // Takes each byte of the alpha-red-green-blue value, with alpha turned into a fraction of
    // three significant digits: e.g. 0x80FF0000 gives "rgba(255,0,0,0.502)", and full alpha gives
    // 1.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg((argb >> 16) & 0xFF)
        .arg((argb >> 8) & 0xFF)
        .arg(argb & 0xFF)
        .arg(QString::number(((argb >> 24) & 0xFF) / 255.0, 'g', 3));
}

namespace cmd {

QJsonObject marker(const MarkerOptions &options)
{
    QJsonObject o = command("marker");
    putPoint(o, options.at);
    o[QStringLiteral("title")] = options.title;
    o[QStringLiteral("draggable")] = options.draggable;
    o[QStringLiteral("drop")] = options.drop;
    // The label and its style are written only when set, so an unset one leaves its key out
    // entirely.
    if (options.label)
        o[QStringLiteral("label")] = QJsonObject{{QStringLiteral("bold"), options.label->bold},
                                                 {QStringLiteral("text"), options.label->text}};
    if (options.labelStyle) {
        QJsonObject style;
        const auto colour = [&style](const char *key, quint32 argb) {
            // A zero colour leaves its key out, keeping the map's own colour; a non-positive font
            // size is left out in the same way.
            if (argb)
                style[QLatin1String(key)] = cssColor(argb);
        };
        colour("background", options.labelStyle->background);
        colour("border", options.labelStyle->border);
        colour("color", options.labelStyle->color);
        if (options.labelStyle->fontSize > 0)
            style[QStringLiteral("fontSize")] = options.labelStyle->fontSize;
        o[QStringLiteral("labelStyle")] = style;
    }
    return o;
}

QJsonObject pan(const LatLng &at)
{
    QJsonObject o = command("pan");
    putPoint(o, at);
    return o;
}

QJsonObject fitBounds(const LatLngBounds &bounds)
{
    QJsonObject o = command("fitBounds");
    putBounds(o, bounds);
    return o;
}

QJsonObject route(const QList<LatLng> &points)
{
    QJsonArray line;
    // Each point becomes a two-element [lat, lng] array, kept in the list's order.
    for (const LatLng &p : points)
        line.append(QJsonArray{p.lat, p.lng});
    QJsonObject o = command("route");
    o[QStringLiteral("points")] = line;
    return o;
}

QJsonObject circle(const LatLng &centre, double radius, double fillOpacity, int weight)
{
    QJsonObject o = shape("circle", fillOpacity, weight);
    putPoint(o, centre);
    o[QStringLiteral("radius")] = radius;
    return o;
}

QJsonObject rectangle(const LatLngBounds &bounds, double fillOpacity, int weight, double opacity)
{
    QJsonObject o = shape("rectangle", fillOpacity, weight);
    putBounds(o, bounds);
    o[QStringLiteral("opacity")] = opacity;
    return o;
}

QJsonObject clear(const QStringList &layers)
{
    QJsonObject o = command("clear");
    // Layer names are passed through exactly as given.
    o[QStringLiteral("layers")] = QJsonArray::fromStringList(layers);
    return o;
}

} // namespace cmd

} // namespace maps
