// The map and route windows, driven from the real main window's contacts tab, with a
// fake map service on 127.0.0.1 and a canvas that records what is drawn.

#include "fakemapservice.h"
#include "maptestmain.h"
#include "maptestdata.h"
#include "quillettest.h"

#include "appsettings.h"
#include "mapcanvas.h"
#include "mapoptn.h"
#include "mapservice.h"
#include "showmap.h"
#include "webmapcanvas.h"
#include "ui_TMapOptn1.h"
#include "ui_TPemmo1.h"
#include "ui_TShowMap1.h"

#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QtTest>

#include <algorithm>

#include <unistd.h>

using namespace maps;
using maptest::FakeMapService;
using maptest::Reply;
using maptest::Request;
using quillettest::RunningProgram;
using quillettest::Start;

namespace {

// Records each command sent to it, in order, and counts calls to prepare, so the tests can check
// what the map window would draw without a web view.
class RecordingCanvas : public MapCanvas {
public:
    void send(const QJsonObject &command) override { commands << command; }
    void prepare() override { ++prepared; }

    // Returns the "op" field of each recorded command in send order, so a whole sequence such as
    // marker then pan can be compared in one step; a command without "op" gives an empty string.
    QStringList ops() const
    {
        QStringList names;
        for (const QJsonObject &c : commands)
            names << c.value(QLatin1String("op")).toString();
        return names;
    }
    QList<QJsonObject> commands;
    int prepared = 0;
};

// Returns the text of every row of the list, top to bottom; an empty list gives an empty result.
QStringList lines(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Reads the "layers" array of a clear command and sorts it, so comparisons do not depend on the
// order the window names the layers; for example ["polylines", "markers", "polygons"] becomes
// markers, polygons, polylines.
QStringList clearedLayers(const QJsonObject &command)
{
    QStringList layers;
    for (const QJsonValue &v : command.value(QLatin1String("layers")).toArray())
        layers << v.toString();
    layers.sort();
    return layers;
}

} // namespace

class ShowMapTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowsAsDesigned_data();
    void windowsAsDesigned();
    void windowsKeepTheirControlsApart();
    void directionsKeepsToTheRight();
    void postalCodeOpensTheMap_data();
    void postalCodeOpensTheMap();
    void lookUpsAddMarkers();
    void typingDrawsOnlyTheNewestAnswer();
    void directionsListRoutesAndSteps_data();
    void directionsListRoutesAndSteps();
    void routeDrawnInOrder();
    void noRouteShowsTheMessage_data();
    void noRouteShowsTheMessage();
    void routesWithMissingParts();
    void directionsDisabledWhileAsking();
    void withoutKeyTheMapSaysSo();
    void exitHidesTheRouteWindow();
    void asRootTheMapSaysItCannotDraw();

private:
    // The contacts-tab field that the tests type postal codes into and double-click; after init it
    // holds "03801", the first contact's ZipCode.
    QLineEdit *edit7() const { return Pemmo1->ui->Edit7; }
    // Shows the map window, fills both address fields and clicks Directions, but does not wait for
    // the service's answer.
    void clickDirections(const QString &from, const QString &to);
    // Spies on directionsFound only from this call on and waits up to 5 s; returns false on
    // timeout. It catches the answer to an earlier click because that answer arrives through the
    // event loop, which runs only inside the wait.
    bool waitForDirections();

    // Made fresh in init and reset in cleanup, so each test function runs against a newly started
    // program.
    std::unique_ptr<RunningProgram> m_program;
    // Answers every request through its answer function, which init sets to a default and some
    // tests replace; requests keeps what was asked.
    FakeMapService m_service;
    // Lives as long as the test object, so init resets it before handing it to the map window
    // again.
    RecordingCanvas m_canvas;
};

void ShowMapTest::init()
{
    // Starting later lets the contacts table be written first, so the program reads these two rows
    // when it starts.
    m_program = std::make_unique<RunningProgram>(Start::Later);
    // Two contacts: the first has ZipCode 03801 and the second 62704. The "next contact" rows and
    // the look-up tests depend on this order.
    quillettest::writeTable(m_program->path(QStringLiteral("Addresses.cds")), layouts::contacts(),
                            {{{"LastName", "Lindqvist"}, {"FirstName", "Maja"}, {"ZipCode", "03801"}},
                             {{"LastName", "Okafor"}, {"FirstName", "Daniel"}, {"ZipCode", "62704"}}});
    m_program->start();
    Pemmo1->show();
    // Both windows must exist before the recording canvas can be put into the map window.
    QVERIFY(programblock::windows().ShowMap1 && programblock::windows().MapOptn1);
    // Clears the commands and the prepare count left over from the previous test function.
    m_canvas = RecordingCanvas{};
    programblock::windows().ShowMap1->setCanvas(&m_canvas);
    // Points the program at the fake service and gives it a non-empty key; withoutKeyTheMapSaysSo
    // changes both values.
    Pemmo1->state().settings.setValue(QStringLiteral("map/serviceUrl"), m_service.serviceUrl());
    Pemmo1->state().settings.setValue(QStringLiteral("map/apiKey"), QStringLiteral("test-key"));
    m_service.requests.clear();
    // Default answers: a path ending in directions/json gets the two sample routes, and any other
    // path gets a place found at 43.07, -70.76.
    m_service.answer = [](const Request &r) {
        return r.path.endsWith(QLatin1String("directions/json")) ? FakeMapService::json(maptest::sampleDirections())
                                                                 : FakeMapService::json(maptest::geocodeFound(43.07, -70.76));
    };
}

