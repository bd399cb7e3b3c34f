// Kill-during-save check: a child process saves a 10,000-contact table in a loop and is
// killed with SIGKILL at a random moment, again and again. After each kill the file must
// load and hold either the last content the child finished saving or the one it was
// saving; the next start's clean-up (Store::removeStaleTemporaries) must leave no
// temporary file behind. Run by hand (it takes a while), never by CTest:
//
//   build/bench/kill_during_save [KILLS=200] [CONTACTS=10000]
//
// Prints one line per 20 kills and the figures at the end; exits 1 on any failure.

#include "appstate.h"
#include "clientdataset.h"
#include "contacts.h"
#include "savefile.h"
#include "store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quillet;

namespace {

// The generation a file holds: the FirstName of the first record, "gen-<n>".
int generationOf(ClientDataSet &t)
{
    const QString text = t.valueAt(0, t.fieldIndex(QStringLiteral("FirstName"))).toString();
    return text.startsWith(QLatin1String("gen-")) ? text.mid(4).toInt() : -1;
}

// The child: loads the file, then forever bumps the generation and saves, telling the
// parent each finished generation on `out` (one int per save).
[[noreturn]] void saveForever(const QString &path, int out)
{
    ClientDataSet t;
    t.setFileName(path);
    t.open();
    const int firstName = t.fieldIndex(QStringLiteral("FirstName"));
    int gen = generationOf(t);
    if (write(out, &gen, sizeof gen) != sizeof gen) // loaded: the saves begin
        _exit(2);
    for (;;) {
        t.first();
        t.edit();
        t.setValue(firstName, QStringLiteral("gen-%1").arg(++gen));
        t.post();
        t.saveToFile();
        if (write(out, &gen, sizeof gen) != sizeof gen)
            _exit(2);
    }
}

QStringList temporaries(const QString &folder, const QString &target)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (isSaveTemporaryOf(name, target))
            found << name;
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int kills = argc > 1 ? std::atoi(argv[1]) : 200;
    const int contacts = argc > 2 ? std::atoi(argv[2]) : 10000;

    QTemporaryDir dir;
    AppState state;
    state.ROOTPATH = dir.path();
    const QString path = dir.filePath(QStringLiteral("Addresses.cds"));
    qint64 fileSize = 0;
    qint64 saveMs = 0;
    {
        ClientDataSet t;
        bench::fillTable(t, bench::makeContacts(contacts));
        t.first();
        t.edit();
        t.setValue(QStringLiteral("FirstName"), QStringLiteral("gen-0"));
        t.post();
        QElapsedTimer clock;
        clock.start();
        t.saveToFile(path);
        saveMs = std::max<qint64>(1, clock.elapsed());
        fileSize = QFileInfo(path).size();
    }
    std::printf("table: %d contacts, %lld bytes, one save takes about %lld ms\n", contacts,
                static_cast<long long>(fileSize), static_cast<long long>(saveMs));

    int loadedOld = 0, loadedNew = 0, failures = 0, tempsLeft = 0, tempsRemoved = 0;
    int lastGen = 0;
    for (int k = 1; k <= kills; ++k) {
        int fds[2];
        if (pipe(fds) != 0)
            return 2;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            saveForever(path, fds[1]);
        }
        close(fds[1]);
        int ready = 0;
        if (read(fds[0], &ready, sizeof ready) != sizeof ready)
            return 2;
        // Once the child has loaded the file: anywhere from the first save to a few saves in.
        const int waitMs = int(QRandomGenerator::global()->bounded(qint64(saveMs * 4 + 50)));
        usleep(useconds_t(waitMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        int gen = 0;
        while (read(fds[0], &gen, sizeof gen) == sizeof gen)
            lastGen = gen;
        close(fds[0]);

        // The file loads and holds the last finished save or the one under way.
        ClientDataSet t;
        t.setFileName(path);
        int found = -1;
        try {
            t.open();
            found = t.recordCount() == contacts ? generationOf(t) : -2;
        } catch (const std::exception &e) {
            std::printf("kill %d: the file does not load: %s\n", k, e.what());
        }
        if (found == lastGen) {
            ++loadedOld;
        } else if (found == lastGen + 1) {
            ++loadedNew;
            lastGen = found;
        } else {
            ++failures;
            std::printf("kill %d: the file holds generation %d, expected %d or %d\n", k, found,
                        lastGen, lastGen + 1);
        }
        t.close();

        // The next start removes what the killed save left, and nothing else.
        const QStringList before = temporaries(dir.path(), QStringLiteral("Addresses.cds"));
        tempsLeft += int(before.size());
        Store store(state);
        tempsRemoved += int(store.removeStaleTemporaries().size());
        if (!temporaries(dir.path(), QStringLiteral("Addresses.cds")).isEmpty() ||
            !QFileInfo::exists(path)) {
            ++failures;
            std::printf("kill %d: a temporary file is still there after start-up\n", k);
        }
        if (k % 20 == 0)
            std::printf("%d kills: old %d, new %d, failures %d, temporaries removed %d\n", k,
                        loadedOld, loadedNew, failures, tempsRemoved);
        std::fflush(stdout);
    }
    std::printf("\nkills: %d\nfile loaded with the last finished save: %d\n"
                "file loaded with the save under way (it had finished): %d\n"
                "kills that left a temporary file: %d (all removed at the next start: %s)\n"
                "generations saved in all: %d\nfailures: %d\n",
                kills, loadedOld, loadedNew, tempsLeft, tempsLeft == tempsRemoved ? "yes" : "no",
                lastGen, failures);
    return failures == 0 ? 0 : 1;
}
