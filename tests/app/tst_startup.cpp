// Start-up, the main window's life cycle and the data-file openers, on real files in a
// temporary data folder.

#include "googleareasview.h"
#include "pemmo1.h"
#include "quillettest.h"
#include "programblock.h"
#include "questions.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"

#include "errordisplay.h"
#include "helpwin.h"
#include "cpygcont.h"
#include "emailloct.h"
#include "emailsetup.h"
#include "mapoptn.h"
#include "photofm.h"
#include "prntprmpt.h"
#include "selcolor.h"
#include "selfont.h"
#include "showmap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using quillet::ClientDataSet;
using quillet::DataSetState;
using quillet::FieldDef;
using quillettest::DataFolder;
using quillettest::writeTable;

// Lets DataSetState serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(DataSetState)

namespace {

// The four record tables, which a start must not create and a closing destroyWindows(true) must
// write.
const QStringList RecordFiles = {QStringLiteral("Addresses.cds"), QStringLiteral("Schedules.cds"),
                                 QStringLiteral("Notes.cds"), QStringLiteral("Letters.cds")};

// SHA-256 of a file's bytes, or an empty array when it cannot be opened; the tests use it to prove
// files were left byte for byte as they were.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    // cleanup destroys any window a failed test left behind, passing false as the tests do where
    // no file may change, so init of the next test finds none.
    void init() { QVERIFY(!Pemmo1); }
    void cleanup()
    {
        if (Pemmo1)
            programblock::destroyWindows(false);
    }

    void firstStartInEmptyFolder();
    void closingBeforeActivationWritesNoSettings();
    void settingsRecordWrittenAtClose();
    void unreadableDataFileStopsStartUpWithoutWriting_data();
    void unreadableDataFileStopsStartUpWithoutWriting();
    void damagedSettingsAreSetAside_data();
    void damagedSettingsAreSetAside();
    void settingsThatCannotBeOpenedStayInPlace_data();
    void settingsThatCannotBeOpenedStayInPlace();
    void appSettingsThatCannotBeReadKeepSharingOff_data();
    void appSettingsThatCannotBeReadKeepSharingOff();
    void storedGeometryIsBroughtOntoTheScreen_data();
    void storedGeometryIsBroughtOntoTheScreen();
    void openerStates_data();
    void openerStates();
    void accountListAndCurrentAccount();
    void showResetsLetterAddressAndProfileText();
    void secondCursorSeesOnlyWrittenRecords();
    void inStrRev_data();
    void inStrRev();
    void programHooksGoWithEveryWindow();
};

// An empty folder gets the attachment folder and the settings file at once, but no record file
// until the windows are destroyed with true.
void StartupTest::firstStartInEmptyFolder()
{
    DataFolder folder;
    quillettest::startProgram();
    QVERIFY(QFileInfo(folder.path("EMailAttm")).isDir());
    for (const QString &name : RecordFiles)
        QVERIFY2(!QFile::exists(folder.path(name)), qPrintable(name));
    QVERIFY(QFile::exists(folder.path("Options.cds"))); // created empty at once

    // Contacts, accounts and letters stay browsing, while schedules and notes are left in insert
    // state with an unposted new record.
    QCOMPARE(Pemmo1->store().ClientDataSet1->state(), DataSetState::Browse);
    QVERIFY(Pemmo1->store().ClientDataSet1->isEmpty());
    QCOMPARE(Pemmo1->store().ClientDataSet2->state(), DataSetState::Insert);
    QCOMPARE(Pemmo1->store().ClientDataSet2->indexFieldNames(), QStringLiteral("Date"));
    QCOMPARE(Pemmo1->store().ClientDataSet3->state(), DataSetState::Insert);
    QCOMPARE(Pemmo1->store().ClientDataSet4->state(), DataSetState::Browse);
    QCOMPARE(Pemmo1->store().ClientDataSet10->state(), DataSetState::Browse);
    QVERIFY(Pemmo1->store().ClientDataSet10->isEmpty());
    // The new note's defaults were skipped while the files were opened.
    QVERIFY(Pemmo1->store().ClientDataSet3->isNull(1));
    QVERIFY(Pemmo1->state().SKIP_FLG); // no account: stays set until the window is shown
    QVERIFY(!Pemmo1->googleAreasView().ui->ImportFileBtn->isEnabled());
    QVERIFY(!Pemmo1->googleAreasView().ui->DelGSchdBtn->isEnabled());
    QVERIFY(programblock::windows().EMailSet1 && Pemmo1->state().EMSETUP_FLG);
    QVERIFY(programblock::windows().HelpWin1 && Pemmo1->state().HELPWIN_FLG);

    // Showing the window clears SKIP_FLG but still writes no record file.
    Pemmo1->show();
    QVERIFY(!Pemmo1->state().SKIP_FLG);
    QCOMPARE(Pemmo1->windowTitle(), QStringLiteral("Quillet 4 for Macintosh"));
    QCOMPARE(Pemmo1->ui->TAddBtn->text(), QStringLiteral("Add"));
    for (const QString &name : RecordFiles)
        QVERIFY2(!QFile::exists(folder.path(name)), qPrintable(name));

    // Destroying with true writes every record table, so all four files exist now.
    programblock::destroyWindows(true);
    for (const QString &name : RecordFiles) {
        QVERIFY2(QFile::exists(folder.path(name)), qPrintable(name));
        ClientDataSet t;
        t.setFileName(folder.path(name));
        t.open();
        QCOMPARE(t.recordCount(), 0); // the unposted new records were dropped
    }
}

