// The map page in a real web view, offscreen: what the commands draw, labels as text,
// tiles from the tile host only, and nothing else loaded or navigated to. Tiles come
// from a server on 127.0.0.1.

#include "fakemapservice.h"
#include "maptestmain.h"

#include "appsettings.h"
#include "webmapcanvas.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace maps;
using maptest::FakeMapService;
using maptest::Reply;
using maptest::Request;

namespace {

// Builds a 256 x 256 PNG tile, pale green with a grid line every 32 pixels, so the page gets real
// tile images and the screenshot has more than one colour.
QByteArray tilePng()
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0xd8, 0xec, 0xd0));
    QPainter p(&tile);
    p.setPen(QColor(0xb0, 0xc8, 0xa8));
    for (int i = 0; i < 256; i += 32) {
        p.drawLine(i, 0, i, 255);
        p.drawLine(0, i, 255, i);
    }
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

} // namespace

class WebCanvasTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_canvas.reset(); }
    void commandsDrawMarkersRouteAndShapes();
    void pageLoadsNothingElseAndStays();
    void tilesThatCannotLoadAreSaidOnce();

private:
    QVariant evaluate(const QString &script);
    QVariantMap counts() { return evaluate(QStringLiteral("quilletMap.counts()")).toMap(); }

    // Declared before m_settings, so the temporary directory exists when the settings are built
    // from its path.
    QTemporaryDir m_data;
    quillet::AppSettings m_settings{m_data.path()};
    FakeMapService m_tiles;
    // A second origin that must receive no requests at all.
    FakeMapService m_elsewhere;
    // Made once in initTestCase and shared by the later tests, which rely on what the first test
    // drew.
    std::unique_ptr<WebMapCanvas> m_canvas;
};

// Runs the script in the page and waits up to 10 s for its callback. On timeout it warns and
// returns an invalid QVariant.
QVariant WebCanvasTest::evaluate(const QString &script)
{
    QVariant result;
    bool done = false;
    m_canvas->view()->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("no answer from the page to: %s", qPrintable(script));
    return result;
}

void WebCanvasTest::initTestCase()
{
    QVERIFY(m_data.isValid());
    // Tiles are requested from the fake tile server, with the zoom and tile numbers filled into
    // this pattern.
    m_settings.setValue(QStringLiteral("map/tileUrl"), m_tiles.origin() + QStringLiteral("/tiles/{z}/{x}/{y}.png"));
    const QByteArray png = tilePng();
    m_tiles.answer = [png](const Request &r) {
        // Only paths under /tiles/ get the PNG; any other path gets 404.
        return r.path.startsWith(QLatin1String("/tiles/")) ? Reply{png, 0, 200, "image/png"} : Reply{"", 0, 404};
    };
    m_canvas = std::make_unique<WebMapCanvas>(m_settings);
    m_canvas->resize(640, 480);
    m_canvas->show();
}

