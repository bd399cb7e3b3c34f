// Saving and loading the contacts table, side by side with two yardsticks:
//   save_table   ClientDataSet::saveToFile of 10,000 contacts
//   save_plain   the same number of bytes through QSaveFile (write, commit)
//   save_sqlite  the same rows into a fresh SQLite file, one transaction, prepared INSERT
//   encode_table the table writer alone (tablefile::write) into a device that keeps nothing:
//                encoding, checksum and copying, without the file system
//   load_table   ClientDataSet::open() of the saved file
//   load_plain   QFile::readAll of the same file
//   load_sqlite  SELECT * of the SQLite file, every value pulled into Qt types
// At the end it prints save/plain-write, load/plain-read and load/SQLite-read.
//
// Options of its own (before or among Google Benchmark's --benchmark_* flags):
//   --dir=PATH     folder for the files (default: a fresh temporary folder)
//   --contacts=N   number of contacts (default 10000)
//   --once=CASE    load_table, load_plain or load_sqlite once, in this fresh process, from
//                  the files an earlier full run left in --dir, and print its time (a real
//                  start opens the table once, before the heap has grown)
// Without --benchmark_repetitions it runs every case 5 times and compares medians.

#include "clientdataset.h"
#include "contacts.h"
#include "tablefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quillet;

namespace {

// Built once in main before any case runs and read by every case through the global pointer. rows
// is the single source for both the table file and the SQLite file.
struct Setup {
    QString dir;
    int contacts = 10000;
    QList<QVariantList> rows;
    // Stays filled between iterations, so save_table times only the write.
    std::unique_ptr<ClientDataSet> table; // the filled table that save_table writes
    QString tableFile;                    // the table as written once: what the loads read
    QByteArray tableBytes;                // its bytes: what save_plain writes
    QString sqliteFile;                   // the rows in SQLite: what load_sqlite reads
};
// Points at main's local Setup, which outlives RunSpecifiedBenchmarks.
Setup *setup = nullptr;

// ---- SQLite ----------------------------------------------------------------------------

struct Db {
    sqlite3 *db = nullptr;
    // A failed open throws with SQLite's message. sqlite3_open_v2 can still hand back a handle,
    // which the destructor closes.
    explicit Db(const QString &path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK)
            fail("open");
    }
    ~Db() { sqlite3_close(db); }
    // Throws with the label and SQLite's last error text. Being noreturn, callers need no code
    // after it.
    [[noreturn]] void fail(const char *what) const
    {
        throw std::runtime_error(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db));
    }
    // No row callback. On failure the SQL text itself becomes the label.
    void exec(const char *sql) const
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
};

struct Stmt {
    sqlite3_stmt *st = nullptr;
    // A failed prepare throws through the owning connection, so the message is that connection's
    // error.
    Stmt(const Db &db, const char *sql)
    {
        if (sqlite3_prepare_v2(db.db, sql, -1, &st, nullptr) != SQLITE_OK)
            db.fail("prepare");
    }
    ~Stmt() { sqlite3_finalize(st); }
};

// 21 columns in the same order as each row's values, because the insert binds by position. Picture
// is column 15, and the four flags are columns 17 to 20.
const char *createSql =
    "CREATE TABLE Addresses(ID INTEGER PRIMARY KEY, LastName TEXT, FirstName TEXT, "
    "MiddleName TEXT, Salutation TEXT, Address TEXT, Address2 TEXT, City TEXT, StateProv TEXT, "
    "ZipCode TEXT, Phone1 TEXT, Phone2 TEXT, Email1 TEXT, Email2 TEXT, Comments TEXT, "
    "Picture BLOB, LastUpdated TEXT, SndBrthCrd INTEGER, SndBrthGft INTEGER, "
    "SndXMasCrd INTEGER, SndXMasGft INTEGER)";
