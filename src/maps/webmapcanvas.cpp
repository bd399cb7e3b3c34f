/*
 * Lets the map page be shown in a web view made on the first `prepare()`, and driven by JSON
 * commands. `prepare` reads the tile source, then builds an in-memory profile with a request
 * filter, a view and a page that accepts only its first navigation. It then loads the page HTML
 * with the tile origins filled in. Until the first successful `loadFinished`, `send` queues
 * commands. `pageLoaded` then runs an init command followed by the queue. When the engine cannot
 * run as root, a label takes the map's place and sent commands are dropped.
 */
#include "webmapcanvas.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <unistd.h>

namespace maps {

namespace {

const QUrl PageUrl(QStringLiteral("qrc:/maps/map.html"));
const QString BlankTile = QStringLiteral("qrc:/maps/blank-tile.png");

bool isOwnScheme(const QUrl &url)
{
    // Resource and inline data addresses count as the page's own files.
    return url.scheme() == QLatin1String("qrc") || url.scheme() == QLatin1String("data");
}

// Lets the page load its own files and the tiles, nothing else.
class RequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    RequestFilter(TileSource tiles, QObject *parent) : QWebEngineUrlRequestInterceptor(parent), m_tiles(std::move(tiles)) {}

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        // Blocked unless the address is the page's own or lies on a tile origin.
        info.block(!isOwnScheme(url) && !m_tiles.allows(url));
    }

private:
    TileSource m_tiles;
};

// Shows the map page and nothing else: no navigation after it has loaded.
class MapPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // Only the first main-frame navigation to the page's own scheme is accepted, which is the
        // `setHtml` load itself; frames are always refused.
        if (!isMainFrame || m_shown || !isOwnScheme(url))
            return false;
        m_shown = true;
        return true;
    }

private:
    bool m_shown = false;
};

} // namespace

WebMapCanvas::WebMapCanvas(const quillet::AppSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WebMapCanvas::~WebMapCanvas()
{
    delete m_view; // the page goes with it, before its profile
    delete m_profile;
}

QString WebMapCanvas::pageHtml(const TileSource &tiles)
{
    // The page address's path, prefixed with ':', gives the resource path ":/maps/map.html".
    QFile file(PageUrl.path().prepend(u':'));
    file.open(QIODevice::ReadOnly);
    // The placeholder gets the tile origins joined by spaces.
    return QString::fromUtf8(file.readAll()).replace(QLatin1String("@TILE_ORIGINS@"), tiles.origins.join(u' '));
}

bool WebMapCanvas::engineCanRun()
{
    // A user other than root can always run the engine. As root, it needs the sandbox turned off
    // by the environment variable, the engine flags or a program argument.
    if (geteuid() != 0)
        return true;
    const auto hasNoSandbox = [](const QString &text) { return text.contains(QLatin1String("--no-sandbox")); };
    return !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")
           || hasNoSandbox(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"))
           || QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox"));
}

void WebMapCanvas::prepare()
{
    // Runs only once: after either the view or the label exists, it returns at once.
    if (m_view || m_unavailable)
        return;
    if (!engineCanRun()) {
        m_unavailable = new QLabel(QStringLiteral("The map cannot be drawn while Quillet runs as the "
                                                  "system administrator (root)."),
                                   this);
        m_unavailable->setObjectName(QStringLiteral("MapUnavailable"));
        m_unavailable->setAlignment(Qt::AlignCenter);
        m_unavailable->setWordWrap(true);
        layout()->addWidget(m_unavailable);
        return;
    }
    // The tile settings are read at first use, not when the canvas is constructed.
    m_tiles = TileSource::fromSettings(m_settings);
    // A profile of its own, kept in memory: no cookies, cache or storage on disk.
    m_profile = new QWebEngineProfile(this);
    // The filter is a child of the profile, and both go in the destructor.
    m_profile->setUrlRequestInterceptor(new RequestFilter(m_tiles, m_profile));
    QWebEngineSettings *s = m_profile->settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);

    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("MapView"));
    m_view->setContextMenuPolicy(Qt::NoContextMenu); // no reload, back or page source
    auto *page = new MapPage(m_profile, m_view);
    m_view->setPage(page);
    layout()->addWidget(m_view);
    connect(page, &QWebEnginePage::loadFinished, this, &WebMapCanvas::pageLoaded);
    page->setHtml(pageHtml(m_tiles), PageUrl);
}

void WebMapCanvas::pageLoaded(bool ok)
{
    // Once ready, later load results are ignored. After a failed load the queue is emptied, and
    // `m_ready` stays false.
    if (m_ready)
        return;
    m_ready = ok;
    if (ok) {
        // Init runs first, so queued commands find the map set up.
        run(QJsonObject{{QStringLiteral("op"), QStringLiteral("init")},
                        {QStringLiteral("lat"), DefaultCentre.lat},
                        {QStringLiteral("lng"), DefaultCentre.lng},
                        {QStringLiteral("zoom"), DefaultZoom},
                        {QStringLiteral("tileUrl"), m_tiles.urlTemplate},
                        {QStringLiteral("subdomains"), m_tiles.subdomains},
                        {QStringLiteral("attribution"), m_tiles.attribution.toHtmlEscaped()},
                        {QStringLiteral("blankTile"), BlankTile}});
        for (const QJsonObject &command : std::as_const(m_waiting))
            run(command);
    }
    m_waiting.clear();
    emit ready(ok);
}

void WebMapCanvas::send(const QJsonObject &command)
{
    // With the engine unavailable `m_view` stays null, so the command is neither run nor queued.
    prepare();
    if (m_ready)
        run(command);
    else if (m_view)
        m_waiting.append(command);
}

void WebMapCanvas::run(const QJsonObject &command)
{
    // The compact JSON is passed as the object argument of `quilletMap.run`.
    const QString json = QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
    m_view->page()->runJavaScript(QStringLiteral("quilletMap.run(%1);").arg(json));
}

} // namespace maps