void ShowMapTest::cleanup()
{
    // Ends the program before the next init starts another one.
    m_program.reset();
    // directionsListRoutesAndSteps changes the default locale, so it is set back to C here.
    QLocale::setDefault(QLocale::c());
}

void ShowMapTest::clickDirections(const QString &from, const QString &to)
{
    programblock::windows().ShowMap1->show();
    programblock::windows().ShowMap1->ui->EditFrom->setText(from);
    programblock::windows().ShowMap1->ui->EditTo->setText(to);
    QTest::mouseClick(programblock::windows().ShowMap1->ui->DirectnBtn, Qt::LeftButton);
}

bool ShowMapTest::waitForDirections()
{
    QSignalSpy answered(&programblock::windows().ShowMap1->service(), &MapServiceClient::directionsFound);
    return answered.wait(5000);
}

// ---- the two windows as the user sees them ----------------------------------------------

void ShowMapTest::windowsAsDesigned_data()
{
    // Each row names a window ("map" or "routes"), a control's object name, its expected caption,
    // and whether it shows once the window is open.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");

    // Rows are named like "map EditFrom"; shown defaults to true, so only the hidden controls pass
    // false.
    const auto row = [](const char *window, const char *name, const char *text, bool shown = true) {
        QTest::addRow("%s %s", window, name) << window << name << text << shown;
    };
    row("map", "TShowMap1", "Show Location of Address");
    row("map", "ToolBar1", "");
    row("map", "Label23", "From:");
    row("map", "EditFrom", "");
    row("map", "Label36", "To:");
    row("map", "EditTo", "");
    row("map", "DirectnBtn", "Directions");
    // The notice stays hidden until there is something to report, such as a missing key or a
    // failed request.
    row("map", "MapNotice", "", false);
    row("routes", "TMapOptn1", "Map Options");
    row("routes", "Panel8", "");
    row("routes", "Label37", "Suggested Routes");
    row("routes", "ListBox4", "");
    row("routes", "Label38", "Detail Directions");
    row("routes", "ListBox5", "");
    row("routes", "ExitBtn", "Exit");
    // The rest of the route window's design (Panel9, satellite view, marker on click, the second
    // Exit) exists but stays hidden.
    row("routes", "Panel9", "", false);
    row("routes", "RadioButton2", "Satellite View", false);
    row("routes", "CheckBox12", "Add marker on map click", false);
    row("routes", "ExitBtn2", "Exit", false);
}

void ShowMapTest::windowsAsDesigned()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    // "map" picks ShowMap1 and any other value picks MapOptn1.
    QDialog *w = window == QLatin1String("map") ? static_cast<QDialog *>(programblock::windows().ShowMap1) : static_cast<QDialog *>(programblock::windows().MapOptn1);
    w->show();
    // A row that names the window itself checks the window's title rather than a child.
    QWidget *c = w->objectName() == name ? w : w->findChild<QWidget *>(name);
    QVERIFY2(c, qPrintable(name));
    // Text is compared only for the window title and for buttons or labels whose expected text is
    // not empty; other controls are checked for existence and visibility only.
    if (c == w)
        QCOMPARE(w->windowTitle(), text);
    else if (auto *button = qobject_cast<QAbstractButton *>(c); button && !text.isEmpty())
        QCOMPARE(button->text(), text);
    else if (auto *label = qobject_cast<QLabel *>(c); label && !text.isEmpty())
        QCOMPARE(label->text(), text);
    QCOMPARE(c->isVisible(), shown);
    // Keeps the right edge at 302, the top at 422 and the height at 24. If "Exit" needs a width of
    // 40, for example, x becomes 262.
    if (name == QLatin1String("ExitBtn")) {
        // The design's 24 x 24 at (278, 422), widened to the left as far as "Exit" needs.
        QCOMPARE(c->x() + c->width(), 278 + 24);
        QCOMPARE(c->y(), 422);
        QCOMPARE(c->height(), 24);
        QVERIFY(c->width() >= std::max(24, c->sizeHint().width()));
    }
}