// One placeholder per column, 21 in all.
const char *insertSql = "INSERT INTO Addresses VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// A fresh file (any old one removed), rows inserted in one transaction. SQLite's defaults
// otherwise: rollback journal, synchronous=FULL, so the commit is synced like QSaveFile's.
void writeSqlite(const QString &path, const QList<QVariantList> &rows)
{
    // Removed first, so CREATE TABLE does not fail on a table left by the previous iteration.
    QFile::remove(path);
    Db db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.exec(createSql);
    // One transaction for all rows. Without it each INSERT would be its own transaction, committed
    // and synced separately.
    db.exec("BEGIN");
    {
        Stmt ins(db, insertSql);
        for (const QVariantList &row : rows) {
            for (int i = 0; i < row.size(); ++i) {
                const QVariant &v = row[i];
                // SQLite's bind positions start at 1.
                const int col = i + 1;
                int rc;
                // Invalid values become NULL, and readSqlite turns NULL back into an invalid
                // QVariant.
                if (!v.isValid()) {
                    rc = sqlite3_bind_null(ins.st, col);
                } else if (v.typeId() == QMetaType::QString) {
                    const QString &s = *static_cast<const QString *>(v.constData());
                    // SQLITE_STATIC means SQLite does not copy. The rows outlive the step that
                    // uses them. Each UTF-16 unit is two bytes, hence size * 2.
                    rc = sqlite3_bind_text16(ins.st, col, s.utf16(), int(s.size() * 2), SQLITE_STATIC);
                } else if (v.typeId() == QMetaType::QByteArray) {
                    const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
                    rc = sqlite3_bind_blob(ins.st, col, b.constData(), int(b.size()), SQLITE_STATIC);
                } else {
                    // Integers and flags alike: toLongLong turns a bool into 0 or 1.
                    rc = sqlite3_bind_int64(ins.st, col, v.toLongLong());
                }
                if (rc != SQLITE_OK)
                    db.fail("bind");
            }
            if (sqlite3_step(ins.st) != SQLITE_DONE)
                db.fail("insert");
            // Reset lets the one prepared statement run again for the next row.
            sqlite3_reset(ins.st);
        }
    }
    // This commit is where the journal and file are synced.
    db.exec("COMMIT");
}

// Every row and column into Qt values, typed as the table engine hands them out.
QList<QVariantList> readSqlite(const QString &path)
{
    Db db(path, SQLITE_OPEN_READONLY);
    Stmt sel(db, "SELECT * FROM Addresses");
    const int columns = sqlite3_column_count(sel.st);
    QList<QVariantList> rows;
    int rc;
    // Stops on SQLITE_DONE or on an error; which of the two is checked after the loop.
    while ((rc = sqlite3_step(sel.st)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(sel.st, c)) {
            case SQLITE_NULL:
                row << QVariant();
                break;
            case SQLITE_INTEGER: {
                const qint64 n = sqlite3_column_int64(sel.st, c);
                // Columns 17 and up are the four flags, so 1 becomes true. Smaller columns become
                // int, so ID 42 becomes 42. Values then compare equal to the rows in
                // checkRoundTrip.
                row << (c >= 17 ? QVariant(n != 0) : QVariant(int(n)));
                break;
            }
            case SQLITE_BLOB: {
                const void *p = sqlite3_column_blob(sel.st, c);
                // Copied, because the blob pointer is only good until the next step.
                row << QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(sel.st, c));
                break;
            }
            default: {
                // Text comes back as UTF-8 whatever encoding it was bound in. Calling column_text
                // before column_bytes makes the byte count match that UTF-8 form.
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(sel.st, c));
                row << QString::fromUtf8(p, sqlite3_column_bytes(sel.st, c));
                break;
            }
            }
        }
        rows << std::move(row);
    }
    // Anything but DONE means the loop ended on an error.
    if (rc != SQLITE_DONE)
        db.fail("select");
    return rows;
}

// ---- plain file ------------------------------------------------------------------------

void writePlain(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes a temporary file and only replaces the target on commit. A short write or a
    // failed commit throws.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("plain write failed: " + file.errorString().toStdString());
}

QByteArray readPlain(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("plain read failed: " + file.errorString().toStdString());
    return file.readAll();
}

// ---- the cases -------------------------------------------------------------------------