void StartupTest::closingBeforeActivationWritesNoSettings()
{
    DataFolder folder;
    quillettest::startProgram();
    // Before the first activation FIRST_TIME_FLG is still set; a close in that state must leave
    // the settings file unchanged.
    const QByteArray before = fileHash(folder.path("Options.cds"));
    QVERIFY(Pemmo1->state().FIRST_TIME_FLG);
    Pemmo1->close();
    programblock::destroyWindows(true);
    QCOMPARE(fileHash(folder.path("Options.cds")), before);
}

void StartupTest::settingsRecordWrittenAtClose()
{
    DataFolder folder;
    quillettest::startProgram();
    Pemmo1->show();
    Pemmo1->FormActivate(); // first activation, as the window system would deliver it
    QVERIFY(!Pemmo1->state().FIRST_TIME_FLG);
    // A value typed into the form must reach the single settings record at close.
    Pemmo1->ui->Edit32->setText(QStringLiteral("me@example.org"));
    Pemmo1->close();
    programblock::destroyWindows(true);

    ClientDataSet t;
    t.setFileName(folder.path("Options.cds"));
    t.open();
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(t.value(QStringLiteral("FromEMail")).toString(), QStringLiteral("me@example.org"));
    // FmLtrAdrID is 1 because showing the window resets it, as
    // showResetsLetterAddressAndProfileText checks.
    QCOMPARE(t.value(QStringLiteral("FmLtrAdrID")).toLongLong(), 1);
    QVERIFY(!t.isNull(15)); // LastUpdated
}

void StartupTest::unreadableDataFileStopsStartUpWithoutWriting_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // (A damaged settings file does not stop start-up: damagedSettingsAreSetAside.)
    for (const QString &name : {QStringLiteral("Addresses.cds"),
                                QStringLiteral("Schedules.cds"), QStringLiteral("Notes.cds"),
                                QStringLiteral("EMailCfg.cds"), QStringLiteral("Letters.cds")})
        QTest::newRow(qPrintable(name)) << name << "damaged" << "not a Quillet table file";
    // Refused before it is opened, which would wait for a writer for ever.
    QTest::newRow("Notes.cds, a pipe") << "Notes.cds" << "fifo" << "not a regular file";
    QTest::newRow("Letters.cds, a directory") << "Letters.cds" << "directory" << "is a directory";
    // The error names the file, whatever the reason.
    QTest::newRow("Schedules.cds, another layout") << "Schedules.cds" << "contacts layout" << "";
}

