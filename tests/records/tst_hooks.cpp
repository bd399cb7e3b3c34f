// The record hooks of every table on a bare Store, with and without SKIP_FLG: defaults of
// new records, stamps, what the window is asked for (pictures, list entries, colours,
// passwords) and when. How the window's own controls answer is checked in
// tst_hooksinwindow.

#include "appstate.h"
#include "clientdataset.h"
#include "datetimetext.h"
#include "recordhooks.h"
#include "store.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using quillet::ClientDataSet;
using quillet::DataSetState;

class HooksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quillet::DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init();
    void cleanup();

    void skipFlagMatrix_data();
    void skipFlagMatrix();
    void contactHooks();
    void letterNaming();
    void newNoteDoesNotInheritAPicture();
    void accountPasswordsLeaveTheRecord();
    void stampFormat();
    void requiredNameAfterHooks();

private:
    ClientDataSet *table(const QString &name) const { return m_store->findChild<ClientDataSet *>(name); }

    std::unique_ptr<QTemporaryDir> m_data;
    quillet::AppState m_state;
    std::unique_ptr<quillet::Store> m_store;
    std::unique_ptr<quillet::RecordHooks> m_hooks;
    // The window's side, played here: what it was asked for, and the picture it shows.
    QStringList m_asked;
    QByteArray m_shownPicture; // a picture the user opened; empty when none
};

// The tables as the program opens them, the letters' count as it starts.
void HooksTest::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_state = {};
    m_state.ROOTPATH = m_data->path();
    m_state.FILE_DELIM = QStringLiteral("/");
    m_state.FILE_DELIM2 = QLatin1Char('/');
    m_state.WKCOUNTER = 1;
    m_store = std::make_unique<quillet::Store>(m_state);
    m_store->OpenDataFile();
    m_store->OpenDataFile2();
    m_store->OpenDataFile3();
    m_store->OpenDataFile4();
    m_store->OpenDataFile10();
    m_asked.clear();
    m_shownPicture.clear();

    quillet::RecordHooks::Window w;
    w.clearContactPicture = [this] { m_asked << "clearContactPicture"; m_shownPicture.clear(); };
    w.firstSalutation = [this] { m_asked << "firstSalutation"; return QStringLiteral("Mr."); };
    auto store = [this](const char *what) {
        return [this, what](ClientDataSet &ds, int column) {
            m_asked << QString::fromLatin1(what);
            if (!m_shownPicture.isEmpty())
                ds.setValue(column, m_shownPicture);
        };
    };
    w.storeContactPicture = store("storeContactPicture");
    w.storeNotePicture = store("storeNotePicture");
    w.appointmentColours = [this] {
        m_asked << "appointmentColours";
        return std::array<qint64, 4>{0, 0xFF112233, 0, 0xFF445566};
    };
    w.clearNotePicture = [this] { m_asked << "clearNotePicture"; m_shownPicture.clear(); };
    w.storeAccountPasswords = [this](ClientDataSet &ds) {
        m_asked << "storeAccountPasswords:" + ds.value(QStringLiteral("POPPassword")).toString();
        ds.setValue(QStringLiteral("POPPassword"), QVariant());
    };
    w.firstLetterChoices = [this] {
        m_asked << "firstLetterChoices";
        return std::array<QString, 4>{QStringLiteral("Dear"), QStringLiteral("Sincerely"), QStringLiteral(","),
                                      QStringLiteral("Lastname, Firstname")};
    };
    m_hooks = std::make_unique<quillet::RecordHooks>(*m_store, m_state, std::move(w));
}

void HooksTest::cleanup()
{
    m_hooks.reset();
    m_store.reset();
    m_data.reset();
}