template <typename Body> void guarded(benchmark::State &state, Body body)
{
    // A throw becomes SkipWithError, so one failing case is reported as an error while the rest
    // still run. The reporter then leaves it out of the ratios.
    try {
        body();
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

void perFile(benchmark::State &state)
{
    // Every case counts the table file's size per iteration, the SQLite ones included, so
    // throughput figures share one basis.
    state.SetBytesProcessed(int64_t(state.iterations()) * setup->tableBytes.size());
    state.counters["rows"] = setup->contacts;
}

void save_table(benchmark::State &state)
{
    // The same path is overwritten each iteration.
    const QString path = setup->dir + "/save_table.cds";
    guarded(state, [&] {
        for (auto _ : state)
            setup->table->saveToFile(path);
    });
    perFile(state);
}

void save_plain(benchmark::State &state)
{
    const QString path = setup->dir + "/save_plain.bin";
    guarded(state, [&] {
        for (auto _ : state)
            writePlain(path, setup->tableBytes);
    });
    perFile(state);
}

// Takes every byte and keeps none.
class DiscardDevice : public QIODevice {
public:
    // Opens itself write-only, so the writer can start at once. Writes claim all n bytes; reads
    // always fail.
    DiscardDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 n) override { return n; }
};

void encode_table(benchmark::State &state)
{
    guarded(state, [&] {
        // The file is read back once, before the timed loop, so only the write is timed. An empty
        // string from tablefile::read is taken as success.
        tablefile::Table table;
        QFile file(setup->tableFile);
        if (!file.open(QIODevice::ReadOnly) || !tablefile::read(file, table).isEmpty())
            throw std::runtime_error("cannot read the table file back");
        for (auto _ : state) {
            // A fresh device each iteration, as a fresh file would be.
            DiscardDevice device;
            if (!tablefile::write(device, table))
                throw std::runtime_error("the writer failed");
        }
    });
    perFile(state);
}

void save_sqlite(benchmark::State &state)
{
    const QString path = setup->dir + "/save_sqlite.db";
    guarded(state, [&] {
        for (auto _ : state)
            writeSqlite(path, setup->rows);
    });
    perFile(state);
}

void load_table(benchmark::State &state)
{
    guarded(state, [&] {
        for (auto _ : state) {
            // A fresh table each iteration, so nothing loaded earlier is reused.
            ClientDataSet table;
            table.setFileName(setup->tableFile);
            table.open();
            if (table.recordCount() != setup->contacts)
                throw std::runtime_error("wrong number of records loaded");
            // Keeps the compiler from dropping the loaded table as unused.
            benchmark::DoNotOptimize(table);
        }
    });
    perFile(state);
}

void load_plain(benchmark::State &state)
{
    guarded(state, [&] {
        for (auto _ : state) {
            // Reads the same file load_table opens.
            QByteArray bytes = readPlain(setup->tableFile);
            benchmark::DoNotOptimize(bytes.data());
        }
    });
    perFile(state);
}

void load_sqlite(benchmark::State &state)
{
    guarded(state, [&] {
        for (auto _ : state) {
            QList<QVariantList> rows = readSqlite(setup->sqliteFile);
            if (rows.size() != setup->contacts)
                throw std::runtime_error("wrong number of rows read");
            benchmark::DoNotOptimize(rows.data());
        }
    });
    perFile(state);
}

// ---- ratios ------------------------------------------------------------------------------

// Console output as usual, and each case's time kept: the median aggregate when there are
// repetitions, else the single run's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only when stdout is a terminal.
    RatioReporter()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Console output first, then the times are kept. Runs that errored are skipped, so their
        // ratios print n/a.
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            const double ms = toMs(run.GetAdjustedRealTime(), run.time_unit);
            // Only the median aggregate is kept; mean and stddev are ignored. Plain runs are
            // gathered per name.
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    median[name] = ms;
            } else {
                single[name].push_back(ms);
            }
        }
    }

    // Prefers the median aggregate. Otherwise it takes the upper-middle of the single runs.
    // Without either it returns nothing.
    std::optional<double> time(const std::string &name) const
    {
        if (auto it = median.find(name); it != median.end())
            return it->second;
        if (auto it = single.find(name); it != single.end() && !it->second.empty()) {
            std::vector<double> v = it->second;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        }
        return std::nullopt;
    }

    // Prints a / b; for example 30 ms over 20 ms prints 1.50.
    void printRatio(const char *label, const std::string &a, const std::string &b, const char *goal) const
    {
        const auto ta = time(a), tb = time(b);
        if (!ta || !tb) {
            std::printf("  %-26s n/a (%s or %s did not run)\n", label, a.c_str(), b.c_str());
            return;
        }
        std::printf("  %-26s %6.2f   (%.1f ms / %.1f ms; goal %s)\n", label, *ta / *tb, *ta, *tb, goal);
    }

