// What the user waits for in the running program (offscreen, Google Benchmark): the
// planner's paint and hover with 100 and 20,000 appointments, a day switch, toolbar Save
// of one contact, an order change of the contacts at 10,000 and 100,000 (and the first order
// on a freshly opened table), the share list's rebuild and the first Locate on a new key.
// At the end it prints the ratios the goals are stated in.
//
//   build-bench/bench/interactive                       every case, 5 repetitions, medians
//   build-bench/bench/interactive --benchmark_filter=planner
//
// Each data set is written into a temporary data folder by the generator make_data uses,
// and the program's windows are started there (as the tests start them).

#include "clientdataset.h"
#include "contacts.h"
#include "dayplanner.h"
#include "pemmo1.h"
#include "processsetup.h"
#include "programblock.h"
#include "savefile.h"
#include "sharepage.h"
#include "store.h"
#include "ui_TPemmo1.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using quillet::ClientDataSet;
using quillet::DayPlanner;

namespace {

struct DataSet {
    int contacts, appointments, notes;
    bool operator==(const DataSet &) const = default;
};

// The program's windows started in a data folder holding one data set.
class Program {
public:
    explicit Program(const DataSet &data) : m_data(data), m_old(QDir::currentPath())
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        if (data.contacts > 0) {
            ClientDataSet table;
            quillet::bench::fillTable(table, quillet::bench::makeContacts(data.contacts));
            table.saveToFile(m_dir.filePath(QStringLiteral("Addresses.cds")));
        }
        if (data.appointments > 0)
            quillet::bench::writeAppointments(m_dir.filePath(QStringLiteral("Schedules.cds")),
                                              data.appointments);
        if (data.notes > 0)
            quillet::bench::writeNotes(m_dir.filePath(QStringLiteral("Notes.cds")), data.notes);
        QDir::setCurrent(m_dir.path());
        quillet::ProgramHooks hooks;
        hooks.errorSink = [](const QString &e) { std::fprintf(stderr, "error: %s\n", qPrintable(e)); };
        programblock::createWindows(hooks);
        Pemmo1->show();
        QApplication::processEvents();
    }
    ~Program()
    {
        programblock::destroyWindows(false);
        QDir::setCurrent(m_old);
    }
    const DataSet &data() const { return m_data; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    DataSet m_data;
    QTemporaryDir m_dir;
    QString m_old;
};

std::unique_ptr<Program> g_program;

// The running program on `data`, started anew when it runs on another data set.
Program &program(const DataSet &data)
{
    if (!g_program || !(g_program->data() == data)) {
        g_program.reset();
        g_program = std::make_unique<Program>(data);
    }
    return *g_program;
}

const DataSet Planner100{100, 100, 0};
const DataSet Planner20k{100, 20000, 0};
const DataSet Full10k{10000, 10000, 1000};
const DataSet Full100k{100000, 10000, 1000};

DataSet plannerData(const benchmark::State &state)
{
    return state.range(0) == 100 ? Planner100 : Planner20k;
}

// The schedule page showing the generated day (eight appointments from 08:00) at 08:00.
DayPlanner *showPlanner(const DataSet &data)
{
    program(data);
    Ui::TPemmo1 *ui = Pemmo1->ui;
    ui->TabControl1->setCurrentWidget(ui->TabSchedule);
    emit ui->Calendar1->activated(quillet::bench::shownDay());
    ui->Planner1->setViewRow(32);
    QApplication::processEvents();
    return ui->Planner1;
}

void plannerPaint(benchmark::State &state)
{
    DayPlanner *planner = showPlanner(plannerData(state));
    for (auto _ : state)
        planner->viewport()->repaint();
}

void plannerHover(benchmark::State &state)
{
    DayPlanner *planner = showPlanner(plannerData(state));
    // Back and forth between the first item (08:00) and the rows of 10:00.
    const QPoint points[] = {planner->rowRect(32).center(), planner->rowRect(40).center()};
    int i = 0;
    for (auto _ : state) {
        const QPoint p = points[i++ & 1];
        QMouseEvent move(QEvent::MouseMove, p, planner->viewport()->mapToGlobal(p), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(planner->viewport(), &move);
    }
}

void daySwitch(benchmark::State &state)
{
    DayPlanner *planner = showPlanner(Planner20k);
    QCalendarWidget *calendar = Pemmo1->ui->Calendar1;
    int i = 0;
    for (auto _ : state) {
        emit calendar->activated(quillet::bench::shownDay().addDays(i++ & 1));
        planner->viewport()->repaint();
    }
}

// Toolbar Save after one changed value of the first contact (it has a picture).
void saveContact(benchmark::State &state)
{
    program(Full10k);
    Ui::TPemmo1 *ui = Pemmo1->ui;
    ui->TabControl1->setCurrentWidget(ui->TabAddress);
    ClientDataSet *t = Pemmo1->store().ClientDataSet1;
    t->locate(QStringLiteral("ID"), {1});
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        t->edit();
        t->setValue(QStringLiteral("Phone2"), QStringLiteral("555-01%1").arg(i++ % 100, 2, 10, QLatin1Char('0')));
        ui->TSaveBtn->click();
    }
    state.counters["bytes"] = double(QFileInfo(t->fileName()).size());
}

// The same number of bytes as the contacts file through the program's atomic write.
void plainWrite(benchmark::State &state)
{
    Program &p = program(Full10k);
    const QString source = Pemmo1->store().ClientDataSet1->fileName();
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the contacts file");
    const QByteArray bytes = file.readAll();
    const QString target = p.path(QStringLiteral("plain.bin"));
    for (auto _ : state) {
        QString error;
        if (!quillet::writeFileAtomically(target, bytes, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["bytes"] = double(bytes.size());
}

void orderChange(benchmark::State &state)
{
    program(state.range(0) == 10000 ? Full10k : Full100k);
    ClientDataSet *t = Pemmo1->store().ClientDataSet1;
    const QString orders[] = {QStringLiteral("FirstName;LastName;Phone1"),
                              QStringLiteral("LastName;FirstName;Phone1")};
    int i = 0;
    for (auto _ : state)
        t->setIndexFieldNames(orders[i++ & 1]);
    t->setIndexFieldNames(orders[1]);
}

// What a Save pays for the share lists while they are hidden: the entries taken from the
// table, the items left for the next show.
void shareListEntries(benchmark::State &state)
{
    program(Full10k);
    Pemmo1->sharePage()->buildPendingLists();
    for (auto _ : state)
        Pemmo1->LoadTreeView1();
}

// Times work(table) on a contacts table opened (untimed) from the running program's file,
// after prepare(table) (untimed).
template <typename Prepare, typename Work>
void onFreshContacts(benchmark::State &state, const DataSet &data, Prepare prepare, Work work)
{
    program(data);
    const QString fileName = Pemmo1->store().ClientDataSet1->fileName();
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<ClientDataSet>();
        table->setFileName(fileName);
        table->open();
        prepare(*table);
        state.ResumeTiming();
        work(*table);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}

// The first order on a freshly opened contacts table (opened in entry order): the
// order's columns are ranked first, then sorted on. An order set before opening costs the
// same, as part of the opening.
void firstOrderChange(benchmark::State &state)
{
    onFreshContacts(
        state, state.range(0) == 10000 ? Full10k : Full100k, [](ClientDataSet &) {},
        [](ClientDataSet &t) { t.setIndexFieldNames(QStringLiteral("FirstName;LastName;Phone1")); });
}

void shareListRebuild(benchmark::State &state)
{
    program(Full10k);
    for (auto _ : state) {
        Pemmo1->LoadTreeView1();
        Pemmo1->sharePage()->buildPendingLists(); // as when the hidden list is next shown
    }
}

// Locate on columns no look-up has used yet: the table builds that key's index first.
void firstLocate(benchmark::State &state)
{
    QVariant wanted;
    onFreshContacts(
        state, Full10k,
        [&](ClientDataSet &t) {
            t.last();
            wanted = t.value(QStringLiteral("Email1"));
        },
        [&](ClientDataSet &t) {
            if (!t.locate(QStringLiteral("Email1"), {wanted}))
                state.SkipWithError("not found");
        });
}

// Medians of the repetitions, by run name, in milliseconds.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.GetAdjustedRealTime() * multiplier(r.time_unit) * 1e3;
    }
    std::map<std::string, double> medians;

private:
    static double multiplier(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-9;
        case benchmark::kMicrosecond: return 1e-6;
        case benchmark::kMillisecond: return 1e-3;
        default: return 1;
        }
    }
};

void ratio(const Collector &c, const char *label, const std::string &a, const std::string &b,
           const char *goal)
{
    const auto x = c.medians.find(a), y = c.medians.find(b);
    if (x == c.medians.end() || y == c.medians.end() || y->second <= 0)
        return;
    std::printf("%-44s %8.3f ms / %8.3f ms = %6.2f   (goal %s)\n", label, x->second, y->second,
                x->second / y->second, goal);
}

void figure(const Collector &c, const char *label, const std::string &a)
{
    const auto x = c.medians.find(a);
    if (x != c.medians.end())
        std::printf("%-44s %8.3f ms\n", label, x->second);
}

} // namespace

