#pragma once
// The map canvas in a web view: a page of the program's own (resources/maps, with
// Leaflet bundled at build time) shown in a QWebEngineView and driven by JSON commands.
//
// The page may load nothing but its own files and the tiles of the tile host (a content
// security policy in the page, and a request filter that blocks everything else); it
// never navigates away and opens no windows. The web view is made the first time the
// map is needed, so a window that is never used starts no web engine.

#include "mapcanvas.h"
#include "mapservice.h"

#include <QList>
#include <QWidget>

class QLabel;
class QWebEngineProfile;
class QWebEngineView;

namespace maps {

class WebMapCanvas : public QWidget, public MapCanvas {
    Q_OBJECT
public:
    // Where the map starts before anything is drawn.
    static constexpr LatLng DefaultCentre{48.85904, 2.294297};
    static constexpr int DefaultZoom = 10;

    // The tile source is read from `settings` (the program's, which outlive the canvas)
    // when the map is first needed.
    explicit WebMapCanvas(const quillet::AppSettings &settings, QWidget *parent = nullptr);
    ~WebMapCanvas() override;

    void send(const QJsonObject &command) override;
    void prepare() override;

    QWebEngineView *view() const { return m_view; }
    bool isReady() const { return m_ready; }

    // The web engine refuses to run as root with its sandbox on (it would end the whole
    // program). Then the canvas shows a line saying so in place of the map, and draws
    // nothing; the place and route look-ups still work.
    static bool engineCanRun();

    // The page's HTML with the tile origins in its security policy.
    static QString pageHtml(const TileSource &tiles);

signals:
    // The page has loaded (ok) or failed to; commands sent before are carried out now.
    void ready(bool ok);

private:
    void pageLoaded(bool ok);
    void run(const QJsonObject &command);

    const quillet::AppSettings &m_settings;
    TileSource m_tiles;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view = nullptr;
    QLabel *m_unavailable = nullptr;
    QList<QJsonObject> m_waiting;
    bool m_ready = false;
};

} // namespace maps