void StartupTest::unreadableDataFileStopsStartUpWithoutWriting()
{
    QFETCH(QString, damaged);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    DataFolder folder;
    // A contact posted in an earlier run, and one damaged file.
    writeTable(folder.path("Addresses.cds"), layouts::contacts(),
               {{{"LastName", "Keep"}, {"FirstName", "Me"}}});
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(folder.path(damaged)).constData(), 0600), 0);
    } else if (kind == "directory") {
        QVERIFY(QDir().mkdir(folder.path(damaged)));
    } else if (kind == "contacts layout") {
        writeTable(folder.path(damaged), layouts::contacts(), {{{"LastName", "Other"}}});
    } else {
        QFile f(folder.path(damaged));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a table file at all");
    }
    // Hashes of every regular file before the start; they are compared after it to show that
    // nothing was written, renamed or added.
    QMap<QString, QByteArray> before;
    for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
        before[name] = fileHash(folder.path(name));

    QString error;
    // startProgram is expected to throw; when it does not, error stays empty and the check below
    // fails.
    try {
        quillettest::startProgram();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // The message must hold the damaged file's path in native separators and the reason text.
    QVERIFY2(error.contains(QDir::toNativeSeparators(folder.path(damaged))) && error.contains(reason),
             qPrintable(error));
    // Destroying with false after a failed start must not write any table, which the hash
    // comparison below proves.
    programblock::destroyWindows(false);
    // The folder is as it was: the attachment folder this start made is gone again.
    QVERIFY(!QFileInfo::exists(folder.path("EMailAttm")));

    QMap<QString, QByteArray> after;
    for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
        after[name] = fileHash(folder.path(name));
    QCOMPARE(after, before);
}

