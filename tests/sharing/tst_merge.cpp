// Merging received records into a table by key, and the checks of received tables.
// Window-free: tables in memory and table files in a temporary folder.

#include "merger.h"
#include "tablefixtures.h"
#include "tablelayouts.h"
#include "transfer.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using quillet::ClientDataSet;
using quillettest::memoryTable;
using quillettest::pngBytes;
using quillettest::tableFileBytes;
using quillet::DataSetError;
using quillet::FieldDef;
using quillet::Merger;
using quillet::TransferKind;
using Records = QList<QVariantMap>;

// QTest::addColumn and QFETCH carry their data as QVariant, so both types must be registered as
// metatypes to be used as data columns.
Q_DECLARE_METATYPE(quillet::TransferKind)
Q_DECLARE_METATYPE(QList<quillet::FieldDef>)

namespace {

// Builds a contact record from `more` first, so the three key columns given here win over any
// same-named entries in it. An invalid `phone` leaves Phone1 out entirely, so the table stores it
// as Null; for example, contact("Doe", "Jane", QVariant()) has no Phone1 key.
QVariantMap contact(const QString &last, const QString &first, const QVariant &phone,
                    const QVariantMap &more = {})
{
    QVariantMap r = more;
    r["LastName"] = last;
    r["FirstName"] = first;
    if (phone.isValid())
        r["Phone1"] = phone;
    return r;
}

// The first three columns are the appointment key used in these tests (Date;BTime;ETime), and
// Event is the payload a merge updates.
QVariantMap appointment(const QString &date, const QString &begin, const QString &end,
                        const QString &event)
{
    return {{"Date", date}, {"BTime", begin}, {"ETime", end}, {"Event", event}};
}

// The local table of a kind: contacts have four flag columns the transfer file lacks.
QList<FieldDef> localLayout(TransferKind kind)
{
    // For contacts the target gets the full local layout, so the test can check that the flag
    // columns survive a merge. The other kinds use the transfer layout as their local table too.
    return kind == TransferKind::Contacts ? layouts::contacts()
                                          : quillet::transferFormat(kind).layout;
}

// Every record with every column, to see that nothing changed.
QList<QVariantList> contents(const ClientDataSet &t)
{
    // Rows are collected in entry order as plain value lists. Comparing two results therefore
    // checks every column, the row order and Null versus value, with no table-specific logic.
    QList<QVariantList> rows;
    for (int r = 0; r < t.recordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < t.fieldCount(); ++c)
            row << t.valueAt(r, c);
        rows << row;
    }
    return rows;
}

// A picture of the given size in a format Qt writes.
QByteArray pictureBytes(const char *format, QSize size = QSize(40, 30))
{
    // Fixes the colour so the callers here only choose the format and size.
    return quillettest::pictureBytes(format, size, Qt::darkCyan);
}

} // namespace