// In both windows as they first open, every shown control lies inside its window and
// none covers another (a label by its text); the map's tool bar reads "From:", its address, "To:", its address
// and "Directions", left to right along its top, and the route window lists the routes
// above the directions and "Exit" below them.
void ShowMapTest::windowsKeepTheirControlsApart()
{
    // Each entry lists a window's shown controls in reading order; across says whether that order
    // runs left to right (true) or top to bottom.
    const struct {
        QDialog *window;
        QStringList order; // the shown controls, left to right or top to bottom
        bool across;
    } windows[] = {
        {programblock::windows().ShowMap1, {"Label23", "EditFrom", "Label36", "EditTo", "DirectnBtn"}, true},
        {programblock::windows().MapOptn1, {"Label37", "ListBox4", "Label38", "ListBox5", "ExitBtn"}, false},
    };
    for (const auto &w : windows) {
        w.window->show();
        // Waiting until the window is exposed lets the layouts set the final geometry before it is
        // measured.
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QList<QRect> placed;
        for (const QString &name : w.order) {
            auto *c = w.window->findChild<QWidget *>(name);
            QVERIFY2(c && c->isVisible(), qPrintable(name));
            // Puts the control's rectangle into window coordinates, so controls with different
            // parents can be compared.
            QRect r(c->mapTo(w.window, QPoint(0, 0)), c->size());
            if (auto *label = qobject_cast<QLabel *>(c)) // what shows of a label is its text
                r = label->style()
                        ->itemTextRect(label->fontMetrics(), label->contentsRect(), label->alignment(), true,
                                       label->text())
                        .translated(r.topLeft());
            // Each control must have a non-empty area that lies wholly inside its window.
            QVERIFY2(!r.isEmpty() && w.window->rect().contains(r), qPrintable(name));
            // (A right-aligned caption may end on the edge pixel of the field it names.)
            for (const QRect &before : placed) {
                // An overlap of one pixel row or column passes, for example a shared strip of 1 x
                // 20, but a 2 x 2 overlap fails.
                const QRect shared = before.intersected(r);
                QVERIFY2(shared.width() <= 1 || shared.height() <= 1, qPrintable(name));
            }
            // Each control must start at or after the far edge of the one before it. QRect's
            // right() and bottom() are the last pixel, so the two may share that one pixel.
            if (!placed.isEmpty())
                QVERIFY2(w.across ? placed.last().right() <= r.left() : placed.last().bottom() <= r.top(),
                         qPrintable(name));
            placed << r;
        }
    }
    // The Directions button's rectangle, in window coordinates, must lie within the tool bar's
    // geometry.
    QVERIFY(programblock::windows().ShowMap1->ui->ToolBar1->geometry().contains(
        QRect(programblock::windows().ShowMap1->ui->DirectnBtn->mapTo(programblock::windows().ShowMap1, QPoint(0, 0)), programblock::windows().ShowMap1->ui->DirectnBtn->size())));
}

void ShowMapTest::directionsKeepsToTheRight()
{
    programblock::windows().ShowMap1->show();
    // The design is 762 wide with Directions at x = 546, which is 216 from the right edge. At 900
    // wide the button should keep that distance and sit at 684, while EditTo keeps its x of 338 on
    // the left. QTRY waits for the resize to be laid out.
    programblock::windows().ShowMap1->resize(900, 480);
    QTRY_COMPARE(programblock::windows().ShowMap1->ui->DirectnBtn->x(), 900 - 762 + 546);
    QCOMPARE(programblock::windows().ShowMap1->ui->EditTo->x(), 338);
}

// ---- opening the map from the contacts tab ----------------------------------------------

void ShowMapTest::postalCodeOpensTheMap_data()
{
    // Rows in pairs: skip sets SKIP_FLG only while the action runs, and noReload sets the
    // CHKNEWMAPNO box.
    QTest::addColumn<bool>("skip");     // SKIP_FLG
    QTest::addColumn<bool>("noReload"); // CHKNEWMAPNO
    QTest::addColumn<QString>("how");   // "type" the text, "next" contact, "dblclick" with the text
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("asked"); // the text looked up

    // Typing or moving to the next contact opens the map only when the box is clear, no load is
    // running and the text is not blank. A double click opens it in every case.
    QTest::newRow("typed, box ticked") << false << true << "type" << "10115" << false << "";
    QTest::newRow("typed, box clear") << false << false << "type" << "10115" << true << "10115";
    // The text is looked up untrimmed, blanks and all; text made only of blanks opens nothing.
    QTest::newRow("typed with blanks: sent as typed") << false << false << "type" << " 10115 " << true << " 10115 ";
    QTest::newRow("typed blanks only") << false << false << "type" << "   " << false << "";
    QTest::newRow("typed while loading") << true << false << "type" << "10115" << false << "";
    QTest::newRow("next contact, box ticked") << false << true << "next" << "" << false << "";
    QTest::newRow("next contact, box clear") << false << false << "next" << "" << true << "62704";
    QTest::newRow("next contact while loading") << true << false << "next" << "" << false << "";
    QTest::newRow("double click, box ticked") << false << true << "dblclick" << "03801" << true << "03801";
    QTest::newRow("double click on a blank code") << false << true << "dblclick" << "" << true << "";
    QTest::newRow("double click while loading") << true << false << "dblclick" << "03801" << true << "03801";
}

