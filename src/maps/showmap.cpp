/*
 * Finds a contact's postal code on the map and draws driving routes, with answers arriving from
 * `MapServiceClient` signals. A look-up or a "Directions" click first prepares the canvas, then
 * checks the service config: any problem goes to `MapNotice` instead of a request. Found places
 * become markers. Found routes are kept in `m_directions` and `m_listed`, and listed one line each
 * in the route window's ListBox4. The current row of ListBox4 selects which route
 * `DisplayRouteDetails` lists as steps and `DisplayRoute` draws. `m_filling` keeps the refill of
 * that list from redrawing once per row.
 */
#include "showmap.h"

#include "ui_TMapOptn1.h"
#include "ui_TShowMap1.h"

#include "appstate.h"
#include "mapcanvas.h"
#include "mapoptn.h"
#include "mapservice.h"
#include "webmapcanvas.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScopedValueRollback>

using namespace maps;

namespace {

const QString NotFoundMessage = QStringLiteral("\"From\" or \"To\" location not found.");

// DirectnBtn keeps its distance from the tool bar's right edge.
constexpr int DirectnBtnRightGap = 762 - 546;

} // namespace

// The route window is referenced, not owned, and must outlive this window, since its list's signal
// is connected here.
TShowMap1::TShowMap1(quillet::AppState &state, TMapOptn1 &mapOptions, ContactsTab contacts,
                     QWidget *styleSource, QWidget *parent)
    : QDialog(parent),
      ui(new Ui::TShowMap1),
      m_state(state),
      m_options(mapOptions),
      m_edit7(contacts.Edit7),
      m_noReload(contacts.CHKNEWMAPNO),
      m_styleSource(styleSource)
{
    ui->setupUi(this);
    setModal(false);
    // Shown while the user types a postal code: the typing stays in the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    ui->MapNotice->hide();
    // The filter watches the tool bar's resizes to keep `DirectnBtn` at the right.
    ui->ToolBar1->installEventFilter(this);

    // Only the widget is made here; its web view waits for the first `prepare()`.
    m_webCanvas = new WebMapCanvas(state.settings, ui->TMSFMXWebGMaps1);
    ui->TMSFMXWebGMaps1->layout()->addWidget(m_webCanvas);
    m_canvas = m_webCanvas;

    m_service = new MapServiceClient(this);
    connect(m_service, &MapServiceClient::geocoded, this, &TShowMap1::geocodeAnswered);
    connect(m_service, &MapServiceClient::directionsFound, this, &TShowMap1::directionsAnswered);
    // The button is the connection's context, so the lambda goes with it. The button stays
    // disabled while a request runs.
    connect(m_service, &MapServiceClient::runningChanged, ui->DirectnBtn, [this](bool running) {
        ui->DirectnBtn->setEnabled(!running);
    });
    connect(ui->DirectnBtn, &QPushButton::clicked, this, &TShowMap1::DirectnBtnClick);
    connect(m_options.ui->ListBox4, &QListWidget::currentRowChanged, this, &TShowMap1::routeChosen);
}

TShowMap1::~TShowMap1()
{
    delete ui;
}

void TShowMap1::setCanvas(MapCanvas *canvas)
{
    // A null canvas switches drawing back to the built-in web map.
    m_canvas = canvas ? canvas : m_webCanvas;
}

void TShowMap1::FormShow()
{
    // The style sheet is copied on every show. When the source window is gone, the current style
    // stays.
    if (m_styleSource)
        setStyleSheet(m_styleSource->styleSheet());
}

void TShowMap1::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

bool TShowMap1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ToolBar1 && event->type() == QEvent::Resize)
        ui->DirectnBtn->move(ui->ToolBar1->width() - DirectnBtnRightGap, ui->DirectnBtn->y());
    return QDialog::eventFilter(watched, event);
}

void TShowMap1::showNotice(const QString &text)
{
    ui->MapNotice->setText(text);
    // An empty text hides the notice. Since answers pass their `problem`, a successful answer
    // clears an earlier notice.
    ui->MapNotice->setVisible(!text.isEmpty());
}

// ---- opening the map from the contacts tab ---------------------------------------------

void TShowMap1::Edit7ChangeTracking()
{
    // Nothing happens while SKIP_FLG is set, when Edit7 is gone, or when the no-reload box is
    // checked. A code of only blanks is ignored as well.
    if (m_state.SKIP_FLG || !m_edit7 || (m_noReload && m_noReload->isChecked()))
        return;
    const QString text = m_edit7->text();
    if (text.trimmed().isEmpty())
        return;
    show();
    LocateWorld(text);
}

void TShowMap1::Edit7DblClick()
{
    // Unlike change tracking, none of those checks stops a double-click. Its text goes to the
    // look-up as it is.
    show();
    LocateWorld(m_edit7 ? m_edit7->text() : QString());
}

void TShowMap1::LocateWorld(const QString &address)
{
    // Prepared first, so the map (or its line saying it cannot be drawn) appears even when the
    // config check then stops the look-up.
    m_canvas->prepare();
    // The settings are read on each look-up, so a changed key or address counts from the next
    // request.
    const MapServiceConfig config = MapServiceConfig::fromSettings(m_state.settings);
    if (const QString problem = config.problem(); !problem.isEmpty()) {
        showNotice(problem);
        return;
    }
    m_service->geocode(address, config);
}