// Merger is built from a semicolon-separated list of key column names and merges a received table
// into a target. It returns counts (updated, appended, dropped) and the key values of the last
// merged record.
class MergerTest : public QObject {
    Q_OBJECT
private slots:
    // Expected records are listed in the target's entry order; a column given as an
    // invalid QVariant must be Null.
    void mergesByKey_data()
    {
        // `local` goes into a table of the local layout and `received` into one of the transfer
        // layout. `updated` and `appended` are the counts the merge must report.
        QTest::addColumn<TransferKind>("kind");
        QTest::addColumn<Records>("local");
        QTest::addColumn<Records>("received");
        QTest::addColumn<Records>("expected");
        QTest::addColumn<int>("updated");
        QTest::addColumn<int>("appended");

        // An invalid QVariant in an expected record means "this column must be Null". It is not a
        // value to compare.
        const QVariant null;
        const auto C = TransferKind::Contacts;
        // Only the columns named in an expected record are checked. Here City comes from the
        // sender, MiddleName keeps its local value because the sender left it Null, and SndBrthCrd
        // keeps its value because the transfer layout has no such column. Email1 was set by
        // neither side, so it stays Null.
        QTest::newRow("found: updated, Null columns keep local values, flags untouched")
            << C
            << Records{contact("Smith", "John", "555",
                               {{"MiddleName", "Q"}, {"City", "Rome"}, {"SndBrthCrd", true},
                                {"LastUpdated", "local"}})}
            << Records{contact("Smith", "John", "555",
                               {{"City", "Paris"}, {"LastUpdated", "sender"}})}
            << Records{{{"City", "Paris"}, {"MiddleName", "Q"}, {"SndBrthCrd", true},
                        {"LastUpdated", "sender"}, {"Email1", null}}}
            << 1 << 0;
        // No received key matches, so Doe is added after Smith and its unset MiddleName stays
        // Null.
        QTest::newRow("not found: appended, its Null columns Null")
            << C << Records{contact("Smith", "John", "555")}
            << Records{contact("Doe", "Jane", "1", {{"City", "X"}})}
            << Records{{{"LastName", "Smith"}}, {{"LastName", "Doe"}, {"City", "X"}, {"MiddleName", null}}}
            << 0 << 1;
        // The received Phone1 is Null, and the local record's Null Phone1 is not treated as equal
        // to it. The local "Old" record is therefore kept and a second Doe/Jane record is
        // appended, giving 0 updated and 1 appended.
        QTest::newRow("a Null key is empty text and matches no Null column")
            << C << Records{contact("Doe", "Jane", null, {{"City", "Old"}})}
            << Records{contact("Doe", "Jane", null, {{"City", "New"}})}
            << Records{{{"City", "Old"}, {"Phone1", null}}, {{"City", "New"}, {"Phone1", null}}}
            << 0 << 1;
        // The same three values in swapped columns must not match. Each key value is compared with
        // its own column.
        QTest::newRow("keys compared column by column")
            << C << Records{contact("Smith", "John", "555")}
            << Records{contact("John", "Smith", "555")}
            << Records{{{"LastName", "Smith"}}, {{"LastName", "John"}, {"FirstName", "Smith"}}}
            << 0 << 1;
        QTest::newRow("keys are case-sensitive")
            << C << Records{contact("Smith", "John", "555")} << Records{contact("smith", "John", "555")}
            << Records{{{"LastName", "Smith"}}, {{"LastName", "smith"}}} << 0 << 1;
        // The first received record still updates Smith (updated 1), but its undecodable picture
        // leaves the local red one in place. Doe's valid picture is appended with it.
        QTest::newRow("a picture that does not decode is left out")
            << C << Records{contact("Smith", "John", "555", {{"Picture", pngBytes(Qt::red)}})}
            << Records{contact("Smith", "John", "555", {{"Picture", QByteArray("not a picture")}}),
                       contact("Doe", "Jane", "1", {{"Picture", pngBytes(Qt::blue)}})}
            << Records{{{"Picture", pngBytes(Qt::red)}}, {{"Picture", pngBytes(Qt::blue)}}} << 1 << 1;
        // The target starts empty. The first record is appended, the second has the same key and
        // updates that record (updated 1), and the third is appended, giving 1 updated and 2
        // appended.
        QTest::newRow("appointments: the same three values twice, the later wins")
            << TransferKind::Appointments << Records{}
            << Records{appointment("02/02/2026", "9:00", "10:00", "first"),
                       appointment("02/02/2026", "9:00", "10:00", "later"),
                       appointment("03/02/2026", "9:00", "10:00", "other")}
            << Records{{{"Date", "02/02/2026"}, {"Event", "later"}},
                       {{"Date", "03/02/2026"}, {"Event", "other"}}}
            << 1 << 2;
        // Only ETime differs, so this is a new appointment rather than an update.
        QTest::newRow("appointments: all three values must match")
            << TransferKind::Appointments << Records{appointment("02/02/2026", "9:00", "10:00", "old")}
            << Records{appointment("02/02/2026", "9:00", "11:00", "new")}
            << Records{{{"Event", "old"}}, {{"ETime", "11:00"}, {"Event", "new"}}} << 0 << 1;
        // Notes use NoteName as the whole key. URL1 is kept on the updated note and is Null on the
        // new one.
        QTest::newRow("notes: found by name")
            << TransferKind::Notes << Records{{{"NoteName", "Shop"}, {"Note", "old"}, {"URL1", "keep"}}}
            << Records{{{"NoteName", "Shop"}, {"Note", "new"}}, {{"NoteName", "Other"}}}
            << Records{{{"NoteName", "Shop"}, {"Note", "new"}, {"URL1", "keep"}},
                       {{"NoteName", "Other"}, {"URL1", null}}}
            << 1 << 1;
    }
    void mergesByKey()
    {
        QFETCH(TransferKind, kind);
        QFETCH(Records, local);
        QFETCH(Records, received);
        QFETCH(Records, expected);
        QFETCH(int, updated);
        QFETCH(int, appended);
        const quillet::TransferFormat &format = quillet::transferFormat(kind);
        // The target and the received table get different layouts on purpose. For contacts this
        // means merging a table without flag columns into one that has them.
        auto target = memoryTable(localLayout(kind), local);
        auto in = memoryTable(format.layout, received);

        const Merger::Result r = Merger(format.keyNames).merge(*in, *target);
        QCOMPARE(r.updated, updated);
        QCOMPARE(r.appended, appended);
        // Browse means the merge left no record in insert or edit state.
        QCOMPARE(target->state(), quillet::DataSetState::Browse);
        QCOMPARE(target->recordCount(), expected.size());
        // Rows are checked by position, so the expected lists must follow the target's entry
        // order.
        for (int row = 0; row < expected.size(); ++row) {
            for (auto it = expected[row].begin(); it != expected[row].end(); ++it) {
                const QVariant got = target->valueAt(row, target->fieldIndex(it.key()));
                const QString where = QStringLiteral("record %1, %2").arg(row).arg(it.key());
                if (!it.value().isValid())
                    QVERIFY2(got.isNull(), qPrintable(where));
                else
                    QVERIFY2(got == it.value(), qPrintable(where + ": " + got.toString()));
            }
        }
    }