void ShowMapTest::postalCodeOpensTheMap()
{
    QFETCH(bool, skip);
    QFETCH(bool, noReload);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(bool, opens);
    QFETCH(QString, asked);

    // Starting state that every row relies on: the first contact is shown, the box is ticked and
    // the map window is closed.
    QCOMPARE(edit7()->text(), QStringLiteral("03801")); // the first contact
    QVERIFY(Pemmo1->ui->CHKNEWMAPNO->isChecked());       // ticked at start
    QVERIFY(!programblock::windows().ShowMap1->isVisible());
    Pemmo1->ui->CHKNEWMAPNO->setChecked(noReload);
    // For a double click the field gets the row's text first, with signals blocked, so filling it
    // does not itself count as typing.
    if (how == QLatin1String("dblclick") && edit7()->text() != text) {
        const QSignalBlocker quiet(edit7()); // the text is there before the test
        edit7()->setText(text);
    }
    // SKIP_FLG is raised only around the action and dropped at once, so it cannot leak into the
    // checks.
    Pemmo1->state().SKIP_FLG = skip;
    if (how == QLatin1String("type"))
        edit7()->setText(text);
    else if (how == QLatin1String("next"))
        Pemmo1->TNextBtnClick();
    else
        QTest::mouseDClick(edit7(), Qt::LeftButton);
    Pemmo1->state().SKIP_FLG = false;
    if (how == QLatin1String("next"))
        QCOMPARE(edit7()->text(), QStringLiteral("62704"));

    QCOMPARE(programblock::windows().ShowMap1->isVisible(), opens);
    // Exactly one geocode request is expected, carrying the address as it was asked. QTRY is
    // needed because the request is sent asynchronously.
    if (opens) {
        QTRY_COMPARE(m_service.requests.size(), 1);
        QCOMPARE(m_service.requests.first().path, QStringLiteral("/maps/api/geocode/json"));
        QCOMPARE(m_service.requests.first().value(QStringLiteral("address")), asked);
    } else {
        // Waiting 100 ms gives any stray request time to reach the service. The canvas must also
        // never have been prepared.
        QTest::qWait(100);
        QCOMPARE(m_service.requests.size(), 0);
        QCOMPARE(m_canvas.prepared, 0);
    }
}

void ShowMapTest::lookUpsAddMarkers()
{
    QSignalSpy answered(&programblock::windows().ShowMap1->service(), &MapServiceClient::geocoded);
    // The box is ticked at start, so only a double click triggers this first look-up; the default
    // answer places it at 43.07, -70.76.
    QTest::mouseDClick(edit7(), Qt::LeftButton);
    QVERIFY(answered.wait(5000));
    QVERIFY(m_canvas.prepared > 0);
    QCOMPARE(m_canvas.ops(), (QStringList{"marker", "pan"}));
    const QJsonObject marker = m_canvas.commands.at(0);
    QCOMPARE(marker.value("title").toString(), QStringLiteral("03801"));
    QCOMPARE(marker.value("lat").toDouble(), 43.07);
    QCOMPARE(marker.value("lng").toDouble(), -70.76);
    // Markers from a look-up can be dragged, drop in, and carry no label, unlike the route's start
    // and destination markers.
    QCOMPARE(marker.value("draggable").toBool(), true);
    QCOMPARE(marker.value("drop").toBool(), true);
    QVERIFY(!marker.contains("label"));
    QCOMPARE(m_canvas.commands.at(1).value("lat").toDouble(), 43.07);

    // Markers of earlier look-ups stay; a place not found adds nothing and says nothing.
    Pemmo1->ui->CHKNEWMAPNO->setChecked(false);
    Pemmo1->TNextBtnClick();
    QVERIFY(answered.wait(5000));
    QCOMPARE(m_canvas.ops(), (QStringList{"marker", "pan", "marker", "pan"}));
    // From here every look-up finds nothing, so the next move must draw nothing.
    m_service.answer = [](const Request &) { return FakeMapService::json(maptest::statusOnly("ZERO_RESULTS")); };
    Pemmo1->TPreviousBtnClick();
    QVERIFY(answered.wait(5000));
    // The two earlier marker and pan pairs remain, and nothing was added.
    QCOMPARE(m_canvas.commands.size(), 4);
    QVERIFY(programblock::windows().ShowMap1->ui->MapNotice->isHidden());
    QVERIFY(!programblock::windows().ShowMap1->findChild<QMessageBox *>());
}

