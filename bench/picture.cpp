// Opening a camera photo as a contact's picture: the whole "Open" in the running program
// (read, scaled to the stored size, encoded and posted into the record) against decoding
// the same file with QImageReader alone. Offscreen, medians of 7 runs each.
//
//   build-bench/bench/picture                 a 24 MP (6000x4000) JPEG made on the spot
//   build-bench/bench/picture PHOTO.jpg       a photo of your own
//
// The last line is `picture ratio: N.NN` (open / decode); the goal is <= 1.5.

#include "pemmo1.h"
#include "pictures.h"
#include "processsetup.h"
#include "programblock.h"
#include "ui_TPemmo1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A photo-like picture: soft gradients with fine noise (a flat picture would decode
// unrealistically fast).
void writePhoto(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(0x35, 0x6A, 0xA8));
    sky.setColorAt(0.5, QColor(0xE8, 0xC0, 0x90));
    sky.setColorAt(1, QColor(0x2E, 0x5A, 0x2A));
    p.fillRect(image.rect(), sky);
    p.end();
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(random.bounded(24u)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    if (!image.save(path, "JPG", 90))
        throw std::runtime_error("cannot write the photo");
}

double medianMs(int runs, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    programblock::prepareProcess(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        QTemporaryDir dir;
        const QString old = QDir::currentPath();
        QString photo = argc > 1 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()
                                 : dir.filePath(QStringLiteral("photo.jpg"));
        if (argc <= 1)
            writePhoto(photo, QSize(6000, 4000));
        QDir::setCurrent(dir.path());
        bool failed = false;
        quillet::ProgramHooks hooks;
        hooks.errorSink = [&failed](const QString &e) {
            failed = true;
            std::fprintf(stderr, "error: %s\n", qPrintable(e));
        };
        programblock::createWindows(hooks);
        Pemmo1->show();
        QApplication::processEvents();
        Pemmo1->OpenDialog1Chooser = [&photo](QFileDialog &) { return photo; };

        const int runs = 7;
        const double decode = medianMs(runs, [&] {
            QImageReader reader(photo);
            reader.setAllocationLimit(1024);
            if (reader.read().isNull())
                throw std::runtime_error("cannot decode the photo");
        });
        const double read = medianMs(runs, [&] { readPictureFile(photo); });
        const double open = medianMs(runs, [&] { Pemmo1->ui->OpenBtn->click(); });
        const QSize shown = Pemmo1->ui->ImageControl1->bitmap().size();
        const qsizetype stored = Pemmo1->store().ClientDataSet1->value(15).toByteArray().size();
        programblock::destroyWindows(false);
        QDir::setCurrent(old);
        if (failed)
            return 1;
        std::printf("photo: %s\n", qPrintable(photo));
        std::printf("decode with QImageReader: %.1f ms (median of %d)\n", decode, runs);
        std::printf("of which reading it scaled: %.1f ms (median of %d)\n", read, runs);
        std::printf("Open as contact picture:  %.1f ms (median of %d), stored %dx%d, %lld bytes\n", open,
                    runs, shown.width(), shown.height(), static_cast<long long>(stored));
        std::printf("picture ratio: %.2f\n", open / decode);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "picture: %s\n", e.what());
        return 1;
    }
    return 0;
}
