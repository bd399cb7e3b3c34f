#pragma once
// The map web service: place look-ups (geocoding) and driving directions, asked over
// HTTPS without blocking, and where the map's tiles come from. Widget-free.
//
// Settings, section [map] of Quillet.ini in the data folder:
//   apiKey           the service key (none is built in)
//   serviceUrl       base address; "geocode/json" and "directions/json" are below it
//                    (default https://maps.googleapis.com/maps/api)
//   tileUrl          map tile address with {z}, {x}, {y} and optionally {s}
//                    (default https://tile.openstreetmap.org/{z}/{x}/{y}.png; empty: no tiles)
//   tileAttribution  the tile source's credit line
// Addresses must be https; plain http is accepted for this computer only.

#include "mapanswers.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quillet {
class AppSettings;
}

namespace maps {

struct MapServiceConfig {
    QUrl serviceUrl;
    QString apiKey;
    QString settingsFile; // the Quillet.ini it was read from, for messages

    static MapServiceConfig fromSettings(const quillet::AppSettings &settings);
    // Why no request can be made, as a sentence for the user; empty when requests can go.
    QString problem() const;
};

struct TileSource {
    QString urlTemplate; // empty: blank tiles only
    QString subdomains;  // the letters {s} stands for
    QStringList origins; // where tiles may come from, for the page's security policy
    QString attribution;

    static TileSource fromSettings(const quillet::AppSettings &settings);
    // Checks a template: https (or http to this computer) with a host. Gives an empty
    // source when it is empty or not acceptable.
    static TileSource fromTemplate(const QString &urlTemplate, const QString &attribution);

    // True when `url` is on one of the tile origins.
    bool allows(const QUrl &url) const;
};

class MapServiceClient : public QObject {
    Q_OBJECT
public:
    explicit MapServiceClient(QObject *parent = nullptr);
    ~MapServiceClient() override;

    // Each starts one request. A request still running is given up: its answer is never
    // reported, so an older answer cannot overtake a newer one. The config must have no
    // problem().
    void geocode(const QString &address, const MapServiceConfig &config);
    void directions(const QString &from, const QString &to, const MapServiceConfig &config);

    bool isRunning() const { return !m_reply.isNull(); }

    // The requests: the geocoding and directions addresses below the service URL.
    // Directions ask for alternatives, driving, metric units and avoiding highways.
    static QUrl geocodeUrl(const MapServiceConfig &config, const QString &address);
    static QUrl directionsUrl(const MapServiceConfig &config, const QString &from, const QString &to);

signals:
    void geocoded(const maps::GeocodeAnswer &answer);
    void directionsFound(const maps::DirectionsAnswer &answer);
    void runningChanged(bool running);

private:
    using Done = std::function<void(const QByteArray &body, const QString &problem)>;
    void start(const QUrl &url, Done done);

    QNetworkAccessManager *m_net;
    QPointer<QNetworkReply> m_reply;
};

} // namespace maps