// Each typed character looks the text up; an answer overtaken by a newer look-up is never
// drawn, even when it arrives after the newer one.
void ShowMapTest::typingDrawsOnlyTheNewestAnswer()
{
    // Each answer's latitude is the length of the address, so the marker shows which look-up was
    // drawn. The one-character address gets 400 as its second argument, which delays that answer
    // until after newer ones.
    m_service.answer = [](const Request &r) {
        const QString asked = r.value(QStringLiteral("address"));
        return FakeMapService::json(maptest::geocodeFound(asked.size(), 1), asked == QLatin1String("1") ? 400 : 0);
    };
    Pemmo1->ui->CHKNEWMAPNO->setChecked(false);
    edit7()->clear();
    edit7()->setFocus();
    QTest::keyClicks(edit7(), QStringLiteral("1"));
    QTRY_COMPARE(m_service.requests.size(), 1);
    // Typing "01" after "1" makes the field read "101"; only that newest look-up may reach the
    // canvas.
    QTest::keyClicks(edit7(), QStringLiteral("01"));
    QTRY_COMPARE(m_canvas.commands.size(), 2);
    QTest::qWait(700); // the first answer was due by now
    QCOMPARE(m_canvas.ops(), (QStringList{"marker", "pan"}));
    // Latitude 3.0 is the length of "101", so neither the answer for "1" nor the one for "10" was
    // drawn.
    QCOMPARE(m_canvas.commands.first().value("title").toString(), QStringLiteral("101"));
    QCOMPARE(m_canvas.commands.first().value("lat").toDouble(), 3.0);
    // At least "1" and one later text must have been asked for; the exact count is not fixed.
    QVERIFY(m_service.requests.size() >= 2);
    QVERIFY(programblock::windows().ShowMap1->ui->MapNotice->isHidden()); // a look-up given up is no fault
}

// ---- directions ----------------------------------------------------------------------------

void ShowMapTest::directionsListRoutesAndSteps_data()
{
    // The same two routes in two locales: the distance always has two decimals, with the locale's
    // decimal sign, for example 2.35 against 2,35.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("secondLine");
    QTest::newRow("English") << "en_US" << "SP23: 2.35 km, 10 mins" << "Strada Alta: 5.00 km, 1.50 h";
    QTest::newRow("German") << "de_DE" << "SP23: 2,35 km, 10 mins" << "Strada Alta: 5,00 km, 1,50 h";
}

void ShowMapTest::directionsListRoutesAndSteps()
{
    QFETCH(QString, locale);
    QFETCH(QString, firstLine);
    QFETCH(QString, secondLine);
    // Applies to the whole program until cleanup sets the default back to C.
    QLocale::setDefault(QLocale(locale));
    clickDirections(QStringLiteral("1 Start St"), QStringLiteral("9 End Ave"));
    QVERIFY(waitForDirections());
    QCOMPARE(m_service.requests.first().value(QStringLiteral("origin")), QStringLiteral("1 Start St"));
    QCOMPARE(m_service.requests.first().value(QStringLiteral("destination")), QStringLiteral("9 End Ave"));

    // Finding routes shows the route window and selects the first route.
    QVERIFY(programblock::windows().MapOptn1->isVisible());
    QVERIFY(programblock::windows().MapOptn1->ui->Panel8->isVisible());
    QCOMPARE(lines(programblock::windows().MapOptn1->ui->ListBox4), (QStringList{firstLine, secondLine}));
    QCOMPARE(programblock::windows().MapOptn1->ui->ListBox4->currentRow(), 0);
    // The service's markup shown as text.
    QCOMPARE(lines(programblock::windows().MapOptn1->ui->ListBox5),
             (QStringList{"Head north on Start St", "Turn right onto Via Roma & go on Pass by the church (on the left)",
                          "Arrive at 9 End Ave"}));
    // The map window keeps both routes, not only the one on display.
    QCOMPARE(programblock::windows().ShowMap1->directions().size(), 2);

    // Choosing another route shows its steps (both legs) and draws it.
    m_canvas.commands.clear();
    programblock::windows().MapOptn1->ui->ListBox4->setCurrentRow(1);
    QCOMPARE(lines(programblock::windows().MapOptn1->ui->ListBox5), (QStringList{"Take the old road", "Cross the bridge"}));
    QCOMPARE(m_canvas.ops().first(), QStringLiteral("clear"));
    QCOMPARE(m_canvas.ops().last(), QStringLiteral("rectangle"));
}