void TShowMap1::geocodeAnswered(const GeocodeAnswer &answer)
{
    showNotice(answer.problem);
    if (answer.result != GeocodeResult::erOk)
        return; // not found (or the service failed): nothing is added
    // A found place adds a draggable marker titled with the asked address and pans to it. Earlier
    // markers stay until a "Directions" click clears them.
    MarkerOptions marker;
    marker.at = answer.location;
    marker.title = answer.address;
    marker.draggable = true;
    marker.drop = true;
    m_canvas->send(cmd::marker(marker));
    m_canvas->send(cmd::pan(answer.location));
}

// ---- directions --------------------------------------------------------------------------

void TShowMap1::DirectnBtnClick()
{
    // The old route and markers go even when the config check then stops the request. `m_listed`
    // and the route window's lines stay.
    ClearDirections();
    m_canvas->prepare();
    const MapServiceConfig config = MapServiceConfig::fromSettings(m_state.settings);
    if (const QString problem = config.problem(); !problem.isEmpty()) {
        showNotice(problem);
        return;
    }
    m_service->directions(ui->EditFrom->text(), ui->EditTo->text(), config);
}

void TShowMap1::directionsAnswered(const DirectionsAnswer &answer)
{
    showNotice(answer.problem);
    if (answer.routes.isEmpty()) {
        // The service answered without a route: the places were not found, or the
        // service refused (over its limit, the key denied, ...), which is said instead.
        // With no readable answer at all the notice says why.
        if (!answer.status.isEmpty()) {
            auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Quillet"),
                                        answer.problem.isEmpty() ? NotFoundMessage : answer.problem,
                                        QMessageBox::Ok, this);
            // Plain text, so the service's wording is never read as markup. `open()` keeps the box
            // non-modal, and it deletes itself when closed.
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
        return;
    }
    // `m_listed` is replaced only here, by an answer with at least one route.
    m_directions = answer.routes;
    m_listed = m_directions;
    m_options.show();
    QListWidget *routes = m_options.ui->ListBox4;
    {
        // While the flag is set, the `currentRowChanged` signals from clearing, adding and
        // choosing row 0 are ignored by `routeChosen`. The route is then drawn once, below.
        const QScopedValueRollback<bool> filling(m_filling, true);
        routes->clear();
        for (const MapRoute &route : std::as_const(m_directions))
            routes->addItem(routeLine(route));
        routes->setCurrentRow(0);
    }
    DisplayRouteDetails();
    DisplayRoute();
    m_options.ui->Panel8->setVisible(true);
}

void TShowMap1::routeChosen()
{
    if (m_filling)
        return;
    DisplayRouteDetails();
    DisplayRoute();
}

void TShowMap1::ClearDirections()
{
    m_directions.clear();
    // Markers are cleared too, including those left by postal-code look-ups.
    m_canvas->send(cmd::clear({QStringLiteral("polylines"), QStringLiteral("polygons"), QStringLiteral("markers")}));
}

void TShowMap1::DisplayRouteDetails()
{
    QListWidget *steps = m_options.ui->ListBox5;
    steps->clear();
    const int row = m_options.ui->ListBox4->currentRow();
    // `currentRow()` is -1 when the list is empty or nothing is chosen.
    if (row < 0 || row >= m_listed.size())
        return; // no route selected
    for (const RouteLeg &leg : m_listed.at(row).Legs)
        for (const RouteStep &step : leg.Steps)
            steps->addItem(instructionsText(step.Instructions)); // the service's markup, as text
}

void TShowMap1::DisplayRoute()
{
    const int row = m_options.ui->ListBox4->currentRow();
    if (row < 0 || row >= m_listed.size())
        return;
    const MapRoute &route = m_listed.at(row);

    // Lines are cleared before the new route is drawn, and markers after it. A route chosen again
    // is never drawn twice.
    m_canvas->send(cmd::clear({QStringLiteral("polylines"), QStringLiteral("polygons")}));
    if (route.Bounds)
        m_canvas->send(cmd::fitBounds(*route.Bounds));
    if (!route.Polyline.isEmpty())
        m_canvas->send(cmd::route(route.Polyline));
    m_canvas->send(cmd::clear({QStringLiteral("markers")}));

    // The markers and circles belong to the first leg; a route without legs has none.
    const RouteLeg *leg = route.Legs.isEmpty() ? nullptr : &route.Legs.first();
    if (leg && leg->StartLocation) {
        MarkerOptions start;
        start.at = *leg->StartLocation;
        start.title = QStringLiteral("Start Location");
        start.label = MarkerLabel{QString(), QStringLiteral("Start Location: ") + leg->StartAddress};
        m_canvas->send(cmd::marker(start));
    }
    if (leg && leg->EndLocation) {
        MarkerOptions end;
        end.at = *leg->EndLocation;
        end.title = QStringLiteral("Destination");
        end.label = MarkerLabel{QStringLiteral("Destination:"), QLatin1Char(' ') + leg->EndAddress};
        end.labelStyle = LabelStyle{0xFFFFFF00u, 0xFFFF0000u, 0xFFFF0000u, 14};
        m_canvas->send(cmd::marker(end));
    }
    if (leg) {
        const double radius = double(leg->Distance / 10); // whole metres, truncated
        // A circle is drawn at each end of the first leg that has a location, its radius a tenth
        // of the leg's Distance.
        for (const auto &centre : {leg->StartLocation, leg->EndLocation})
            if (centre)
                m_canvas->send(cmd::circle(*centre, radius, 0.5, 2));
    }
    if (route.Bounds)
        m_canvas->send(cmd::rectangle(*route.Bounds, 0, 2, 1.0));
}