private:
    // Converts a run's time to milliseconds; for example 2500 in microseconds gives 2.5. Any other
    // unit is returned unchanged.
    static double toMs(double t, benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return t / 1e6;
        case benchmark::kMicrosecond: return t / 1e3;
        case benchmark::kMillisecond: return t;
        case benchmark::kSecond: return t * 1e3;
        }
        return t;
    }
    std::map<std::string, double> median;
    std::map<std::string, std::vector<double>> single;
};

// Removes "--name=value" from args and returns the value.
bool takeOption(std::vector<char *> &args, const char *prefix, QString &value)
{
    // Starts after argv[0]. Only the first match is removed, so a repeated option is left for
    // Google Benchmark, which rejects it as unrecognized.
    const size_t len = std::strlen(prefix);
    for (auto it = args.begin() + 1; it != args.end(); ++it) {
        if (std::strncmp(*it, prefix, len) == 0) {
            value = QString::fromLocal8Bit(*it + len);
            // The iterator is invalid after erase, hence the immediate return.
            args.erase(it);
            return true;
        }
    }
    return false;
}

bool hasFlag(const std::vector<char *> &args, const char *prefix)
{
    // Prefix match, so --benchmark_repetitions also matches --benchmark_repetitions=3.
    return std::any_of(args.begin() + 1, args.end(),
                       [&](const char *a) { return std::strncmp(a, prefix, std::strlen(prefix)) == 0; });
}

// Both files must give back exactly the rows that went in, or the timings compare unequal work.
void checkRoundTrip(const Setup &s)
{
    ClientDataSet table;
    table.setFileName(s.tableFile);
    table.open();
    const QList<QVariantList> fromDb = readSqlite(s.sqliteFile);
    // Compares every value, through the same readers the load cases use.
    if (table.recordCount() != s.rows.size() || fromDb.size() != s.rows.size())
        throw std::runtime_error("a file holds the wrong number of rows");
    for (int r = 0; r < s.rows.size(); ++r) {
        for (int c = 0; c < s.rows[r].size(); ++c) {
            const QVariant &want = s.rows[r][c];
            if (table.valueAt(r, c) != want)
                throw std::runtime_error(QStringLiteral("the table file changed row %1, column %2")
                                             .arg(r).arg(c).toStdString());
            if (fromDb[r][c] != want)
                throw std::runtime_error(QStringLiteral("the SQLite file changed row %1, column %2")
                                             .arg(r).arg(c).toStdString());
        }
    }
}