void ShowMapTest::routeDrawnInOrder()
{
    clickDirections(QStringLiteral("A"), QStringLiteral("B"));
    // The map is cleared at once, before the service answers.
    QCOMPARE(m_canvas.ops(), QStringList{"clear"});
    // The first clear covers all three layers, so the map is empty while the request is in flight.
    QCOMPARE(clearedLayers(m_canvas.commands.first()), (QStringList{"markers", "polygons", "polylines"}));
    QVERIFY(waitForDirections());

    // After the answer: the shapes are cleared, the map is fitted to the bounds, the route line is
    // drawn, then the markers are cleared and redrawn, followed by the two circles and the bounds
    // frame.
    QCOMPARE(m_canvas.ops(), (QStringList{"clear", "clear", "fitBounds", "route", "clear", "marker", "marker", "circle",
                                          "circle", "rectangle"}));
    const QList<QJsonObject> &c = m_canvas.commands;
    // This clear spares markers; they are cleared on their own just before the start and
    // destination markers go on.
    QCOMPARE(clearedLayers(c[1]), (QStringList{"polygons", "polylines"}));
    // The fit uses the route's bounds, here north 45.03 and west 6.99.
    QCOMPARE(c[2].value("north").toDouble(), 45.03);
    QCOMPARE(c[2].value("west").toDouble(), 6.99);
    QCOMPARE(c[3].value("points").toArray().size(), 3);
    QCOMPARE(clearedLayers(c[4]), QStringList{"markers"});

    // The start marker cannot be dragged; its label is one plain text without a bold part and uses
    // the map's own colours.
    QCOMPARE(c[5].value("title").toString(), QStringLiteral("Start Location"));
    QCOMPARE(c[5].value("draggable").toBool(), false);
    QCOMPARE(c[5].value("lat").toDouble(), 45.0);
    QCOMPARE(c[5].value("label").toObject().value("text").toString(), QStringLiteral("Start Location: 1 Start St, Town"));
    QCOMPARE(c[5].value("label").toObject().value("bold").toString(), QString());
    QVERIFY(!c[5].contains("labelStyle")); // the map's own label colours

    // The destination's label is split into a bold caption and the address, which begins with a
    // space, and is drawn yellow with red border and text at size 14.
    QCOMPARE(c[6].value("title").toString(), QStringLiteral("Destination"));
    QCOMPARE(c[6].value("draggable").toBool(), false);
    QCOMPARE(c[6].value("lng").toDouble(), 7.03);
    QCOMPARE(c[6].value("label").toObject().value("bold").toString(), QStringLiteral("Destination:"));
    QCOMPARE(c[6].value("label").toObject().value("text").toString(), QStringLiteral(" 9 End Ave, City"));
    const QJsonObject style = c[6].value("labelStyle").toObject();
    QCOMPARE(style.value("background").toString(), QStringLiteral("rgba(255,255,0,1)"));
    QCOMPARE(style.value("border").toString(), QStringLiteral("rgba(255,0,0,1)"));
    QCOMPARE(style.value("color").toString(), QStringLiteral("rgba(255,0,0,1)"));
    QCOMPARE(style.value("fontSize").toInt(), 14);

    // Circles of a tenth of the leg's 2345 m, truncated; then the frame of the bounds.
    for (int i : {7, 8}) {
        QCOMPARE(c[i].value("radius").toDouble(), 234.0);
        QCOMPARE(c[i].value("fillOpacity").toDouble(), 0.5);
        QCOMPARE(c[i].value("weight").toInt(), 2);
    }
    // One circle at the start (45.0) and one at the destination (45.02).
    QCOMPARE(c[7].value("lat").toDouble(), 45.0);
    QCOMPARE(c[8].value("lat").toDouble(), 45.02);
    // The rectangle is an unfilled frame, weight 2, fully opaque, around the bounds; its south
    // edge is 44.99.
    QCOMPARE(c[9].value("fillOpacity").toDouble(), 0.0);
    QCOMPARE(c[9].value("weight").toInt(), 2);
    QCOMPARE(c[9].value("opacity").toDouble(), 1.0);
    QCOMPARE(c[9].value("south").toDouble(), 44.99);
}

void ShowMapTest::noRouteShowsTheMessage_data()
{
    // Each row gives a body and HTTP status for the second Directions click, the expected message
    // box text (empty means no box), and a part of the notice (empty means it stays hidden).
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("message"); // the box's text, or empty for none
    QTest::addColumn<QString>("notice");  // part of the notice, or empty for none
    // Turns a JSON object into compact bytes for the reply body.
    const auto bytes = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    const QString notFound = QStringLiteral("\"From\" or \"To\" location not found.");
    QTest::newRow("no route") << bytes(maptest::statusOnly("ZERO_RESULTS")) << 200 << notFound << "";
    QTest::newRow("place not found") << bytes(maptest::statusOnly("NOT_FOUND")) << 200 << notFound << "";
    // The service refused: what happened, not "not found".
    QTest::newRow("key refused") << bytes(maptest::statusOnly("REQUEST_DENIED", "Bad key.")) << 200
                                 << "The map service answered REQUEST_DENIED: Bad key." << "REQUEST_DENIED: Bad key.";
    QTest::newRow("over the limit") << bytes(maptest::statusOnly("OVER_QUERY_LIMIT", "You have exceeded your daily "
                                                                                     "request quota for this API."))
                                    << 200
                                    << "The map service answered OVER_QUERY_LIMIT: You have exceeded your daily "
                                       "request quota for this API."
                                    << "OVER_QUERY_LIMIT";
    // An OK status with no routes is treated the same as a place not found.
    QTest::newRow("OK without routes") << QByteArray(R"({"status":"OK"})") << 200 << notFound << "";
    // No answer from the service: it never looked at the places.
    QTest::newRow("service failed") << QByteArray() << 502 << QString() << "HTTP 502";
}

