// Writes sound inputs for fuzz_receive into the folder given: one transfer file of each
// kind, an account text and a picture, each behind its selector byte (see fuzz_receive.cpp).

#include "clientdataset.h"
#include "tablelayouts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Builds the table through ClientDataSet in a temporary folder, which is removed on return, and
// returns the saved file's bytes, or empty if the file cannot be read back. Only the named fields
// of each record are set.
QByteArray tableBytes(const QList<quillet::FieldDef> &layout, const QList<QList<std::pair<QString, QVariant>>> &records)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.cds"));
    quillet::ClientDataSet t;
    t.setFieldDefs(layout);
    t.createDataSet();
    for (const auto &record : records) {
        t.append();
        for (const auto &[name, value] : record)
            t.setValue(name, value);
        t.post();
    }
    t.saveToFile(path);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The selector byte goes first. fuzz_receive takes (selector & 0x7F) % 5 as the stream name and
// uses the high bit to choose the direct path. A failed open is silently skipped.
void write(const QString &folder, const QString &name, char selector, const QByteArray &payload)
{
    QFile f(QDir(folder).filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(1, selector) + payload);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the GUI application start without a display before any image is
    // encoded.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Unlike seeds::folder, this only checks that a folder was given.
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // This PNG serves as both the contact picture and the Picture seed.
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    // Selector 0 sends Addr through acceptResource. The second contact fills only names.
    write(out, QStringLiteral("addr"), 0,
          tableBytes(layouts::transferContacts(),
                     {{{"LastName", "Smith"}, {"FirstName", "Ann"}, {"Phone1", "555"}, {"City", "Oslo"},
                       {"Picture", png}},
                      {{"LastName", "Doe"}, {"FirstName", "Jim"}}}));
    // Selector 1 is Schd.
    write(out, QStringLiteral("schd"), 1,
          tableBytes(layouts::appointments(),
                     {{{"Date", "2026-12-24"}, {"DispDate", "2026-12-24"}, {"BTime", "10:00"},
                       {"ETime", "11:00"}, {"EventDescription", "Party"}}}));
    // Selector 2 is Note.
    write(out, QStringLiteral("note"), 2,
          tableBytes(layouts::notes(), {{{"NoteName", "Shopping"}, {"Note", "milk"}}}));
    // Selector 3 is EMail, which is plain text starting with a UTF-8 BOM and a marker line, not a
    // table.
    write(out, QStringLiteral("email"), 3,
          QByteArray("\xEF\xBB\xBF|##|\nHome\npop.example.org\n995\nann\n\nann@example.org\n"
                     "smtp.example.org\n587\nSimple Login\nann\n\n"));
    // Selector 4 sends the bare PNG as Picture.
    write(out, QStringLiteral("picture"), 4, png);
    // 0x82 has the high bit set, so it takes the direct add path, and its low bits give 2, which
    // is Note.
    write(out, QStringLiteral("note-direct"), char(0x82),
          tableBytes(layouts::notes(), {{{"NoteName", "Direct"}}}));
    return 0;
}