// One load in a process that has done nothing else yet.
int runOnce(const QString &which, const QString &dir, bool dirIsNew)
{
    const QString table = dir + "/Addresses.cds", db = dir + "/Addresses.db";
    // A fresh temporary folder cannot hold the files of an earlier run.
    if (dirIsNew || !QFileInfo::exists(table) || !QFileInfo::exists(db)) {
        std::fprintf(stderr, "--once needs --dir=PATH holding the files of an earlier full run\n");
        return 2;
    }
    QElapsedTimer timer;
    qsizetype count = 0;
    try {
        // Only the load itself is timed, not the checks above.
        timer.start();
        if (which == "load_table") {
            ClientDataSet t;
            t.setFileName(table);
            t.open();
            count = t.recordCount();
        } else if (which == "load_plain") {
            count = readPlain(table).size();
        } else if (which == "load_sqlite") {
            count = readSqlite(db).size();
        } else {
            std::fprintf(stderr, "--once takes load_table, load_plain or load_sqlite\n");
            return 2;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(which), e.what());
        return 1;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The count is records for load_table, bytes for load_plain and rows for load_sqlite.
    std::printf("%s once: %.1f ms (%lld)\n", qPrintable(which), ms, qint64(count));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Options are removed from this copy; argv itself stays as QCoreApplication saw it.
    std::vector<char *> args(argv, argv + argc); // ours to edit; Qt keeps argv

    Setup s;
    setup = &s;
    QString value;
    // Null when --dir is given, so those files stay for later --once runs. A temporary folder is
    // deleted at exit.
    std::unique_ptr<QTemporaryDir> tmp;
    if (takeOption(args, "--dir=", value)) {
        s.dir = QDir(value).absolutePath();
        QDir().mkpath(s.dir);
    } else {
        tmp = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quillet-bench-XXXXXX");
        s.dir = tmp->path();
    }
    if (takeOption(args, "--contacts=", value))
        s.contacts = std::max(1, value.toInt());
    if (takeOption(args, "--once=", value))
        return runOnce(value, s.dir, tmp != nullptr);

    // Default: five repetitions, medians shown and compared.
    std::string reps = "--benchmark_repetitions=5", aggr = "--benchmark_display_aggregates_only=true";
    if (!hasFlag(args, "--benchmark_repetitions")) {
        // A display mode the user chose is kept.
        const bool aggregatesChosen = hasFlag(args, "--benchmark_display_aggregates_only") ||
                                      hasFlag(args, "--benchmark_report_aggregates_only");
        args.push_back(reps.data());
        if (!aggregatesChosen)
            args.push_back(aggr.data());
    }
    // The count leaves out the trailing null, which the array needs in order to end like a real
    // argv.
    int bargc = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&bargc, args.data());
    // Any argument still unrecognized ends the run with status 2.
    if (benchmark::ReportUnrecognizedArguments(bargc, args.data()))
        return 2;

    try {
        // Order matters: the table is saved before its bytes are read for save_plain, and both
        // files exist before the round-trip check. Any failure exits with 1 before timing starts.
        s.rows = bench::makeContacts(s.contacts);
        s.table = std::make_unique<ClientDataSet>();
        bench::fillTable(*s.table, s.rows);
        s.tableFile = s.dir + "/Addresses.cds";
        s.table->saveToFile(s.tableFile);
        s.tableBytes = readPlain(s.tableFile);
        s.sqliteFile = s.dir + "/Addresses.db";
        writeSqlite(s.sqliteFile, s.rows);
        checkRoundTrip(s);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "set-up failed: %s\n", e.what());
        return 1;
    }

    // String characters and byte-array values across all rows, for the summary line.
    qint64 textChars = 0;
    int pictures = 0;
    for (const QVariantList &row : s.rows)
        for (const QVariant &v : row) {
            if (v.typeId() == QMetaType::QString)
                textChars += v.toString().size();
            else if (v.typeId() == QMetaType::QByteArray)
                ++pictures;
        }
    std::printf("folder %s\n", qPrintable(s.dir));
    std::printf("%d contacts, %lld characters of text, %d pictures of %lld bytes\n", s.contacts,
                textChars, pictures, qint64(bench::samplePicture().size()));
    std::printf("table file %lld bytes (%d pending changes kept), SQLite file %lld bytes\n\n",
                qint64(s.tableBytes.size()), s.table->changeCount(), QFileInfo(s.sqliteFile).size());
    // Flushed, so this summary prints before the benchmark output.
    std::fflush(stdout);

    for (auto [name, fn] : {std::pair{"save_table", &save_table}, {"save_plain", &save_plain},
                            {"save_sqlite", &save_sqlite}, {"encode_table", &encode_table}, {"load_table", &load_table},
                            {"load_plain", &load_plain}, {"load_sqlite", &load_sqlite}})
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Names here must match the registered names, or the line prints n/a.
    std::printf("\nratios (wall-clock medians)\n");
    reporter.printRatio("save / plain write", "save_table", "save_plain", "<= 2");
    reporter.printRatio("load / plain read", "load_table", "load_plain", "none, for scale");
    reporter.printRatio("load / SQLite read", "load_table", "load_sqlite", "<= 1");
    reporter.printRatio("save / SQLite write", "save_table", "save_sqlite", "none, for scale");
    return 0;
}