void ShowMapTest::noRouteShowsTheMessage()
{
    QFETCH(QByteArray, json);
    QFETCH(int, httpStatus);
    QFETCH(QString, message);
    QFETCH(QString, notice);

    // A good answer first fills both lists (2 routes, 3 steps); hiding the route window and
    // clearing the canvas then separates the failure's own effects.
    clickDirections(QStringLiteral("A"), QStringLiteral("B"));
    QVERIFY(waitForDirections());
    programblock::windows().MapOptn1->hide();
    m_canvas.commands.clear();
    // Every later request gets this row's body and status, with no delay.
    m_service.answer = [json, httpStatus](const Request &) { return Reply{json, 0, httpStatus}; };
    QTest::mouseClick(programblock::windows().ShowMap1->ui->DirectnBtn, Qt::LeftButton);
    QVERIFY(waitForDirections());

    auto *box = programblock::windows().ShowMap1->findChild<QMessageBox *>();
    // A box exists exactly when the row expects a message.
    QCOMPARE(box != nullptr, !message.isEmpty());
    if (box) {
        QCOMPARE(box->text(), message);
        // A plain box with only an OK button and no icon.
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        // Clicking OK must close the box and remove it from the window's children.
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!programblock::windows().ShowMap1->findChild<QMessageBox *>());
    }
    QCOMPARE(programblock::windows().ShowMap1->ui->MapNotice->isVisible(), !notice.isEmpty());
    if (!notice.isEmpty())
        QVERIFY2(programblock::windows().ShowMap1->ui->MapNotice->text().contains(notice), qPrintable(programblock::windows().ShowMap1->ui->MapNotice->text()));
    // The map was cleared and stays empty; the route window keeps its lists, shown or not.
    QCOMPARE(m_canvas.ops(), QStringList{"clear"});
    QVERIFY(!programblock::windows().MapOptn1->isVisible());
    QCOMPARE(programblock::windows().MapOptn1->ui->ListBox4->count(), 2);
    QCOMPARE(programblock::windows().MapOptn1->ui->ListBox5->count(), 3);
    // The routes stay behind those lines: choosing one shows its steps and draws it.
    programblock::windows().MapOptn1->ui->ListBox4->setCurrentRow(1);
    QCOMPARE(lines(programblock::windows().MapOptn1->ui->ListBox5), (QStringList{"Take the old road", "Cross the bridge"}));
    QCOMPARE(m_canvas.ops().first(), QStringLiteral("clear"));
    QVERIFY(m_canvas.ops().contains(QStringLiteral("route")));
}

// A route without legs, bounds or line, and a leg without its start and with a step that
// has no instructions: listed and drawn as far as they go.
void ShowMapTest::routesWithMissingParts()
{
    // One leg of 800 m whose start is an empty object and that has a single step with markup in
    // it.
    QJsonObject partial = maptest::leg(800, "0.8 km", 120, "2 mins", "", "Harbour", QJsonObject{},
                                       maptest::latLng(45.02, 7.03), {"Go <b>on</b>"});
    QJsonArray steps = partial.value("steps").toArray();
    // A second step with no instructions, which must not produce a line in the list.
    steps.append(QJsonObject{{"travel_mode", "DRIVING"}});
    partial["steps"] = steps;
    QJsonObject withoutBounds = maptest::route("Partial", maptest::sampleLine(), QJsonArray{partial});
    withoutBounds.remove("bounds");
    // The first route has only a summary: no legs, bounds or line.
    const QJsonObject answer{{"status", "OK"},
                             {"routes", QJsonArray{QJsonObject{{"summary", "Bare"}}, withoutBounds}}};
    m_service.answer = [answer](const Request &) { return FakeMapService::json(answer); };

    clickDirections(QStringLiteral("A"), QStringLiteral("B"));
    QVERIFY(waitForDirections());
    // The bare route lists zero distance and zero time. The partial route lists its single leg's
    // 0.80 km and the leg's own "2 mins".
    QCOMPARE(lines(programblock::windows().MapOptn1->ui->ListBox4), (QStringList{"Bare: 0.00 km, 0.00 h", "Partial: 0.80 km, 2 mins"}));
    QCOMPARE(programblock::windows().MapOptn1->ui->ListBox5->count(), 0);
    // The first route is selected; with nothing to draw it leaves only the three clears.
    QCOMPARE(m_canvas.ops(), (QStringList{"clear", "clear", "clear"}));

    m_canvas.commands.clear();
    programblock::windows().MapOptn1->ui->ListBox4->setCurrentRow(1);
    // The markup is removed from "Go <b>on</b>", and the step without instructions is left out.
    QCOMPARE(lines(programblock::windows().MapOptn1->ui->ListBox5), QStringList{"Go on"});
    // Bounds taken around the line; no start marker or circle without a start.
    QCOMPARE(m_canvas.ops(), (QStringList{"clear", "fitBounds", "route", "clear", "marker", "circle", "rectangle"}));
    // Bounds taken from the line's points: north 45.02, south 45.0, east 7.03.
    QCOMPARE(m_canvas.commands[1].value("north").toDouble(), 45.02);
    QCOMPARE(m_canvas.commands[1].value("south").toDouble(), 45.0);
    QCOMPARE(m_canvas.commands[1].value("east").toDouble(), 7.03);
    QCOMPARE(m_canvas.commands[4].value("title").toString(), QStringLiteral("Destination"));
    // A tenth of the leg's 800 m gives a radius of 80.
    QCOMPARE(m_canvas.commands[5].value("radius").toDouble(), 80.0);
}