void StartupTest::damagedSettingsAreSetAside_data()
{
    QTest::addColumn<QByteArray>("damaged");
    // Two kinds of damage: raw bytes that are no table, and the bytes of a valid table of another
    // layout.
    QTest::newRow("not a table") << QByteArray("this is not a table file at all");
    // Another table copied over it, or another version's settings: read by position, it
    // would stop every start.
    QTemporaryDir other;
    writeTable(other.filePath("x.cds"), layouts::contacts(), {{{"LastName", "Other"}}});
    QFile f(other.filePath("x.cds"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QTest::newRow("another layout") << f.readAll();
}

// The settings file holds no records: a damaged one is kept aside under a name of its own,
// the program starts with the default settings and says so once; the records are there.
void StartupTest::damagedSettingsAreSetAside()
{
    QFETCH(QByteArray, damaged);
    DataFolder folder;
    writeTable(folder.path("Addresses.cds"), layouts::contacts(),
               {{{"LastName", "Keep"}, {"FirstName", "Me"}}});
    {
        QFile f(folder.path("Options.cds"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    // Errors go to a sink instead of a box so they can be counted: exactly one, naming the
    // set-aside copy and the default settings.
    QStringList errors;
    quillet::ProgramHooks hooks;
    hooks.errorSink = [&](const QString &e) { errors << e; };
    quillettest::startProgram(hooks);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains("Options.cds.damaged-") && errors[0].contains("default settings"),
             qPrintable(errors[0]));
    // The contact written before the start is still read, so a damaged settings file does not keep
    // the record tables from opening.
    QCOMPARE(Pemmo1->store().ClientDataSet1->value(QStringLiteral("LastName")).toString(), QStringLiteral("Keep"));
    QCOMPARE(Pemmo1->state().STYLE_NAME, QStringLiteral("Air.Style")); // the default
    programblock::destroyWindows(true);

    // Exactly one set-aside copy, and it holds the damaged bytes unchanged.
    const QStringList aside = QDir(folder.path()).entryList({"Options.cds.damaged-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(folder.path(aside[0]));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), damaged);
    ClientDataSet t; // and a readable settings file in its place
    t.setFileName(folder.path("Options.cds"));
    t.open();
}

void StartupTest::settingsThatCannotBeOpenedStayInPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("directory") << "directory" << "is a directory";
    QTest::newRow("pipe") << "fifo" << "not a regular file";
    QTest::newRow("link to /dev/zero") << "zero" << "not a regular file";
    if (::geteuid() != 0) // root reads a file of mode 000
        QTest::newRow("no access") << "no access" << "Permission denied";
}

// A settings file that cannot be opened was never read: it is not called damaged, not set
// aside and not replaced; start-up says why and stops, changing nothing.
void StartupTest::settingsThatCannotBeOpenedStayInPlace()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    DataFolder folder;
    const QString path = folder.path("Options.cds");
    // Each kind makes Options.cds something that cannot be opened as a settings file: a directory,
    // a pipe, a symbolic link to /dev/zero, or a table with every permission removed.
    if (kind == "directory")
        QVERIFY(QDir().mkdir(path));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", path));
    if (kind == "no access") {
        // The no-access file holds a valid table, so only its permissions can cause the failure.
        writeTable(path, layouts::options(), {{{"UserID", "mine"}}});
        QVERIFY(QFile::setPermissions(path, {}));
    }
    QString error;
    try {
        quillettest::startProgram();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    programblock::destroyWindows(false);
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(reason), qPrintable(error));
    // AllEntries | System also finds a set-aside directory, pipe or link, not only regular files.
    QVERIFY(QDir(folder.path()).entryList({"Options.cds.damaged-*"}, QDir::AllEntries | QDir::System).isEmpty());
    const QFileInfo still(path);
    // isSymLink is checked as well because exists() follows a link and is false when its target is
    // gone.
    QVERIFY(still.exists() || still.isSymLink());
    // The entry keeps its kind: still a directory in the directory row, and still a link in the
    // /dev/zero row.
    QCOMPARE(still.isDir(), kind == "directory");
    QCOMPARE(still.isSymLink(), kind == "zero");
}

void StartupTest::appSettingsThatCannotBeReadKeepSharingOff_data()
{
    // The first three kinds cannot be opened; the last two are read and rejected as damaged, one
    // by an unclosed section header and one by its size.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("directory") << "directory" << "is a directory";
    QTest::newRow("pipe") << "fifo" << "not a regular file";
    if (::geteuid() != 0)
        QTest::newRow("no access") << "no access" << "Permission denied";
    QTest::newRow("damaged") << "damaged" << "default settings";
    QTest::newRow("2 MB") << "large" << "default settings";
}

// Quillet.ini that cannot be read is said at start, and sharing stays off rather than run
// on the defaults (the public pairing password, the whole network); a damaged one is kept
// aside and the defaults take its place, so that the next close or Save can write them.
// The program's own error sink and question answerer reach errors and questions from any
// of its windows, the ones made later included.
void StartupTest::programHooksGoWithEveryWindow()
{
    // Start::Later lets hooks be handed into the start; these collect errors in own and answer Yes
    // to every question.
    quillettest::RunningProgram p(quillettest::Start::Later);
    QStringList own;
    quillet::ProgramHooks hooks;
    hooks.errorSink = [&own](const QString &e) { own << e; };
    hooks.questionAnswerer = [](const QString &) { return int(QMessageBox::Yes); };
    p.start(hooks);
    const programblock::Windows &w = programblock::windows();
    // The help window is deleted and the Help menu makes a new one, so the hooks must also reach a
    // window made after the start.
    delete w.HelpWin1.data(); // closed for good: Help makes a new one
    QVERIFY(!Pemmo1->state().HELPWIN_FLG);
    Pemmo1->mnuHelpClick();
    QVERIFY(w.HelpWin1);
    const QList<QWidget *> windows{w.Pemmo1, w.MapOptn1, w.CpyGCont1, w.EMailLoct1, w.EMailSet1, w.HelpWin1,
                                   w.PhotoFm1, w.PrntPrmpt1, w.SelColor1, w.SelFont1, w.ShowMap1};
    // For each window the error must reach own, and the question must come back Yes;
    // askYesNoWarning returns true only when the answerer gave Yes.
    for (QWidget *window : windows) {
        own.clear();
        quillet::showError(window, QStringLiteral("Cannot write"));
        QCOMPARE(own, QStringList{"Cannot write"});
        QVERIFY(quillet::askYesNoWarning(window, QStringLiteral("Delete ?")));
    }
    // p.errors, which collects errors when no hooks are passed, as in the next test, stays empty.
    QVERIFY(p.errors.isEmpty());
}

void StartupTest::appSettingsThatCannotBeReadKeepSharingOff()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    // The program is created first and started later, so Quillet.ini can be prepared in its folder
    // beforehand.
    quillettest::RunningProgram p(quillettest::Start::Later);
    const QString path = p.path("Quillet.ini");
    // A valid sharing section; the damaged and large kinds add to it, so the whole file must be
    // rejected even though its first lines are sound.
    const QByteArray mine("[sharing]\npairingPassword=only-mine\nloopbackOnly=true\n");
    auto write = [&](const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    if (kind == "directory")
        QVERIFY(QDir().mkdir(path));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "no access") {
        write(mine);
        QVERIFY(QFile::setPermissions(path, {}));
    }
    if (kind == "damaged")
        write(mine + "[unclosed\n");
    if (kind == "large")
        write(mine + QByteArray(2 << 20, '#'));

    p.start();
    Pemmo1->show();
    QCOMPARE(p.errors.size(), 1);
    QVERIFY2(p.errors[0].contains(QDir::toNativeSeparators(path)) && p.errors[0].contains(said),
             qPrintable(p.errors[0]));
    // Label34 must report sharing as off after any of these starts.
    QVERIFY2(Pemmo1->ui->Label34->text().startsWith("Sharing is off"), qPrintable(Pemmo1->ui->Label34->text()));
    // The window is activated before closing so the close takes the path that writes settings, as
    // in settingsRecordWrittenAtClose.
    Pemmo1->FormActivate();
    Pemmo1->close();
    programblock::destroyWindows(true);
    if (kind == "damaged" || kind == "large") {
        QCOMPARE(QDir(p.path()).entryList({"Quillet.ini.damaged-*"}).size(), 1);
        QCOMPARE(p.errors.size(), 1); // the close wrote the defaults without a word
    } else {
        // The directory must still be a directory, and the pipe and no-access kinds must not have
        // become one.
        QCOMPARE(QFileInfo(path).isDir(), kind == "directory");
    }
}

void StartupTest::storedGeometryIsBroughtOntoTheScreen_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("kept"); // the stored rectangle is used as it is
    // Only the first row may be used as stored; the others lie far off the screen or are larger
    // than it, up to INT_MAX, and must be moved or shrunk.
    QTest::newRow("on screen") << 40 << 30 << 500 << 400 << true;
    QTest::newRow("far right and down") << 50000 << 50000 << 500 << 400 << false;
    QTest::newRow("near the int limit") << 2000000000 << 2000000000 << 500 << 400 << false;
    QTest::newRow("huge size") << 10 << 10 << 100000 << 100000 << false;
    QTest::newRow("largest size") << 0 << 0 << 2147483647 << 2147483647 << false;
}

void StartupTest::storedGeometryIsBroughtOntoTheScreen()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, kept);
    DataFolder folder;
    // Only the four geometry fields are given; the record's other fields are left unset.
    writeTable(folder.path("Options.cds"), layouts::options(),
               {QVariantMap{{"Left", left}, {"Top", top}, {"Width", width}, {"Height", height}}});
    quillettest::startProgram();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed(Pemmo1->pos(), Pemmo1->size());
    const QSize minimum = Pemmo1->minimumSize(); // every page fits; never larger than the screen
    // The values are taken before the windows are destroyed, since Pemmo1 no longer exists
    // afterwards.
    programblock::destroyWindows(false);
    QVERIFY2(screen.intersects(placed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    QVERIFY(placed.width() <= screen.width() && placed.height() <= screen.height());
    QVERIFY(minimum.width() <= screen.width() && minimum.height() <= screen.height());
    // A kept rectangle may still grow to the minimum size in each direction; for example, 500x400
    // with a minimum of 600x350 becomes 600x400.
    if (kept)
        QCOMPARE(placed, QRect(QPoint(left, top), QSize(width, height).expandedTo(minimum)));
}

void StartupTest::openerStates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("records"); // -1 no file, 0 empty file, n records
    QTest::addColumn<QString>("table");
    QTest::addColumn<DataSetState>("state");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("currentKey"); // column 1 of the current record

    const auto browse = DataSetState::Browse, edit = DataSetState::Edit, insert = DataSetState::Insert;
    struct Case {
        const char *file, *table, *order, *first;
    } cases[] = {{"Addresses.cds", "ClientDataSet1", "LastName;FirstName;Phone1", "Adams"},
                 {"Schedules.cds", "ClientDataSet2", "Date;BTime;ETime", "01/02/2027"},
                 {"Notes.cds", "ClientDataSet3", "NoteName", "Alpha"},
                 {"Letters.cds", "ClientDataSet10", "LetterName", "Alpha letter"},
                 {"EMailCfg.cds", "ClientDataSet4", "AccountName", "Home"}};
    for (const Case &c : cases) {
        const QString f = QString::fromLatin1(c.file);
        // Schedules and notes are in insert state when missing or empty and in edit state when
        // filled; the other tables browse in both cases.
        const bool editWhenFilled = f == "Schedules.cds" || f == "Notes.cds";
        const bool insertWhenEmpty = editWhenFilled;
        // The order expected for a missing or empty file: contacts keep their full order, notes
        // have none, and the rest sort on one field.
        const QString emptyOrder = f == "Addresses.cds" ? QString::fromLatin1(c.order)
                                   : f == "Letters.cds" ? QStringLiteral("LetterName")
                                   : f == "Schedules.cds" ? QStringLiteral("Date")
                                   : f == "EMailCfg.cds" ? QStringLiteral("AccountName")
                                                         : QString();
        // -1 writes no file, 0 writes a table without records, and 3 writes all three rows.
        for (int records : {-1, 0, 3}) {
            const QString row = f + QLatin1String(records < 0 ? " missing" : records == 0 ? " empty" : " filled");
            QTest::newRow(qPrintable(row))
                << f << records << QString::fromLatin1(c.table)
                << (records > 0 ? (editWhenFilled ? edit : browse) : (insertWhenEmpty ? insert : browse))
                << (records > 0 ? QString::fromLatin1(c.order) : emptyOrder)
                << (records > 0 ? QString::fromLatin1(c.first) : QString());
        }
    }
}

void StartupTest::openerStates()
{
    QFETCH(QString, file);
    QFETCH(int, records);
    QFETCH(QString, table);
    QFETCH(DataSetState, state);
    QFETCH(QString, order);
    QFETCH(QString, currentKey);

    DataFolder folder;
    QList<QVariantMap> rows;
    QList<FieldDef> defs;
    // The rows are written out of order, so the opener's sort decides which record is current.
    if (file == "Addresses.cds") {
        defs = layouts::contacts();
        rows = {{{"LastName", "Zulu"}, {"FirstName", "Z"}}, {{"LastName", "Adams"}, {"FirstName", "A"}},
                {{"LastName", "Miller"}, {"FirstName", "M"}}};
    } else if (file == "Schedules.cds") {
        defs = layouts::appointments();
        rows = {{{"Date", "05/02/2027"}, {"DispDate", "05/02/2027"}},
                {{"Date", "01/02/2027"}, {"DispDate", "01/02/2027"}, {"BTime", "9:00:00 AM"}},
                {{"Date", "03/02/2027"}, {"DispDate", "03/02/2027"}}};
    } else if (file == "Notes.cds") {
        defs = layouts::notes();
        rows = {{{"NoteName", "Gamma"}}, {{"NoteName", "Alpha"}}, {{"NoteName", "Beta"}}};
    } else if (file == "Letters.cds") {
        defs = layouts::letters();
        rows = {{{"LetterName", "Zed letter"}}, {{"LetterName", "Alpha letter"}}, {{"LetterName", "Mid letter"}}};
    } else {
        defs = layouts::accounts();
        rows = {{{"AccountName", "Work"}}, {{"AccountName", "Home"}}, {{"AccountName", "Other"}}};
    }
    if (records >= 0)
        writeTable(folder.path(file), defs, rows.mid(0, records));

    quillettest::startProgram();
    // The table is found by object name among the store's children, so each row's table column
    // must match an object name.
    auto *t = Pemmo1->store().findChild<ClientDataSet *>(table);
    QVERIFY(t);
    QCOMPARE(t->state(), state);
    QCOMPARE(t->indexFieldNames(), order);
    if (!currentKey.isEmpty()) {
        QCOMPARE(t->recordCount(), records);
        const int keyColumn = file == "EMailCfg.cds" ? 0 : 1;
        QCOMPARE(t->text(keyColumn), currentKey);
    }
    // After a filled notes file is opened the memo has focus; when the window is not active, as
    // can happen offscreen, the check passes without it.
    if (records > 0 && file == "Notes.cds")
        QCOMPARE(Pemmo1->focusWidget() == Pemmo1->ui->Memo3 || !Pemmo1->isActiveWindow(), true);
}

void StartupTest::accountListAndCurrentAccount()
{
    DataFolder folder;
    // Two accounts written out of alphabetical order.
    writeTable(folder.path("EMailCfg.cds"), layouts::accounts(),
               {{{"AccountName", "Work"}, {"EMailAddress", "work@example.org"}, {"SMTPType", "None"}},
                {{"AccountName", "Home"}, {"EMailAddress", "home@example.org"}}});
    quillettest::startProgram();
    // The list is sorted by account name, so Home comes first and its address becomes FROM_EMAIL.
    QCOMPARE(Pemmo1->ui->CMBEMAIL->count(), 2);
    QCOMPARE(Pemmo1->ui->CMBEMAIL->itemText(0), QStringLiteral("Home"));
    QCOMPARE(Pemmo1->state().FROM_EMAIL, QStringLiteral("home@example.org"));
    QVERIFY(!Pemmo1->state().SKIP_FLG); // cleared once the first account was loaded
    // So the letters file was opened with the flag clear: its new-record hook ran (and
    // its unposted record was then dropped by the change of order).
    QVERIFY(Pemmo1->store().ClientDataSet10->isEmpty());
}

void StartupTest::showResetsLetterAddressAndProfileText()
{
    DataFolder folder;
    {
        // A settings record with edge values: a letter address ID of 7, a user ID of blanks, a
        // left edge of -20 and a colour with its top byte set.
        ClientDataSet t;
        t.setFieldDefs(layouts::options());
        t.setFileName(folder.path("Options.cds"));
        t.createDataSet();
        t.append();
        t.setValue(QStringLiteral("FmLtrAdrID"), qint64(7));
        t.setValue(QStringLiteral("UserID"), QStringLiteral("   "));
        t.setValue(QStringLiteral("Left"), -20);
        t.setValue(QStringLiteral("Top"), 30);
        t.setValue(QStringLiteral("Width"), 800);
        t.setValue(QStringLiteral("Height"), 600);
        t.setValue(QStringLiteral("GridFontClr"), qint64(0x80FF0000u));
        t.post();
        t.saveToFile();
    }
    quillettest::startProgram();
    QCOMPARE(Pemmo1->state().FRMLTRADDRID, 7);
    // A negative left edge is read as 0, while the top edge stays 30.
    QCOMPARE(Pemmo1->state().WINLEFT, 0);
    QCOMPARE(Pemmo1->state().WINTOP, 30);
    // The colour's top byte survives the read, so all 32 bits are kept.
    QCOMPARE(Pemmo1->state().GRID_FONT_COLOR, 0x80FF0000u);
    Pemmo1->show();
    // Showing the window resets FRMLTRADDRID from 7 to 1.
    QCOMPARE(Pemmo1->state().FRMLTRADDRID, 1);
    const QString profile = Pemmo1->sharePage()->tetheringProfileText();
    // With a user ID of blanks the profile text is Quillet2: followed by a number from 0 to 149.
    QVERIFY2(QRegularExpression(QStringLiteral("^Quillet2:([0-9]|[1-9][0-9]|1[0-4][0-9])$"))
                 .match(profile)
                 .hasMatch(),
             qPrintable(profile));
    // After the user name changes, hiding and showing again rebuild the profile text from it, with
    // its blanks kept.
    Pemmo1->state().IPUSER_NAME = QStringLiteral(" Ann ");
    Pemmo1->hide();
    Pemmo1->show();
    QVERIFY(Pemmo1->sharePage()->tetheringProfileText().startsWith(QStringLiteral("Quillet2: Ann  ")));
}

// A record posted in the live table but not yet saved stays invisible to a second cursor opened on
// the same file.
void StartupTest::secondCursorSeesOnlyWrittenRecords()
{
    DataFolder folder;
    writeTable(folder.path("Addresses.cds"), layouts::contacts(),
               {{{"LastName", "Written"}, {"FirstName", "W"}}});
    quillettest::startProgram();
    ClientDataSet *live = Pemmo1->store().ClientDataSet1;
    live->append();
    live->setValue(QStringLiteral("LastName"), QStringLiteral("Unwritten"));
    live->post();
    const int newId = live->value(0).toInt();

    ClientDataSet *cursor = Pemmo1->store().ClientDataSet1b;
    // The second cursor opens the file itself, so it sees only what was last written, here the
    // record with ID 1.
    cursor->setFileName(live->fileName());
    cursor->setIndexFieldNames(QStringLiteral("ID"));
    cursor->open();
    QVERIFY(!cursor->locate(QStringLiteral("ID"), {newId}));
    QVERIFY(cursor->locate(QStringLiteral("ID"), {1}));
    QCOMPARE(cursor->text(1), QStringLiteral("Written"));
    cursor->close();
}

void StartupTest::inStrRev_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // InStrRev gives the 1-based position of the last slash, for example 4 in a/b/c, and -1 when
    // there is none, the empty text included.
    QTest::newRow("a/b/c") << "a/b/c" << 4;
    QTest::newRow("abc") << "abc" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("single slash") << "/" << 1;
    QTest::newRow("trailing") << "/home/me/" << 9;
}

void StartupTest::inStrRev()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    DataFolder folder;
    // A started program is needed because InStrRev is called through Pemmo1.
    quillettest::startProgram();
    QCOMPARE(Pemmo1->InStrRev(text, QLatin1Char('/')), expected);
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
