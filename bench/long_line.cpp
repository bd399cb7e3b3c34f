// Showing a contact whose comment is one unbroken line of 4 MB, against one whose comment
// is 4 MB of ordinary lines (offscreen, the program's windows on a temporary data folder).
// Each show moves the contacts table from a short contact to the long one and paints the
// window; the medians of both are compared.
//
//   build-bench/bench/long_line [REPEATS]          (default 7)
//
// Last line: "long line ratio: N.NN" (unbroken / ordinary; the goal is at most 2).

#include "clientdataset.h"
#include "pemmo1.h"
#include "programblock.h"
#include "store.h"
#include "tablelayouts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Size = 4 << 20;

// 4 MB of the same sentence, each on a line of its own or all on one line.
QString fourMegabytes(QChar between)
{
    const QString sentence = QStringLiteral("Called about the order; will ring back next week after the meeting.") + between;
    QString text;
    text.reserve(Size);
    while (text.size() + sentence.size() <= Size)
        text += sentence;
    return text;
}

// Moves from the short contact to `name` and paints; milliseconds.
double showContact(const QString &name)
{
    quillet::ClientDataSet *t = Pemmo1->store().ClientDataSet1;
    t->locate(QStringLiteral("LastName"), {QStringLiteral("Short")});
    Pemmo1->repaint();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    t->locate(QStringLiteral("LastName"), {name});
    Pemmo1->repaint();
    QApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    layouts::writeRecords(dir.filePath(QStringLiteral("Addresses.cds")), layouts::contacts(),
                          {{{"LastName", "Short"}, {"Comments", "A short comment."}},
                           {{"LastName", "Lines"}, {"Comments", fourMegabytes(u'\n')}},
                           {{"LastName", "Unbroken"}, {"Comments", fourMegabytes(u' ')}}});
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    quillet::ProgramHooks hooks;
    hooks.errorSink = [](const QString &e) { std::fprintf(stderr, "error: %s\n", qPrintable(e)); };
    programblock::createWindows(hooks);
    Pemmo1->resize(1024, 720);
    Pemmo1->show();
    QApplication::processEvents();

    std::vector<double> lines, unbroken;
    for (int i = 0; i < repeats; ++i) {
        lines.push_back(showContact(QStringLiteral("Lines")));
        unbroken.push_back(showContact(QStringLiteral("Unbroken")));
    }
    const double l = median(lines), u = median(unbroken);
    std::printf("show, 4 MB of ordinary lines: %.1f ms (median of %d)\n", l, repeats);
    std::printf("show, 4 MB on one line:       %.1f ms (median of %d)\n", u, repeats);
    programblock::destroyWindows(false);
    QDir::setCurrent(old);
    std::printf("long line ratio: %.2f\n", u / l);
    return 0;
}