void HooksTest::skipFlagMatrix_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("operation"); // "new" (append) or "post" (edit + post)
    QTest::addColumn<bool>("skip");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("written");
    struct Row {
        const char *table, *op;
        int column;
        bool writtenWhenSkipping;
    } rows[] = {
        {"ClientDataSet1", "new", 4, false},   // salutation
        {"ClientDataSet1", "post", 16, false}, // stamp
        {"ClientDataSet2", "new", 7, false},   // colours
        {"ClientDataSet2", "new", 10, false},
        {"ClientDataSet2", "post", 11, false}, // appointments are never stamped by a hook
        {"ClientDataSet3", "new", 1, false},   // "New Note"
        {"ClientDataSet3", "new", 8, false},
        {"ClientDataSet3", "post", 8, false},
        {"ClientDataSet4", "new", 2, true},    // port 110
        {"ClientDataSet4", "new", 8, true},    // "Simple Login"
        {"ClientDataSet4", "post", 11, true},  // stamp
        {"ClientDataSet10", "new", 1, true},   // letter name
        {"ClientDataSet10", "new", 16, true},  // started
        {"ClientDataSet10", "post", 15, true}, // DateCreated
    };
    for (const Row &r : rows) {
        for (bool skip : {false, true}) {
            const bool written = QLatin1String(r.table) == QLatin1String("ClientDataSet2") &&
                                         QLatin1String(r.op) == QLatin1String("post")
                                     ? false
                                     : (skip ? r.writtenWhenSkipping : true);
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 col %3 skip=%4")
                                         .arg(QLatin1String(r.table), QLatin1String(r.op))
                                         .arg(r.column)
                                         .arg(skip)))
                << QString::fromLatin1(r.table) << QString::fromLatin1(r.op) << skip << r.column << written;
        }
    }
}

void HooksTest::skipFlagMatrix()
{
    QFETCH(QString, table);
    QFETCH(QString, operation);
    QFETCH(bool, skip);
    QFETCH(int, column);
    QFETCH(bool, written);

    ClientDataSet *t = this->table(table);
    QVERIFY(t);
    if (operation == QLatin1String("post")) {
        // A stored record; the column is emptied in an edit, then the hook runs on post.
        m_state.SKIP_FLG = true;
        t->append();
        const int key = table == QLatin1String("ClientDataSet4") ? 0 : 1;
        t->setValue(key, QStringLiteral("01/02/2027"));
        t->post();
        t->edit();
        t->setValue(column, QVariant());
        m_state.SKIP_FLG = skip;
        t->post();
    } else {
        m_state.SKIP_FLG = skip;
        t->append();
    }
    QCOMPARE(!t->isNull(column), written);
}

// A new contact empties the picture shown and takes the salutation list's first entry; a
// post stores the picture the user opened since, stamps the record and counts it, merges
// (SKIP_FLG) included, which are not stamped.
void HooksTest::contactHooks()
{
    ClientDataSet *t = m_store->ClientDataSet1;
    m_shownPicture = "the previous contact's picture";
    t->append();
    QVERIFY(m_shownPicture.isEmpty());
    QCOMPARE(m_asked, (QStringList{"clearContactPicture", "firstSalutation"}));
    QCOMPARE(t->text(4), QStringLiteral("Mr."));
    QVERIFY(!t->modified());
    m_shownPicture = "opened"; // the user opens a picture
    const int before = m_state.WKCOUNTER;
    t->post();
    QCOMPARE(t->value(15).toByteArray(), QByteArray("opened"));
    QVERIFY(!t->isNull(16));
    QCOMPARE(m_state.WKCOUNTER, before + 1);
    QVERIFY(m_state.ADDRESSUPD_FLG);

    m_state.ADDRESSUPD_FLG = false;
    m_state.SKIP_FLG = true;
    m_asked.clear();
    t->append();
    t->setValue(1, QStringLiteral("Merged"));
    t->post();
    QCOMPARE(m_asked, QStringList{"clearContactPicture"}); // no salutation, no picture stored
    QCOMPARE(m_state.WKCOUNTER, before + 2);
    QVERIFY(m_state.ADDRESSUPD_FLG);
    QVERIFY(t->isNull(4));
    QVERIFY(t->isNull(15));
    QVERIFY(t->isNull(16)); // not stamped while skipping
}