void ShowMapTest::directionsDisabledWhileAsking()
{
    // Both directions answers come with a delay, so the button can be checked while the request is
    // pending.
    m_service.answer = [](const Request &) { return FakeMapService::json(maptest::sampleDirections(), 300); };
    clickDirections(QStringLiteral("A"), QStringLiteral("B"));
    QVERIFY(!programblock::windows().ShowMap1->ui->DirectnBtn->isEnabled());
    QVERIFY(programblock::windows().ShowMap1->ui->EditFrom->isEnabled()); // the window stays usable
    QVERIFY(waitForDirections());
    // The button is enabled again once the answer has come.
    QVERIFY(programblock::windows().ShowMap1->ui->DirectnBtn->isEnabled());
    QCOMPARE(programblock::windows().MapOptn1->ui->ListBox4->count(), 2);
}

void ShowMapTest::withoutKeyTheMapSaysSo()
{
    // An empty key: the map must open, say why it cannot look anything up, and send nothing.
    Pemmo1->state().settings.setValue(QStringLiteral("map/apiKey"), QString());
    QTest::mouseDClick(edit7(), Qt::LeftButton);
    QVERIFY(programblock::windows().ShowMap1->isVisible());
    QVERIFY(programblock::windows().ShowMap1->ui->MapNotice->isVisible());
    QVERIFY(programblock::windows().ShowMap1->ui->MapNotice->text().contains(QStringLiteral("apiKey=")));
    // The notice names the settings file the key belongs in.
    QVERIFY(programblock::windows().ShowMap1->ui->MapNotice->text().contains(Pemmo1->state().settings.fileName()));
    QTest::mouseClick(programblock::windows().ShowMap1->ui->DirectnBtn, Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(m_service.requests.size(), 0);
    QVERIFY(!programblock::windows().ShowMap1->findChild<QMessageBox *>());
    // Refusing to send leaves the button usable and shows no message box.
    QVERIFY(programblock::windows().ShowMap1->ui->DirectnBtn->isEnabled());

    // A plain-http service elsewhere is refused the same way: nothing is sent.
    Pemmo1->state().settings.setValue(QStringLiteral("map/apiKey"), QStringLiteral("test-key"));
    // A plain-http address that is not the local fake service.
    Pemmo1->state().settings.setValue(QStringLiteral("map/serviceUrl"), QStringLiteral("http://maps.example.org/api"));
    QTest::mouseClick(programblock::windows().ShowMap1->ui->DirectnBtn, Qt::LeftButton);
    QVERIFY(programblock::windows().ShowMap1->ui->MapNotice->text().contains(QStringLiteral("serviceUrl")));

    // With a key and an accepted address the notice goes.
    Pemmo1->state().settings.setValue(QStringLiteral("map/serviceUrl"), m_service.serviceUrl());
    QTest::mouseClick(programblock::windows().ShowMap1->ui->DirectnBtn, Qt::LeftButton);
    QVERIFY(waitForDirections());
    QVERIFY(programblock::windows().ShowMap1->ui->MapNotice->isHidden());
    // Only this last click reached the service; the double click and the two refused clicks sent
    // nothing.
    QCOMPARE(m_service.requests.size(), 1);
}

void ShowMapTest::exitHidesTheRouteWindow()
{
    // The guarded pointer turns null if the window is deleted, which the checks below rule out.
    QPointer<TMapOptn1> routes = programblock::windows().MapOptn1;
    routes->show();
    QTest::mouseClick(routes->ui->ExitBtn, Qt::LeftButton);
    // Carries out any pending deleteLater, so a window deleted by Exit would already be gone when
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(routes);
    QVERIFY(routes->isHidden());
    // Shown again by the next "Directions" that finds routes.
    clickDirections(QStringLiteral("A"), QStringLiteral("B"));
    QVERIFY(waitForDirections());
    QVERIFY(routes->isVisible());
}

// The web engine would end the program when started as root with its sandbox on; the map
// window says why there is no map instead, and the look-ups go on.
void ShowMapTest::asRootTheMapSaysItCannotDraw()
{
    // Runs only when the process is root and the web engine reports that it cannot run.
    if (geteuid() != 0 || WebMapCanvas::engineCanRun())
        QSKIP("runs as root with the web engine's sandbox on only");
    // Without the recording canvas the window falls back to its own web canvas.
    programblock::windows().ShowMap1->setCanvas(nullptr);
    QSignalSpy answered(&programblock::windows().ShowMap1->service(), &MapServiceClient::geocoded);
    QTest::mouseDClick(edit7(), Qt::LeftButton);
    QVERIFY(answered.wait(5000));
    // No web view was created, yet the look-up still finished.
    QVERIFY(!programblock::windows().ShowMap1->webCanvas()->view());
    auto *notice = programblock::windows().ShowMap1->findChild<QLabel *>(QStringLiteral("MapUnavailable"));
    QVERIFY(notice && notice->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("root")));
    // Directions still reach the service and fill the route list.
    clickDirections(QStringLiteral("A"), QStringLiteral("B"));
    QVERIFY(waitForDirections());
    QCOMPARE(programblock::windows().MapOptn1->ui->ListBox4->count(), 2);
}

QUILLET_MAP_TEST_MAIN(ShowMapTest)

#include "tst_showmap.moc"
