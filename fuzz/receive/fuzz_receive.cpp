// libFuzzer target: what a peer sends, fed into the share page of a running copy of the
// program (offscreen, its own data folder, the link on loopback). The first byte chooses
// the stream name (Addr, Schd, Note, EMail, Picture) and the way in: through the check
// and keep step a session calls (acceptResource, then the queued add) or straight into
// the add (TetheringAppProfile1ResourceReceived). After every input the page must not be
// left receiving, the tables must be open, and every data file must open and read back.

#include "clientdataset.h"
#include "pemmo1.h"
#include "programblock.h"
#include "questions.h"
#include "sharepage.h"
#include "tetheringsettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char *const kHints[] = {"Addr", "Schd", "Note", "EMail", "Picture"};
const char *const kFiles[] = {"Addresses.cds", "Schedules.cds", "Notes.cds", "EMailCfg.cds"};

[[noreturn]] void fault(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz_receive: %s %s\n", what, qPrintable(detail));
    std::abort();
}

void checkTables()
{
    quillet::Store &store = Pemmo1->store();
    for (quillet::ClientDataSet *t : {store.ClientDataSet1, store.ClientDataSet2, store.ClientDataSet3,
                                      store.ClientDataSet4})
        if (!t->active())
            fault("a table was left closed");
    for (const char *name : kFiles) {
        if (!QFile::exists(QString::fromLatin1(name)))
            continue;
        try {
            quillet::ClientDataSet t;
            t.setFileName(QString::fromLatin1(name));
            t.open();
            for (int row = 0; row < t.recordCount(); ++row)
                for (int pos = 0; pos < t.fieldCount(); ++pos)
                    (void)t.valueAt(row, pos);
        } catch (const std::exception &e) {
            fault("a data file does not read back:", QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the windows live until the process ends, and tearing Qt down
    // under them in the exit handlers is not what is fuzzed here.
    new QApplication(*argc, *argv);
    static QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path()))
        fault("no data folder");
    QFile ini(QStringLiteral("Quillet.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        fault("no Quillet.ini");
    ini.write("[sharing]\nloopbackOnly=true\ndiscoveryPort=0\nsessionPort=0\n");
    ini.close();
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    quillet::ProgramHooks hooks;
    hooks.tetheringAdjustment = [](quillet::tethering::TetheringSettings &s) {
        s.loopbackOnly = true;
        s.discoveryPort = 0;
        s.sessionPort = 0;
        s.extraTargets.clear();
    };
    hooks.errorSink = [](const QString &) {};
    hooks.questionAnswerer = [](const QString &) { return int(QMessageBox::No); };
    programblock::createWindows(hooks);
    // At the end of the run the windows go first, as when the program ends (the program
    // block's own statics are destroyed after this handler runs).
    std::atexit([] { programblock::destroyWindows(false); });
    Pemmo1->show();
    QCoreApplication::processEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString hint = QString::fromLatin1(kHints[(data[0] & 0x7F) % 5]);
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    quillet::SharePage *page = Pemmo1->sharePage();
    if (data[0] & 0x80)
        page->TetheringAppProfile1ResourceReceived(hint, bytes);
    else
        page->acceptResource(hint, bytes);
    QCoreApplication::processEvents(); // the queued add of a kept stream
    if (page->receiving())
        fault("the page was left receiving");
    if (page->waitingBytes() != 0)
        fault("a kept stream was not added");
    checkTables();
    return 0;
}
