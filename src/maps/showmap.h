#pragma once
// The map window: where a contact's postal code lies, and driving routes between two
// places. One instance for the whole run, only hidden when closed.
//
// Look-ups run in the background: the window stays usable while the map service is
// asked, "Directions" is disabled while a request runs, and an answer that a newer
// request has overtaken is dropped.

#include "mapanswers.h"

#include <QDialog>
#include <QPointer>

class QAbstractButton;
class QLineEdit;
class TMapOptn1;

namespace Ui {
class TShowMap1;
}
namespace quillet {
struct AppState;
}
namespace maps {
class MapCanvas;
class MapServiceClient;
class WebMapCanvas;
} // namespace maps

class TShowMap1 : public QDialog {
    Q_OBJECT
public:
    // What the window reads from the main window's contacts tab.
    struct ContactsTab {
        QLineEdit *Edit7 = nullptr;             // the postal code
        QAbstractButton *CHKNEWMAPNO = nullptr; // "Do Not Reload Map for every Name and Address Change"
    };

    // state: SKIP_FLG is read; mapOptions: the route window the routes are listed in;
    // styleSource: the window whose style sheet this one takes each time it is shown.
    TShowMap1(quillet::AppState &state, TMapOptn1 &mapOptions, ContactsTab contacts,
              QWidget *styleSource = nullptr, QWidget *parent = nullptr);
    ~TShowMap1() override;

    // ToolBar1 with EditFrom, EditTo and DirectnBtn; TMSFMXWebGMaps1 holds the map;
    // MapNotice tells what keeps the map service from being asked.
    Ui::TShowMap1 *ui;

    // The contacts tab's postal code changed (typed, or another contact became current).
    void Edit7ChangeTracking();
    // The postal code was double-clicked.
    void Edit7DblClick();
    void LocateWorld(const QString &address);
    void DirectnBtnClick();
    void ClearDirections();
    void DisplayRouteDetails();
    void DisplayRoute();
    void FormShow();

    // The map service's answers (connected to the client).
    void geocodeAnswered(const maps::GeocodeAnswer &answer);
    void directionsAnswered(const maps::DirectionsAnswer &answer);

    // The routes of the last "Directions" that found any.
    const QList<maps::MapRoute> &directions() const { return m_directions; }

    // Draws on `canvas` (not owned) instead of the built-in web map; null: the web map.
    void setCanvas(maps::MapCanvas *canvas);
    maps::WebMapCanvas *webCanvas() const { return m_webCanvas; }
    maps::MapServiceClient &service() const { return *m_service; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNotice(const QString &text);
    void routeChosen();

    quillet::AppState &m_state;
    TMapOptn1 &m_options;
    QPointer<QLineEdit> m_edit7;
    QPointer<QAbstractButton> m_noReload;
    QPointer<QWidget> m_styleSource;
    maps::WebMapCanvas *m_webCanvas;
    maps::MapCanvas *m_canvas;
    maps::MapServiceClient *m_service;
    QList<maps::MapRoute> m_directions;
    // The routes behind the route window's lines: they stay after a "Directions" that
    // found none, as the lines do, and a line chosen then still shows its route.
    QList<maps::MapRoute> m_listed;
    bool m_filling = false;
};