void WebCanvasTest::commandsDrawMarkersRouteAndShapes()
{
    // The spy is made before anything is sent, so it cannot miss the page's ready signal.
    QSignalSpy ready(m_canvas.get(), &WebMapCanvas::ready);
    // Sent before the page exists: kept and carried out in order once it has loaded.
    const LatLngBounds box{{45.03, 7.04}, {44.99, 6.99}};
    m_canvas->send(cmd::fitBounds(box));
    m_canvas->send(cmd::route({{45.0, 7.0}, {45.01, 7.02}, {45.02, 7.03}}));
    MarkerOptions destination;
    destination.at = {45.02, 7.03};
    destination.title = QStringLiteral("Destination");
    // The address part contains markup that must appear as text and never become an element.
    destination.label = MarkerLabel{QStringLiteral("Destination:"), QStringLiteral(" <img src=x onerror=alert(1)>9 End Ave")};
    // ARGB colours: a yellow background, and red for the border and text, at size 14.
    destination.labelStyle = LabelStyle{0xFFFFFF00u, 0xFFFF0000u, 0xFFFF0000u, 14};
    m_canvas->send(cmd::marker(destination));
    MarkerOptions place;
    place.at = {45.0, 7.0};
    place.title = QStringLiteral("03801");
    place.draggable = true;
    place.drop = true;
    m_canvas->send(cmd::marker(place));
    m_canvas->send(cmd::circle({45.0, 7.0}, 234, 0.5, 2));
    m_canvas->send(cmd::rectangle(box, 0, 2, 1.0));

    // Waits up to a minute for the page to load; ready carries true when it loaded.
    QVERIFY(ready.wait(60000));
    QCOMPARE(ready.first().first().toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(counts().value(QStringLiteral("tilesLoaded")).toInt() > 0, 20000);
    const QVariantMap drawn = counts();
    // Two markers; one polyline for the route; two polygons, the circle and the rectangle; and one
    // label, since only the destination has one.
    QCOMPARE(drawn.value(QStringLiteral("markers")).toInt(), 2);
    QCOMPARE(drawn.value(QStringLiteral("polylines")).toInt(), 1);
    QCOMPARE(drawn.value(QStringLiteral("polygons")).toInt(), 2);
    QCOMPARE(drawn.value(QStringLiteral("labels")).toInt(), 1);
    QVERIFY(!m_tiles.requestsTo(QStringLiteral(".png")).isEmpty());

    // The label: bold caption, the address as text (no element made from it), yellow.
    QCOMPARE(evaluate(QStringLiteral("document.querySelector('.quillet-label').textContent")).toString(),
             QStringLiteral("Destination: <img src=x onerror=alert(1)>9 End Ave"));
    QCOMPARE(evaluate(QStringLiteral("document.querySelectorAll('.quillet-label img').length")).toInt(), 0);
    QCOMPARE(evaluate(QStringLiteral("document.querySelector('.quillet-label b').textContent")).toString(),
             QStringLiteral("Destination:"));
    QCOMPARE(evaluate(QStringLiteral("getComputedStyle(document.querySelector('.quillet-label')).backgroundColor")).toString(),
             QStringLiteral("rgb(255, 255, 0)"));
    // A marker sent with drop set gets the quillet-drop class.
    QCOMPARE(evaluate(QStringLiteral("document.querySelector('.leaflet-marker-icon[title=\"03801\"]').classList.contains('quillet-drop')")).toBool(),
             true);

    // Clearing removes what it names only.
    m_canvas->send(cmd::clear({QStringLiteral("polygons")}));
    QTRY_COMPARE(counts().value(QStringLiteral("polygons")).toInt(), 0);
    QCOMPARE(counts().value(QStringLiteral("markers")).toInt(), 2);
    // The rectangle is drawn again so that the screenshot shows it.
    m_canvas->send(cmd::rectangle(box, 0, 2, 1.0));

    // A look at the page (fit animation and tiles settled): it is drawn, not blank.
    QTest::qWait(1500);
    const QImage shot = m_canvas->grab().toImage();
    const QString file = QDir::current().filePath(QStringLiteral("webcanvas-smoke.png"));
    QVERIFY(shot.save(file));
    qInfo("map page saved to %s", qPrintable(file));
    QSet<QRgb> colours;
    // Samples every seventh pixel; more than 10 distinct colours means tiles and shapes were
    // drawn.
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            colours.insert(shot.pixel(x, y));
    QVERIFY2(colours.size() > 10, "the page shot is nearly one colour");
}

void WebCanvasTest::pageLoadsNothingElseAndStays()
{
    QVERIFY(m_canvas->isReady());
    // Cleared so that only requests made by the scripts below are counted.
    m_tiles.requests.clear();
    const QString tiles = m_tiles.origin();
    // The tile host itself serves no script, no data and no page; no other host serves
    // anything.
    evaluate(QStringLiteral("var s = document.createElement('script'); s.src = '%1/evil.js'; document.head.appendChild(s);"
                            "var i = document.createElement('img'); i.src = '%2/x.png'; document.body.appendChild(i);"
                            "fetch('%1/fetch').catch(function () {});"
                            "true")
                 .arg(tiles, m_elsewhere.origin()));
    // Tries to navigate away and to open a new window; the view must stay on its own page.
    evaluate(QStringLiteral("window.location.href = '%1/away'; true").arg(tiles));
    evaluate(QStringLiteral("window.open('%1/window'); true").arg(tiles));
    QTest::qWait(1500);
    QVERIFY(m_tiles.requestsTo(QStringLiteral("/evil.js")).isEmpty());
    QVERIFY(m_tiles.requestsTo(QStringLiteral("/fetch")).isEmpty());
    QVERIFY(m_tiles.requestsTo(QStringLiteral("/away")).isEmpty());
    QVERIFY(m_tiles.requestsTo(QStringLiteral("/window")).isEmpty());
    QVERIFY(m_elsewhere.requests.isEmpty());
    QCOMPARE(m_canvas->view()->url(), QUrl(QStringLiteral("qrc:/maps/map.html")));
    // The two markers from the first test are still there, so the page was not reloaded.
    QCOMPARE(counts().value(QStringLiteral("markers")).toInt(), 2); // the same page, still drawn
}

// A tile host that answers nothing usable: the map says so, once, in place of a blank
// grey area.
void WebCanvasTest::tilesThatCannotLoadAreSaidOnce()
{
    QCOMPARE(counts().value(QStringLiteral("notices")).toInt(), 0); // its tiles load
    // A second canvas whose tile paths all get 404; the shared canvas keeps the tile pattern it
    // was built with.
    m_settings.setValue(QStringLiteral("map/tileUrl"), m_tiles.origin() + QStringLiteral("/gone/{z}/{x}/{y}.png"));
    WebMapCanvas broken(m_settings);
    broken.resize(640, 480);
    broken.show();
    QSignalSpy ready(&broken, &WebMapCanvas::ready);
    // The page is loaded at once, since no command has been sent to this canvas.
    broken.prepare();
    QVERIFY(ready.wait(60000));
    // Returns the number of notices and the first notice's text, or a missing text when there is
    // none.
    const auto notices = [&broken] {
        QVariant result;
        bool done = false;
        broken.view()->page()->runJavaScript(
            QStringLiteral("[document.querySelectorAll('.quillet-notice').length,"
                           " (document.querySelector('.quillet-notice') || {}).textContent]"),
            [&](const QVariant &v) {
                result = v;
                done = true;
            });
        QTest::qWaitFor([&] { return done; }, 10000);
        return result.toList();
    };
    QTRY_COMPARE_WITH_TIMEOUT(notices().value(0).toInt(), 1, 20000);
    QVERIFY(!m_tiles.requestsTo(QStringLiteral(".png")).isEmpty());
    QVERIFY(notices().value(1).toString().startsWith(QStringLiteral("The map tiles could not be loaded")));
    // Panning makes more tiles fail, yet the notice count must stay at one.
    broken.send(cmd::pan({45.5, 8.0})); // more tiles fail: still one notice
    QTest::qWait(1500);
    QCOMPARE(notices().value(0).toInt(), 1);
    // Puts back the working tile pattern in the shared settings.
    m_settings.setValue(QStringLiteral("map/tileUrl"), m_tiles.origin() + QStringLiteral("/tiles/{z}/{x}/{y}.png"));
}

QUILLET_MAP_TEST_MAIN(WebCanvasTest)

#include "tst_webcanvas.moc"