    // A received picture is kept as PNG when it decodes whole; a cut-short one is not kept.
    void picturesAreKeptAsPng_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // invalid: refused
        // A large picture is used so that the cut-short versions still contain partial image data
        // instead of almost nothing.
        const QByteArray jpeg = pictureBytes("JPEG", QSize(800, 600));
        const QByteArray png = pictureBytes("PNG", QSize(800, 600));
        QTest::newRow("JPEG") << jpeg << QSize(800, 600);
        QTest::newRow("BMP") << pictureBytes("BMP") << QSize(40, 30);
        QTest::newRow("PNG") << png << QSize(800, 600);
        QTest::newRow("JPEG cut short") << jpeg.left(jpeg.size() * 2 / 3) << QSize();
        // A JPEG ends with a two-byte end-of-image marker. Dropping exactly those bytes must still
        // be refused, even though most decoders could show the picture.
        QTest::newRow("JPEG without its last bytes") << jpeg.chopped(2) << QSize();
        // A PNG ends with a 12-byte IEND chunk, so removing 20 bytes also cuts into the chunk
        // before it.
        QTest::newRow("PNG cut short") << png.left(png.size() - 20) << QSize();
        QTest::newRow("not a picture") << QByteArray("just text") << QSize();
        QTest::newRow("empty") << QByteArray() << QSize();
    }
    void picturesAreKeptAsPng()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        // An empty result means the picture was refused. Otherwise the result must decode as PNG
        // at the original size.
        const QByteArray png = quillet::receivedPictureAsPng(bytes);
        QCOMPARE(png.isEmpty(), !size.isValid());
        if (size.isValid()) {
            QImage image;
            QVERIFY(image.loadFromData(png, "PNG"));
            QCOMPARE(image.size(), size);
        }

        // The same through a merge: the received picture replaces the local one only
        // when it is whole, and is stored as PNG.
        const QByteArray old = pngBytes(Qt::red);
        // The local record already holds a red PNG. The merge below uses the contacts transfer
        // layout and the real contact keys.
        auto target = memoryTable(layouts::contacts(), {contact("Smith", "John", "555", {{"Picture", old}})});
        auto in = memoryTable(layouts::transferContacts(), {contact("Smith", "John", "555", {{"Picture", bytes}})});
        Merger(quillet::transferFormat(TransferKind::Contacts).keyNames).merge(*in, *target);
        const QByteArray stored = target->valueAt(0, target->fieldIndex("Picture")).toByteArray();
        // A refused picture, including an empty one, leaves the old bytes in place. An accepted
        // picture is stored as the same PNG bytes that receivedPictureAsPng produced.
        QCOMPARE(stored, size.isValid() ? png : old);
    }

    void stampAndLastKeys()
    {
        auto target = memoryTable(layouts::notes(), {{{"NoteName", "Shop"}, {"LastUpdated", "long ago"}}});
        auto in = memoryTable(layouts::notes(), {{{"NoteName", "Shop"}, {"LastUpdated", "sender"}},
                                           {{"NoteName", "Other"}}});
        // stampColumn(8, ...) makes the merge write the callback's value into column 8 of every
        // record it touches. Both the updated Shop note and the new Other note end up holding
        // "now", even though the sender sent "sender" for Shop.
        const Merger::Result r =
            Merger("NoteName").stampColumn(8, [] { return QStringLiteral("now"); }).merge(*in, *target);
        // lastKeys holds the key values of the last received record merged, one entry per key
        // column.
        QCOMPARE(r.lastKeys, QStringList{"Other"});
        QCOMPARE(target->valueAt(0, 8).toString(), QStringLiteral("now"));
        QCOMPARE(target->valueAt(1, 8).toString(), QStringLiteral("now"));

        auto contacts = memoryTable(layouts::contacts(), {});
        auto sent = memoryTable(layouts::transferContacts(), {contact("Doe", "Jane", QVariant())});
        // A Null key value appears in lastKeys as empty text, so three key columns give three
        // entries.
        QCOMPARE(Merger("LastName;FirstName;Phone1").merge(*sent, *contacts).lastKeys,
                 QStringList({"Doe", "Jane", ""}));
    }

    // Many received records into a table kept in its order: updates (of the first of two
    // local records with the same key), new records (one sent twice: the second updates the
    // first), pictures whole, cut short and the one the local record holds, and a record
    // the table's hook refuses. The result is the one of merging the records one at a
    // time: the same records, values and order, and the same record current.
    void manyRecordsAsOneAtATime()
    {
        const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
        const QByteArray held = quillettest::pictureBytes("PNG", QSize(6, 5), Qt::yellow);
        Records local, received;
        // The key triple depends only on i mod 7 and i mod 20, which repeat together every 140
        // steps. With i below 60, all 60 local keys differ. Every fourth record holds the small
        // yellow picture.
        for (int i = 0; i < 60; ++i) {
            QVariantMap more{{"City", "Old"}};
            if (i % 4 == 0)
                more["Picture"] = held;
            local << contact(QString("L%1").arg(i % 7), QString("F%1").arg(i % 5), QString::number(i % 20), more);
        }
        for (int i = 0; i < 90; ++i) {
            QVariantMap more{{"City", QString("New %1").arg(i)}};
            // Every third record carries a picture. If i is a multiple of 9 it is the local one,
            // otherwise if i is a multiple of 7 it is cut in half, otherwise it is whole; odd i
            // gives JPEG. For example, i=21 sends half a JPEG and i=9 sends the held PNG.
            if (i % 3 == 0) {
                const QByteArray picture = quillettest::pictureBytes(i % 2 ? "JPEG" : "PNG", QSize(8 + i % 5, 6),
                                                                     colours[i % 3]);
                more["Picture"] = i % 9 == 0 ? held : (i % 7 == 0 ? picture.left(picture.size() / 2) : picture);
            }
            // The first 45 keys equal local keys 0–44 and become updates. For i ≥ 45, k = 100 +
            // i%30 takes 115–129 twice and 100–114 once: 30 new keys over 45 records.
            const int k = i < 45 ? i : 100 + (i % 30); // the second half: new keys, some sent twice
            received << contact(QString("L%1").arg(k % 7), QString("F%1").arg(k % 5), QString::number(k % 20), more);
        }
        // Record 50 has k=120, which comes again at i=80. Renaming it to Bad makes the hook refuse
        // only this record, and i=80 is then added under its own key.
        received[50]["LastName"] = "Bad";
        const auto makeTarget = [&] {
            auto t = memoryTable(layouts::contacts(), local);
            // The target keeps itself ordered by the key columns, so appended records land at
            // their sorted position rather than at the end.
            t->setIndexFieldNames("LastName;FirstName;Phone1");
            // Throwing from beforePost is how a table refuses a record. The merge must either drop
            // it or stop.
            t->beforePost = [](ClientDataSet &ds) {
                if (ds.value("LastName").toString() == "Bad")
                    throw DataSetError("refused by the hook");
            };
            return t;
        };
        const QString keys = quillet::transferFormat(TransferKind::Contacts).keyNames;

        auto whole = makeTarget();
        auto in = memoryTable(layouts::transferContacts(), received);
        const Merger::Result r = Merger(keys).dropRefusedRecords(true).merge(*in, *whole);

        // Each record is merged on its own with a fresh Merger, and the counts are summed for
        // comparison with the single merge.
        auto oneByOne = makeTarget();
        Merger::Result sum;
        for (const QVariantMap &record : received) {
            auto one = memoryTable(layouts::transferContacts(), {record});
            const Merger::Result part = Merger(keys).dropRefusedRecords(true).merge(*one, *oneByOne);
            sum.updated += part.updated;
            sum.appended += part.appended;
            sum.dropped += part.dropped;
        }
        QCOMPARE(r.updated, sum.updated);
        QCOMPARE(r.appended, sum.appended);
        QCOMPARE(r.dropped, 1);
        QVERIFY(r.appended < 45); // some new keys came twice
        QCOMPARE(contents(*whole), contents(*oneByOne));
        // The current record after the merge must also be the same, not just the contents.
        QCOMPARE(whole->recNo(), oneByOne->recNo());
        QCOMPARE(whole->state(), quillet::DataSetState::Browse);
    }

    // A record the target refuses to post: dropped when asked (contacts), otherwise the
    // merge ends there with the refused record cancelled.
    void refusedRecords_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::newRow("dropped, the merge goes on") << true;
        QTest::newRow("the merge ends") << false;
    }
    void refusedRecords()
    {
        QFETCH(bool, drop);
        auto target = memoryTable(layouts::contacts(), {});
        target->beforePost = [](ClientDataSet &ds) {
            if (ds.value("LastName").toString() == "Bad")
                throw DataSetError("refused by the hook");
        };
        // The middle record is the one the hook refuses. A is posted before it, and C comes after
        // it.
        auto in = memoryTable(layouts::transferContacts(),
                        {contact("A", "a", "1"), contact("Bad", "b", "2"), contact("C", "c", "3")});
        Merger merger("LastName;FirstName;Phone1");
        merger.dropRefusedRecords(drop);
        if (drop) {
            // Dropping lets the merge go on, so A and C are appended and Bad is counted as
            // dropped.
            const Merger::Result r = merger.merge(*in, *target);
            QCOMPARE(r.dropped, 1);
            QCOMPARE(r.appended, 2);
            QCOMPARE(target->recordCount(), 2);
        } else {
            QVERIFY_THROWS_EXCEPTION(DataSetError, merger.merge(*in, *target));
            // Without dropping, the exception leaves the merge after A was posted. The Browse
            // check below shows the refused insert was cancelled rather than left open.
            QCOMPARE(target->recordCount(), 1); // the one before stays posted
        }
        QCOMPARE(target->state(), quillet::DataSetState::Browse);
    }

    // Received bytes are loaded into a table of their own: anything but a readable table
    // file with exactly the columns of its kind, each record holding the required
    // columns, is refused.
    void receivedBytesAreChecked_data()
    {
        QTest::addColumn<TransferKind>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        const auto C = TransferKind::Contacts;
        const auto A = TransferKind::Appointments;
        QTest::newRow("contacts") << C << tableFileBytes(layouts::transferContacts(), {contact("X", "Y", "1")}) << true;
        QTest::newRow("no records") << A << tableFileBytes(layouts::appointments(), {}) << true;
        QTest::newRow("garbage") << C << QByteArray("garbage bytes, not a table") << false;
        QTest::newRow("empty") << TransferKind::Notes << QByteArray() << false;
        // Cutting off the last third leaves the start of a valid table file.
        QByteArray cut = tableFileBytes(layouts::transferContacts(), {contact("Cut", "C", "1")});
        cut.chop(cut.size() / 3);
        QTest::newRow("truncated") << C << cut << false;
        QTest::newRow("notes file as contacts") << C << tableFileBytes(layouts::notes(), {{{"NoteName", "x"}}}) << false;
        QTest::newRow("contacts file as appointments")
            << A << tableFileBytes(layouts::transferContacts(), {contact("x", "y", "1")}) << false;
        // The local contacts layout has the extra flag columns, so its column set is not exactly
        // the transfer layout.
        QTest::newRow("local contacts file, with its flags") << C << tableFileBytes(layouts::contacts(), {}) << false;
        auto retyped = layouts::appointments();
        // Changing only the type of column 7 must be enough to refuse the file.
        retyped[7].type = quillet::FieldType::Int32;
        QTest::newRow("a column of another type") << A << tableFileBytes(retyped, {}) << false;
        // Making column 1 optional lets the writer store the second record without a Date. The
        // receiver still requires it.
        auto loose = layouts::appointments(); // a sender that lets a record without date through
        loose[1].required = false;
        QTest::newRow("appointment without date")
            << A << tableFileBytes(loose, {{{"Date", "04/04/2026"}}, {{"BTime", "9:00"}}}) << false;
    }
    void receivedBytesAreChecked()
    {
        QFETCH(TransferKind, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        const QList<FieldDef> layout = quillet::transferFormat(kind).layout;
        if (accepted) {
            // Accepted bytes give a table whose columns equal the kind's transfer layout.
            QCOMPARE(Merger::loadReceived(bytes, layout)->fields(), layout);
            return;
        }
        // Every refusal must come as a DataSetError whose message starts with the prefix checked
        // below.
        try {
            Merger::loadReceived(bytes, layout);
            QFAIL("accepted");
        } catch (const DataSetError &e) {
            QVERIFY2(e.message().startsWith("The received data was refused: "), qPrintable(e.message()));
        }
    }

    // The merge checks the received table against the target before it changes anything.
    void nothingChangesWhenTheReceivedTableDoesNotFit_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<FieldDef>>("layout");
        QTest::addColumn<Records>("received");
        auto loose = layouts::appointments();
        loose[1].required = false;
        // A notes table offered to an appointments target has columns the target cannot place.
        QTest::newRow("foreign columns") << "Date;BTime;ETime" << layouts::notes()
                                         << Records{{{"NoteName", "x"}}};
        // The first record is fine. Refusing the whole merge because of the second record shows
        // that all records are checked before the target is changed.
        QTest::newRow("a later record without a required value")
            << "Date;BTime;ETime" << loose
            << Records{appointment("05/05/2026", "9:00", "10:00", "fine"), {{"BTime", "9:00"}}};
        // The target has no column named Nope, so the key itself cannot be resolved.
        QTest::newRow("a key column it does not have")
            << "Date;Nope" << layouts::appointments()
            << Records{appointment("05/05/2026", "9:00", "10:00", "fine")};
    }
    void nothingChangesWhenTheReceivedTableDoesNotFit()
    {
        QFETCH(QString, keys);
        QFETCH(QList<FieldDef>, layout);
        QFETCH(Records, received);
        auto target = memoryTable(layouts::appointments(), {appointment("01/01/2026", "8:00", "9:00", "mine")});
        // A snapshot of every value, compared after the failed merge to show the target was left
        // untouched.
        const auto before = contents(*target);
        auto in = memoryTable(layout, received);
        QVERIFY_THROWS_EXCEPTION(DataSetError, Merger(keys).merge(*in, *target));
        QCOMPARE(contents(*target), before);
        QCOMPARE(target->state(), quillet::DataSetState::Browse);
    }
};

// The tests use no widgets, so a non-GUI application object is enough to run the slots.
QTEST_GUILESS_MAIN(MergerTest)
#include "tst_merge.moc"