// A letter is named after the contacts posted so far and starts with the first entries
// of the window's lists in its greeting, closing, punctuation and salutation format.
void HooksTest::letterNaming()
{
    ClientDataSet *letters = m_store->ClientDataSet10;
    letters->append();
    QCOMPARE(letters->text(1), QStringLiteral("New Letter1"));
    QCOMPARE(letters->text(2), QStringLiteral("New Letter 1 Description"));
    QCOMPARE(letters->text(7), QStringLiteral("Dear"));
    QCOMPARE(letters->text(14), QStringLiteral("Sincerely"));
    QCOMPARE(letters->text(5), QStringLiteral(","));
    QCOMPARE(letters->text(6), QStringLiteral("Lastname, Firstname"));
    letters->post();
    letters->append();
    QCOMPARE(letters->text(1), QStringLiteral("New Letter1")); // no contact posted between
    letters->post();

    ClientDataSet *contacts = m_store->ClientDataSet1;
    contacts->append();
    contacts->setValue(1, QStringLiteral("Doe"));
    contacts->post();
    letters->append();
    QCOMPARE(letters->text(1), QStringLiteral("New Letter2"));
    // Started: the stamp read back as a moment, to the second.
    const QDateTime started = letters->value(16).toDateTime();
    QVERIFY(started.isValid());
    QVERIFY(qAbs(started.secsTo(QDateTime::currentDateTime())) < 5);
    QCOMPARE(started.time().msec(), 0);
}

// The note picture shown is blanked for a new note (also while loading), so that its post
// does not store the previous note's picture.
void HooksTest::newNoteDoesNotInheritAPicture()
{
    ClientDataSet *notes = m_store->ClientDataSet3;
    notes->append();
    m_shownPicture = "opened";
    notes->post();
    QCOMPARE(notes->value(7).toByteArray(), QByteArray("opened"));
    notes->append();
    notes->setValue(1, QStringLiteral("Plain"));
    notes->post();
    QCOMPARE(notes->text(1), QStringLiteral("Plain"));
    QVERIFY(notes->isNull(7));

    m_state.SKIP_FLG = true;
    m_shownPicture = "opened";
    notes->append();
    QVERIFY(m_shownPicture.isEmpty());
}

// An account's post hands it to the secret store whatever the flag, after the stamp.
void HooksTest::accountPasswordsLeaveTheRecord()
{
    ClientDataSet *accounts = m_store->ClientDataSet4;
    for (bool skip : {false, true}) {
        m_state.SKIP_FLG = skip;
        m_asked.clear();
        accounts->append();
        QCOMPARE(accounts->value(2).toInt(), 110);
        QCOMPARE(accounts->value(7).toInt(), 25);
        QCOMPARE(accounts->text(8), QStringLiteral("Simple Login"));
        accounts->setValue(0, skip ? QStringLiteral("Merged") : QStringLiteral("Home"));
        accounts->setValue(QStringLiteral("POPPassword"), QStringLiteral("secret"));
        accounts->post();
        QCOMPARE(m_asked, QStringList{"storeAccountPasswords:secret"});
        QVERIFY(accounts->isNull(4)); // POPPassword
        QVERIFY(!accounts->isNull(11));
    }
}

void HooksTest::stampFormat()
{
    const QString stamp = quillet::DateTimeText::stamp();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4} \\d{1,2}:\\d{2}:\\d{2} (AM|PM)$"))
                 .match(stamp)
                 .hasMatch(),
             qPrintable(stamp));
    ClientDataSet *notes = m_store->ClientDataSet3;
    notes->append();
    QCOMPARE(notes->text(8).size(), stamp.size()); // fits and matches the clock's form
}

void HooksTest::requiredNameAfterHooks()
{
    ClientDataSet *notes = m_store->ClientDataSet3;
    notes->append();
    notes->setValue(1, QString());
    try {
        notes->post();
        QFAIL("post must fail");
    } catch (const quillet::DataSetError &e) {
        QCOMPARE(e.message(), QStringLiteral("Field 'NoteName' must have a value"));
    }
    QCOMPARE(notes->state(), DataSetState::Insert);
}

QTEST_GUILESS_MAIN(HooksTest)
#include "tst_hooks.moc"
