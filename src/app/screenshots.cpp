// quillet-screenshots OUTDIR: starts the program offscreen on a small sample data folder
// that fills every list and saves a PNG of every window a user can open (the main window's
// pages and the Options page's own pages, the set-up window, the address picker, the print window's pages, help, the colour
// picker, the question window, the picture viewer, the map and route windows), at the
// size a new user's first start gives the window and at a large 1600x1000, in the default, a
// light and a dark theme, so anyone can see what a user sees.

#include "appsettings.h"
#include "datetimetext.h"
#include "emailloct.h"
#include "emailsetup.h"
#include "helpwin.h"
#include "messagewin.h"
#include "photofm.h"
#include "prntprmpt.h"
#include "selcolor.h"
#include "mapoptn.h"
#include "pemmo1.h"
#include "programblock.h"
#include "sharepageview.h"
#include "showmap.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"
#include "ui_TShowMap1.h"
#include "webmapcanvas.h"

#include <QApplication>
#include <QBuffer>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <array>

using quillet::ClientDataSet;
using quillet::DateTimeText;

namespace {

// A small picture for the sample records: a coloured ground with a letter on it.
QByteArray samplePicture(const QColor &ground, const QString &letter)
{
    QImage image(160, 120, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(ground.lighter(140));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(80, 54), 34, 34);
    QFont font = p.font();
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 20, 160, 70), Qt::AlignCenter, letter);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Appointments are written as the program writes them: through its own date and time
// texts, so they read back in whatever locale the screenshots are taken.
QVariantMap appointment(const QDate &day, QTime begin, QTime end, const QString &title,
                        const QString &text, const std::array<quint32, 4> &colours)
{
    const QString date = DateTimeText::dateText(day);
    QVariantMap r{{"Date", date},
                  {"DispDate", date},
                  {"BTime", DateTimeText::timeText(begin)},
                  {"ETime", DateTimeText::timeText(end)},
                  {"EventDescription", title},
                  {"Event", text},
                  {"LastUpdated", DateTimeText::dateTimeText(QDateTime::currentDateTime())}};
    const char *columns[] = {"TitleBkClr", "TitleFntClr", "SchdBkClr", "SchdFntClr"};
    for (int i = 0; i < 4; ++i)
        if (colours[i] != 0)
            r.insert(QLatin1String(columns[i]), static_cast<qint64>(colours[i]));
    return r;
}

