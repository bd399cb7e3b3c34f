#pragma once
// The map canvas: what the map window draws on. The window drives it with small JSON
// commands, built by the functions below; the web canvas hands them to the map page
// (resources/maps/map.js), and a test canvas can simply record them.
//
// Commands ("op" and its fields):
//   marker     lat, lng, title, draggable, drop (falls into place), and an optional
//              label {bold, text} with an optional labelStyle {background, border,
//              color, fontSize}; label texts are shown as text, never as markup
//   pan        lat, lng: centre the map there, zoom unchanged
//   fitBounds  north, east, south, west
//   route      points: [[lat, lng], ...], the line of a route
//   circle     lat, lng, radius (metres), fillOpacity, weight
//   rectangle  north, east, south, west, fillOpacity, weight, opacity
//   clear      layers: any of "markers", "polylines", "polygons"

#include "mapanswers.h"

#include <QJsonObject>
#include <QStringList>

namespace maps {

class MapCanvas {
public:
    virtual ~MapCanvas() = default;
    // Carries out one command (possibly later, once the map is ready; order is kept).
    virtual void send(const QJsonObject &command) = 0;
    // The map is about to be needed: a canvas that loads slowly may start now.
    virtual void prepare() {}
};

struct MarkerLabel {
    QString bold; // shown in bold before the text
    QString text;
};

// Label colours and size; unset fields keep the map's own.
struct LabelStyle {
    quint32 background = 0; // alpha-red-green-blue; 0 = the map's own
    quint32 border = 0;
    quint32 color = 0;
    int fontSize = 0;
};

struct MarkerOptions {
    LatLng at;
    QString title;
    bool draggable = false;
    bool drop = false;
    std::optional<MarkerLabel> label;
    std::optional<LabelStyle> labelStyle;
};

namespace cmd {
QJsonObject marker(const MarkerOptions &options);
QJsonObject pan(const LatLng &at);
QJsonObject fitBounds(const LatLngBounds &bounds);
QJsonObject route(const QList<LatLng> &points);
QJsonObject circle(const LatLng &centre, double radius, double fillOpacity, int weight);
QJsonObject rectangle(const LatLngBounds &bounds, double fillOpacity, int weight, double opacity);
QJsonObject clear(const QStringList &layers);
} // namespace cmd

// "rgba(r,g,b,a)" for an alpha-red-green-blue colour.
QString cssColor(quint32 argb);

} // namespace maps
