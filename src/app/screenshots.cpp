// quillet-screenshots OUTDIR: starts the program offscreen on a small sample data folder
// and saves a PNG of each page of the main window and of the map and route windows, so
// anyone can see what a user sees.

#include "appsettings.h"
#include "mapoptn.h"
#include "pemmo1.h"
#include "programblock.h"
#include "showmap.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"
#include "ui_TShowMap1.h"
#include "webmapcanvas.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

using quillet::ClientDataSet;

namespace {

void makeSampleFolder(const QDir &dir)
{
    layouts::writeRecords(dir.filePath("Addresses.cds"), layouts::contacts(),
                {{{"LastName", "Lindqvist"}, {"FirstName", "Maja"}, {"Salutation", "Ms."},
                  {"Address", "12 Harbour Road"}, {"City", "Portsmouth"}, {"StateProv", "NH"},
                  {"ZipCode", "03801"}, {"Phone1", "603-555-0142"}, {"Email1", "maja@example.org"},
                  {"Comments", "Met at the library board meeting."}, {"SndXMasCrd", true}},
                 {{"LastName", "Okafor"}, {"FirstName", "Daniel"}, {"Salutation", "Mr."},
                  {"Address", "4410 Elm Street"}, {"City", "Springfield"}, {"StateProv", "IL"},
                  {"ZipCode", "62704"}, {"Phone1", "217-555-0199"}, {"SndBrthCrd", true}},
                 {{"LastName", "Brennan"}, {"FirstName", "Clare"}, {"Salutation", "Mrs."},
                  {"City", "Boston"}, {"StateProv", "MA"}, {"Phone1", "617-555-0111"}}});
    layouts::writeRecords(dir.filePath("Notes.cds"), layouts::notes(),
                {{{"NoteName", "Garden"}, {"NoteDescription", "Spring planting"},
                  {"Note", "Tomatoes after the last frost.\nBeans along the fence."},
                  {"URL1", "https://example.org/garden"}},
                 {{"NoteName", "Books"}, {"NoteDescription", "To read"}, {"Note", "Middlemarch"}}});
    layouts::writeRecords(dir.filePath("Letters.cds"), layouts::letters(),
                {{{"LetterName", "Thank you"}, {"LetterDesc", "After a visit"},
                  {"LetterBody", "Thank you for a lovely afternoon."}, {"FrmLtrGrt", "Dear"},
                  {"FrmLtrClose", "Sincerely"}, {"FrmLtrPunc", ","},
                  {"frmLtrSalFmt", "Lastname, Firstname"}}});
    layouts::writeRecords(dir.filePath("Schedules.cds"), layouts::appointments(),
                {{{"Date", "1/15/2027"}, {"DispDate", "1/15/2027"}, {"BTime", "9:00:00 AM"},
                  {"ETime", "10:00:00 AM"}, {"EventDescription", "Dentist"}}});
}

// Two routes from the first sample contact, as the map service would give them.
maps::DirectionsAnswer sampleRoutes()
{
    using maps::LatLng;
    const LatLng start{43.0770, -70.7570}, end{43.0700, -70.6950}, bridge{43.0835, -70.7470};
    maps::RouteLeg direct{5240, 720, "5.2 km", "12 mins", "12 Harbour Road, Portsmouth, NH 03801, USA",
                          "Fort Foster, Kittery, ME 03904, USA", start, end, {}};
    for (const char *step : {"Head <b>northeast</b> on <b>Harbour Rd</b>",
                             "Turn <b>right</b> onto <b>Memorial Bridge</b>",
                             "Continue onto <b>Whipple Rd</b><div style=\"font-size:0.9em\">Pass by Rite Aid (on the left)</div>",
                             "Turn <b>right</b> onto <b>Pocahontas Rd</b>",
                             "Arrive at <b>Fort Foster</b>"})
        direct.Steps.append({QString::fromUtf8(step)});
    maps::RouteLeg toBridge{2100, 420, "2.1 km", "7 mins", direct.StartAddress, "Badger's Island, Kittery, ME",
                            start, bridge, {{"Head <b>north</b> on <b>Market St</b>"}}};
    maps::RouteLeg onward{4300, 600, "4.3 km", "10 mins", toBridge.EndAddress, direct.EndAddress, bridge, end,
                          {{"Take <b>Route 103</b> east"}, {"Arrive at <b>Fort Foster</b>"}}};
    const maps::LatLngBounds box{{43.0890, -70.6930}, {43.0690, -70.7590}};
    maps::DirectionsAnswer answer;
    answer.status = QStringLiteral("OK");
    answer.routes = {
        {QStringLiteral("Memorial Bridge and Whipple Rd"), box,
         {start, {43.0790, -70.7530}, bridge, {43.0880, -70.7410}, {43.0860, -70.7200}, {43.0750, -70.7000}, end},
         {direct}},
        {QStringLiteral("Route 103"), box,
         {start, {43.0810, -70.7560}, bridge, {43.0845, -70.7300}, {43.0790, -70.7100}, end},
         {toBridge, onward}}};
    return answer;
}

// Lets the event loop run until `ms` have passed (or `done` fires).
void waitFor(int ms, QObject *sender = nullptr, const char *done = nullptr)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (sender)
        QObject::connect(sender, done, &loop, SLOT(quit()));
    loop.exec();
}

// The map window with a place and then with a route, and the route window. Tiles come
// from nowhere: a screenshot never goes on the network.
void mapShots(const QDir &out)
{
    quillet::AppSettings::setValue(QStringLiteral("map/tileUrl"), QString());
    const auto save = [&out](QWidget *w, const QString &name) {
        const QString file = out.filePath(name);
        w->grab().save(file);
        QTextStream(stdout) << file << '\n';
    };
    ShowMap1->resize(762, 480);
    ShowMap1->show();
    ShowMap1->webCanvas()->prepare();
    if (maps::WebMapCanvas::engineCanRun())
        waitFor(30000, ShowMap1->webCanvas(), SIGNAL(ready(bool)));

    maps::GeocodeAnswer place;
    place.address = QStringLiteral("03801");
    place.result = maps::GeocodeResult::erOk;
    place.location = {43.0718, -70.7626};
    ShowMap1->geocodeAnswered(place);
    waitFor(1500);
    save(ShowMap1, QStringLiteral("7-map-place.png"));

    ShowMap1->ui->EditFrom->setText(QStringLiteral("12 Harbour Road, Portsmouth"));
    ShowMap1->ui->EditTo->setText(QStringLiteral("Fort Foster, Kittery"));
    ShowMap1->ClearDirections();
    ShowMap1->directionsAnswered(sampleRoutes());
    MapOptn1->move(ShowMap1->x() + ShowMap1->width() + 10, ShowMap1->y());
    waitFor(2500);
    save(ShowMap1, QStringLiteral("8-map-route.png"));
    save(MapOptn1, QStringLiteral("9-routes.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: quillet-screenshots OUTDIR\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QTemporaryDir data;
    makeSampleFolder(QDir(data.path()));
    QDir::setCurrent(data.path());

    programblock::createWindows();
    Pemmo1->resize(1024, 720);
    Pemmo1->show();
    QTabWidget *tabs = Pemmo1->ui->TabControl1;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const QString name = out.filePath(QStringLiteral("%1-%2.png")
                                              .arg(i + 1)
                                              .arg(tabs->widget(i)->objectName()));
        Pemmo1->grab().save(name);
        QTextStream(stdout) << name << '\n';
    }
    mapShots(out);
    programblock::destroyWindows(false);
    return 0;
}
