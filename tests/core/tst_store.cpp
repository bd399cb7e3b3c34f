// The Store without any window: openers, closing at the end, and the clean-up of save
// temporaries left behind by a crash.

#include "appstate.h"
#include "savefile.h"
#include "store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using quillet::AppState;
using quillet::Store;

// Tests the Store on a temporary directory alone, with no window.
class TstStore : public QObject {
    Q_OBJECT
private slots:
    void openersCreateMissingFilesAndCloseWritesThem();
    void staleSaveTemporariesAreRemoved();
    void saveKeepsPermissionsAndLinks();
};

void TstStore::openersCreateMissingFilesAndCloseWritesThem()
{
    QTemporaryDir dir;
    AppState state;
    // The root path and delimiter together build each table's path, so "Addresses.cds" must land
    // at dir.filePath(), as checked below.
    state.ROOTPATH = dir.path();
    state.FILE_DELIM = QStringLiteral("/");
    Store store(state);
    store.OpenDataFile();
    store.OpenDataFile10();
    QVERIFY(store.ClientDataSet1->active());
    QCOMPARE(store.ClientDataSet1->fileName(), dir.filePath("Addresses.cds"));
    // One record is posted so that the Store opened afterwards can show that closing wrote it: its
    // count must be 1.
    store.ClientDataSet1->append();
    store.ClientDataSet1->setValue(QStringLiteral("LastName"), QStringLiteral("Ames"));
    store.ClientDataSet1->post();
    // An empty result from closeAllTables() is the outcome expected here, for the first close and
    // for the second.
    QVERIFY(store.closeAllTables().isEmpty());
    QVERIFY(QFile::exists(dir.filePath("Addresses.cds")));
    QVERIFY(QFile::exists(dir.filePath("Letters.cds")));
    QVERIFY(!QFile::exists(dir.filePath("Notes.cds"))); // never opened, never written
    QVERIFY(store.closeAllTables().isEmpty());          // a second close does nothing

    // A second Store on a copy of the state reads back what the first one wrote.
    AppState again = state;
    Store reopened(again);
    reopened.OpenDataFile();
    QCOMPARE(reopened.ClientDataSet1->recordCount(), 1);
}

void TstStore::staleSaveTemporariesAreRemoved()
{
    QTemporaryDir dir;
    // Each of our temporaries is an exact table or ini name, ".quillet-save-" and six letters or
    // digits.
    const QStringList ours = {"Addresses.cds.quillet-save-Ab12Cd", "Notes.cds.quillet-save-x1y2z3",
                              "Options.cds.quillet-save-QQQQQQ", "Quillet.ini.quillet-save-k9J2mP"};
    // The user's own files, however much they look like temporaries.
    const QStringList others = {"Addresses.cds",        "Addresses.cds.backup", "Addresses.cds.2023v1",
                                "Quillet.ini.backup",   "Options.cds.QQQQQQ",   "Addresses.cds.ABCDEFG",
                                "Mine.cds.quillet-save-abcdef", "Notes.cds.quillet-save-ab-cd1",
                                "addresses.cds.quillet-save-Ab12Cd", "Letters.cds.quillet-save-Ab12Cd.x",
                                "Quillet.ini",          "Other.ini.quillet-save-k9J2mP"};
    // Every name from both lists is created on disk with one byte.
    for (const QString &name : ours + others) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    AppState state;
    state.ROOTPATH = dir.path();
    state.FILE_DELIM = QStringLiteral("/");
    Store store(state);
    // The removed names are sorted first, so the test does not depend on the order in which they
    // are found.
    QStringList removed = store.removeStaleTemporaries();
    removed.sort();
    QStringList expected = ours;
    expected.sort();
    QCOMPARE(removed, expected);
    // Exactly the user's files must remain, with none removed and none added.
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList kept = others;
    kept.sort();
    QCOMPARE(left, kept);
}

// A save replaces the file's content only: a new file gets the usual mode, an old one keeps
// its own, a link stays a link to the file that now holds the new bytes.
void TstStore::saveKeepsPermissionsAndLinks()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Addresses.cds");
    // A umask of 022 makes the mode of a new file predictable, and the old umask is put back
    // straight after the write.
    const mode_t old = ::umask(022);
    QVERIFY(quillet::writeFileAtomically(path, "one"));
    ::umask(old);
    using P = QFileDevice::Permission;
    // The User flags show what the current user may do and copy the owner's bits here, so they are
    // masked out; what is left must be rw for the owner and r for the group and others.
    QCOMPARE(QFile::permissions(path) & ~QFileDevice::Permissions(P::ReadUser | P::WriteUser),
             QFileDevice::Permissions(P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther));
    // This mode has no read for others, so the second save has to keep it rather than apply the
    // default.
    const QFileDevice::Permissions chosen = P::ReadOwner | P::WriteOwner | P::ReadGroup;
    QVERIFY(QFile::setPermissions(path, chosen));
    QVERIFY(quillet::writeFileAtomically(path, "two"));
    QCOMPARE(QFile::permissions(path) & ~QFileDevice::Permissions(P::ReadUser | P::WriteUser), chosen);

    const QString link = dir.filePath("Link.cds");
    QVERIFY(QFile::link(path, link));
    // The save goes through the link: the link stays a link, and its target gets the new bytes.
    QVERIFY(quillet::writeFileAtomically(link, "three"));
    QVERIFY(QFileInfo(link).isSymLink());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("three"));
    // Exactly two entries remain, the file and the link; Hidden and System are listed as well, so
    // a leftover temporary would also be counted.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

QTEST_GUILESS_MAIN(TstStore)
#include "tst_store.moc"