void makeSampleFolder(const QDir &dir)
{
    layouts::writeRecords(dir.filePath("Addresses.cds"), layouts::contacts(),
                {{{"LastName", "Lindqvist"}, {"FirstName", "Maja"}, {"Salutation", "Ms."},
                  {"Address", "12 Harbour Road"}, {"City", "Portsmouth"}, {"StateProv", "NH"},
                  {"ZipCode", "03801"}, {"Phone1", "603-555-0142"}, {"Email1", "maja@example.org"},
                  {"Comments", "Met at the library board meeting."}, {"SndXMasCrd", true},
                  {"Picture", samplePicture(QColor(0x2E, 0x7D, 0x6B), QStringLiteral("ML"))}},
                 {{"LastName", "Okafor"}, {"FirstName", "Daniel"}, {"Salutation", "Mr."},
                  {"Address", "4410 Elm Street"}, {"City", "Springfield"}, {"StateProv", "IL"},
                  {"ZipCode", "62704"}, {"Phone1", "217-555-0199"}, {"SndBrthCrd", true},
                  {"Picture", samplePicture(QColor(0x8E, 0x44, 0xAD), QStringLiteral("DO"))}},
                 {{"LastName", "Brennan"}, {"FirstName", "Clare"}, {"Salutation", "Mrs."},
                  {"City", "Boston"}, {"StateProv", "MA"}, {"Phone1", "617-555-0111"}}});
    layouts::writeRecords(dir.filePath("Notes.cds"), layouts::notes(),
                {{{"NoteName", "Garden"}, {"NoteDescription", "Spring planting"},
                  {"Note", "Tomatoes after the last frost.\nBeans along the fence."},
                  {"URL1", "https://example.org/garden"}, {"URL2", "www.example.com/seeds"},
                  {"Picture1", samplePicture(QColor(0x55, 0x8B, 0x2F), QStringLiteral("G"))}},
                 {{"NoteName", "Books"}, {"NoteDescription", "To read"}, {"Note", "Middlemarch"}}});
    layouts::writeRecords(dir.filePath("Letters.cds"), layouts::letters(),
                {{{"LetterName", "Thank you"}, {"LetterDesc", "After a visit"},
                  {"LetterBody", "Thank you for a lovely afternoon."}, {"FrmLtrGrt", "Dear"},
                  {"FrmLtrClose", "Sincerely"}, {"FrmLtrPunc", ","},
                  {"frmLtrSalFmt", "Lastname, Firstname"}},
                 {{"LetterName", "Invitation"}, {"LetterDesc", "Summer party"},
                  {"LetterBody", "You are warmly invited to our summer party."}, {"FrmLtrGrt", "Dear"},
                  {"FrmLtrClose", "Best wishes"}, {"FrmLtrPunc", ","},
                  {"frmLtrSalFmt", "Firstname Lastname"}}});
    // One mail account, so the account list and the set-up window show it (no password:
    // the screenshots never connect).
    layouts::writeRecords(dir.filePath("EMailCfg.cds"), layouts::accounts(),
                {{{"AccountName", "Home"}, {"POPServer", "pop.example.org"}, {"POPPort", 995},
                  {"POPAccount", "maja"}, {"EMailAddress", "maja@example.org"},
                  {"SMTPServer", "smtp.example.org"}, {"SMTPPort", 587}, {"SMTPType", "Simple Login"},
                  {"SMTPAccount", "maja"}}});
    // Four appointments on the day the planner shows first (today), each in other colours:
    // the theme's, the old all-black default, a light and a dark choice.
    const QDate today = QDate::currentDate();
    layouts::writeRecords(dir.filePath("Schedules.cds"), layouts::appointments(),
                {appointment(today, QTime(9, 0), QTime(10, 0), "Dentist", "Dr. Reyes, bring the card", {0, 0, 0, 0}),
                 appointment(today, QTime(10, 30), QTime(11, 30), "Library board", "Budget", {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}),
                 appointment(today, QTime(12, 0), QTime(13, 0), "Lunch with Maja", "Harbour cafe", {0xFFF4B400u, 0xFFFFFFFFu, 0xFFFFF3C4u, 0xFF202020u}),
                 appointment(today, QTime(14, 0), QTime(15, 30), "Garden club", "Seed swap", {0xFF1B5E20u, 0xFF0000FFu, 0xFF2E7D32u, 0xFF0000FFu})});
    // The link to peers stays on this machine, on ports of its own: a screenshot run never
    // finds another copy (another run beside it would ask to be accepted and stop this one).
    QFile settings(dir.filePath("Quillet.ini"));
    if (settings.open(QIODevice::WriteOnly)) {
        settings.write("[sharing]\nloopbackOnly=true\ndiscoveryPort=0\nsessionPort=0\n");
        settings.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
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
    programblock::Windows &w = programblock::windows();
    w.Pemmo1->state().settings.setValue(QStringLiteral("map/tileUrl"), QString());
    const auto save = [&out](QWidget *window, const QString &name) {
        const QString file = out.filePath(name);
        window->grab().save(file);
        QTextStream(stdout) << file << '\n';
    };
    w.ShowMap1->resize(762, 480);
    w.ShowMap1->show();
    w.ShowMap1->webCanvas()->prepare();
    if (maps::WebMapCanvas::engineCanRun())
        waitFor(30000, w.ShowMap1->webCanvas(), SIGNAL(ready(bool)));

    maps::GeocodeAnswer place;
    place.address = QStringLiteral("03801");
    place.result = maps::GeocodeResult::erOk;
    place.location = {43.0718, -70.7626};
    w.ShowMap1->geocodeAnswered(place);
    waitFor(1500);
    save(w.ShowMap1, QStringLiteral("7-map-place.png"));

    w.ShowMap1->ui->EditFrom->setText(QStringLiteral("12 Harbour Road, Portsmouth"));
    w.ShowMap1->ui->EditTo->setText(QStringLiteral("Fort Foster, Kittery"));
    w.ShowMap1->ClearDirections();
    w.ShowMap1->directionsAnswered(sampleRoutes());
    w.MapOptn1->move(w.ShowMap1->x() + w.ShowMap1->width() + 10, w.ShowMap1->y());
    waitFor(2500);
    save(w.ShowMap1, QStringLiteral("8-map-route.png"));
    save(w.MapOptn1, QStringLiteral("9-routes.png"));
}


struct Shooter {
    QDir out;
    QString prefix; // theme and size
    void save(QWidget *w, const QString &name) const
    {
        QCoreApplication::processEvents();
        const QString file = out.filePath(prefix + name + QStringLiteral(".png"));
        w->grab().save(file);
        QTextStream(stdout) << file << '\n';
    }
};

// The received messages as the mail page lists them.
void fillMessages()
{
    Ui::MailPageView *const mail = Pemmo1->ui->MailPageView->ui;
    QTableWidget *grid = mail->StringGrid3;
    const struct {
        const char *from, *subject;
        int daysAgo;
    } messages[] = {{"maja@example.org", "Library board agenda", 0},
                    {"daniel.okafor@example.com", "Photos from the weekend", 1},
                    {"news@example.net", "Garden club newsletter", 3}};
    grid->setRowCount(0);
    for (const auto &m : messages) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        grid->setItem(row, 0, new QTableWidgetItem(DateTimeText::dateTimeText(
                                  QDateTime::currentDateTime().addDays(-m.daysAgo))));
        grid->setItem(row, 1, new QTableWidgetItem(QString::fromLatin1(m.from)));
        grid->setItem(row, 2, new QTableWidgetItem(QString::fromLatin1(m.subject)));
    }
    // The first message open, as a click on it shows it.
    grid->selectRow(0);
    mail->Edit15->setText(QString::fromLatin1(messages[0].from));
    mail->Edit18->setText(QStringLiteral("daniel.okafor@example.com"));
    mail->Edit17->setText(QString::fromLatin1(messages[0].subject));
    mail->Label24->setText(grid->item(0, 0)->text());
    mail->Label24->setVisible(true);
    mail->Memo4->setPlainText(QStringLiteral("Hello,\n\nthe agenda for Thursday is attached.\n\nMaja"));
    mail->ListBox2->clear();
    mail->ListBox2->addItem(QStringLiteral("agenda.pdf"));
}