int main(int argc, char **argv)
{
    programblock::prepareProcess(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    auto reg = [](const char *name, void (*fn)(benchmark::State &)) {
        return benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    // Grouped by data set, so each set is started once.
    reg("planner_paint", plannerPaint)->Arg(100);
    reg("planner_hover", plannerHover)->Arg(100);
    reg("planner_paint", plannerPaint)->Arg(20000);
    reg("planner_hover", plannerHover)->Arg(20000);
    reg("day_switch", daySwitch);
    reg("save_contact", saveContact)->MinTime(0.5);
    reg("plain_write", plainWrite)->MinTime(0.5);
    reg("order_change", orderChange)->Arg(10000);
    reg("first_order_change", firstOrderChange)->Arg(10000)->Iterations(10);
    reg("share_list_rebuild", shareListRebuild);
    reg("share_list_entries", shareListEntries);
    reg("first_locate", firstLocate)->Iterations(10);
    reg("order_change", orderChange)->Arg(100000);
    reg("first_order_change", firstOrderChange)->Arg(100000)->Iterations(2);

    benchmark::Initialize(&argc, argv);
    Collector collector;
    try {
        benchmark::RunSpecifiedBenchmarks(&collector);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "interactive: %s\n", e.what());
        return 1;
    }
    g_program.reset();
    benchmark::Shutdown();

    std::printf("\nratios (medians)\n");
    ratio(collector, "planner paint, 20k / 100 appointments", "planner_paint/20000", "planner_paint/100", "<= 1.5");
    ratio(collector, "planner mouse move, 20k / 100 appointments", "planner_hover/20000", "planner_hover/100", "<= 1.5");
    ratio(collector, "Save of one contact / plain write, 10k", "save_contact", "plain_write", "<= 1.2");
    ratio(collector, "order change, 100k / 10k contacts", "order_change/100000", "order_change/10000", "<= 12");
    figure(collector, "day switch, 20k appointments", "day_switch");
    figure(collector, "share list rebuild, 10k contacts", "share_list_rebuild");
    figure(collector, "share list entries only (list hidden), 10k", "share_list_entries");
    figure(collector, "first Locate on a new key, 10k contacts", "first_locate");
    figure(collector, "first order, 10k contacts", "first_order_change/10000");
    figure(collector, "first order, 100k contacts", "first_order_change/100000");
    return 0;
}