// The contact with a picture is the current one, as a click on its row makes it.
void showContactWithPicture()
{
    QTableView *grid = Pemmo1->ui->StringGrid1;
    QAbstractItemModel *model = grid->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->index(row, c).data().toString() == QLatin1String("Lindqvist")) {
                grid->setCurrentIndex(model->index(row, c));
                return;
            }
}

void windowShots(const Shooter &shot)
{
    programblock::Windows &w = programblock::windows();
    QTabWidget *tabs = Pemmo1->ui->TabControl1;
    showContactWithPicture();
    // The main window on each page of `pages` from `first` on: "main-<prefix><n>-<name>".
    const auto eachPage = [&shot](QTabWidget *pages, int first, const QString &prefix) {
        for (int k = first; k < pages->count(); ++k) {
            pages->setCurrentIndex(k);
            QCoreApplication::processEvents();
            shot.save(Pemmo1, QStringLiteral("main-%1%2-%3").arg(prefix).arg(k + 1).arg(pages->widget(k)->objectName()));
        }
    };
    eachPage(tabs, 0, QString());
    // The Options page's own pages after its first.
    QTabWidget *options = Pemmo1->ui->TabControl2;
    eachPage(options, 1, QStringLiteral("6-"));
    options->setCurrentIndex(0);
    // The share page's own pages after its first, with every tab around it turned to it.
    QWidget *sharePage = Pemmo1->ui->SharePageView;
    for (QWidget *p = sharePage->parentWidget(); p; p = p->parentWidget())
        if (auto *around = qobject_cast<QTabWidget *>(p))
            for (int i = 0; i < around->count(); ++i)
                if (around->widget(i)->isAncestorOf(sharePage))
                    around->setCurrentIndex(i);
    QTabWidget *share = Pemmo1->ui->SharePageView->ui->TabControl3;
    eachPage(share, 1, QStringLiteral("share-"));
    share->setCurrentIndex(0);
    options->setCurrentIndex(0);
    tabs->setCurrentWidget(Pemmo1->ui->TabAddress);

    w.EMailSet1->show();
    shot.save(w.EMailSet1, QStringLiteral("setup"));
    w.EMailSet1->hide();
    w.EMailLoct1->show();
    shot.save(w.EMailLoct1, QStringLiteral("address-picker"));
    w.EMailLoct1->hide();

    w.PrntPrmpt1->show();
    QTabWidget *printTabs = w.PrntPrmpt1->findChild<QTabWidget *>(QStringLiteral("TabControl1"));
    for (int i = 0; i < printTabs->count(); ++i) {
        printTabs->setCurrentIndex(i);
        shot.save(w.PrntPrmpt1, QStringLiteral("print-%1-%2").arg(i + 1).arg(printTabs->tabText(i)));
    }
    w.PrntPrmpt1->hide();

    w.HelpWin1->show();
    shot.save(w.HelpWin1, QStringLiteral("help"));
    w.HelpWin1->hide();

    w.SelColor1->show();
    shot.save(w.SelColor1, QStringLiteral("colour-picker"));
    w.SelColor1->hide();

    Pemmo1->state().MESSAGEWIN_MSG = QStringLiteral("Do You want to Delete the Current Record ?");
    auto *question = new TMessageWin1(Pemmo1->state(), Pemmo1, Pemmo1);
    question->show();
    shot.save(question, QStringLiteral("question"));
    delete question;

    Pemmo1->ui->ViewPhotoBtn->click();
    shot.save(w.PhotoFm1, QStringLiteral("picture-viewer"));
    w.PhotoFm1->hide();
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

    // The share page starts the link to peers: this copy talks to this machine only, on
    // ports of its own, so that it neither reaches the network nor meets another copy
    // taking pictures at the same time.
    quillet::ProgramHooks hooks;
    hooks.tetheringAdjustment = [](quillet::tethering::TetheringSettings &s) {
        s.loopbackOnly = true;
        s.discoveryPort = 0;
        s.sessionPort = 0;
    };
    programblock::createWindows(hooks);
    Pemmo1->show();
    QCoreApplication::processEvents();
    const QSize firstStart = Pemmo1->size();
    fillMessages();

    // The default look of a first start, then a light and a dark style picked in the list.
    const struct {
        const char *name;
        int position; // in the style list; -1: none picked
    } looks[] = {{"default", -1}, {"light", 18}, {"dark", 7}};
    const QSize large(1600, 1000);
    const QList<QPair<QString, QSize>> sizes = {
        {QStringLiteral("first-%1x%2").arg(firstStart.width()).arg(firstStart.height()), firstStart},
        {QStringLiteral("large-%1x%2").arg(large.width()).arg(large.height()), large}};
    for (const auto &look : looks) {
        if (look.position >= 0) {
            QListWidget *styles = Pemmo1->ui->ListBox1;
            styles->setCurrentRow(look.position);
            Pemmo1->ListBox1ItemClick(styles->item(look.position));
        }
        for (const auto &size : sizes) {
            Pemmo1->resize(size.second);
            QCoreApplication::processEvents();
            const Shooter shot{out, QStringLiteral("%1-%2-").arg(QLatin1String(look.name), size.first)};
            windowShots(shot);
        }
    }
    mapShots(out);
    programblock::destroyWindows(false);
    return 0;
}
