// The table engine: the record rules (settle, post, delete), the messages, files written and
// read back, failed writes, damaged files, second cursors, look-ups and orders.

#include "clientdataset.h"
#include "tablefile.h"

#include "realfaults.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quillet;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray pngBytes()
{
    QImage image(16, 8, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    image.setPixel(3, 3, 0xFF000000);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString message(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const DataSetError &e) {
        return e.message();
    }
    return "(nothing thrown)";
}

// ID, Name (text 20), Note (memo) with records A, B, C in entry order.
void fillNames(ClientDataSet &t, const QStringList &names = {"A", "B", "C"}, bool required = false)
{
    t.setFieldDefs({{"ID", FieldType::AutoInc, 0, false, true},
                    {"Name", FieldType::String, 20, required},
                    {"Note", FieldType::Memo}});
    t.createDataSet();
    for (const QString &n : names) {
        t.append();
        t.setValue("Name", n);
        t.post();
    }
}

// The values of one column, row by row in the table's order.
QStringList column(const ClientDataSet &t, const QString &name)
{
    QStringList out;
    const int pos = t.fieldIndex(name);
    for (int r = 0; r < t.recordCount(); ++r) {
        const QVariant v = t.valueAt(r, pos);
        out << (v.isValid() ? v.toString() : QString("<null>"));
    }
    return out;
}

// A table of ID, Name, Number (Int64), Flag and Moment filled with values that share
// long beginnings, lie on both sides of 32 bits and hold Nulls, together with its rows in
// entry order: the reference a plain comparison of the values sorts.
struct ManyValues {
    const QVariantList names = {QVariant(), "", "Ab", "Abc", "Abcd", "Abce", "Abcd\U0001F600",
                                "Abcd\uFFFD", "Ab\uD7FF", "Ab\U0001F600x", "Ab\uFFFDx", "\u00C9t\u00E9", "abc",
                                "Abcdef", "Abcdefg", "Abcdefgh", "Abcdefgi", "Abcde\U0001F600", "Abcde\uFFFD",
                                "Abcdefghijklm", "Abcdefghijkln", "Abcdefghijkl"};
    const QVariantList numbers = {QVariant(), qint64(-1) << 40, -(qint64(1) << 31), -(qint64(1) << 31) + 1,
                                  qint64(-1), qint64(0), qint64(5), (qint64(1) << 31) - 1,
                                  qint64(1) << 31, qint64(1) << 40};
    const QVariantList flags = {QVariant(), true, false};
    const QVariantList moments = {QVariant(), QDateTime(QDate(2020, 1, 2), QTime(3, 4)),
                                  QDateTime(QDate(1999, 12, 31), QTime(23, 59))};
    QList<QVariantList> rows; // ID and the four values, in entry order
    quint32 seed = 7;

    int pickRow(int count)
    {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(count));
    }
    QVariant pick(const QVariantList &list) { return list[pickRow(int(list.size()))]; }
    QVariantList randomRow() { return {QVariant(), pick(names), pick(numbers), pick(flags), pick(moments)}; }

    void fill(ClientDataSet &t, int count)
    {
        t.setFieldDefs({{"ID", FieldType::AutoInc}, {"Name", FieldType::String, 50}, {"Number", FieldType::Int64},
                        {"Flag", FieldType::Boolean}, {"Moment", FieldType::DateTime}});
        t.createDataSet();
        for (int i = 0; i < count; ++i) {
            QVariantList r = randomRow();
            t.append();
            for (int c = 1; c < 5; ++c)
                t.setValue(c, r[c]);
            t.post();
            r[0] = t.value("ID");
            rows << r;
        }
    }
    void update(const QVariant &id, const QVariantList &values)
    {
        for (QVariantList &r : rows)
            if (r[0] == id)
                r = {id, values[1], values[2], values[3], values[4]};
    }
    void remove(const QVariant &id)
    {
        rows.removeIf([&](const QVariantList &r) { return r[0] == id; });
    }

    static int compare(int col, const QVariant &a, const QVariant &b)
    {
        if (!a.isValid() || !b.isValid())
            return int(a.isValid()) - int(b.isValid());
        switch (col) {
        case 1: {
            const QList<uint> x = a.toString().toUcs4(), y = b.toString().toUcs4();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case 2: return a.toLongLong() < b.toLongLong() ? -1 : (a.toLongLong() > b.toLongLong() ? 1 : 0);
        case 3: return int(a.toBool()) - int(b.toBool());
        default: return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
        }
    }

    // The IDs in `order` (column names of t), ties in entry order.
    QStringList expectedIds(const ClientDataSet &t, const QString &order) const
    {
        QList<int> cols;
        for (const QString &name : order.split(';'))
            cols << t.fieldIndex(name);
        QList<QVariantList> sorted = rows;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const QVariantList &a, const QVariantList &b) {
            for (int c : cols)
                if (int r = compare(c, a[c], b[c]))
                    return r < 0;
            return false;
        });
        QStringList ids;
        for (const QVariantList &r : sorted)
            ids << r[0].toString();
        return ids;
    }
};

} // namespace

class TstClientDataSet : public QObject {
    Q_OBJECT
private slots:
    void init();

    void recordRules_data();
    void recordRules();
    void newRecordValuesAreNotChanges();
    void editOnEmptyTableInserts();
    void deleteCancelsPendingInsert();
    void messages_data();
    void messages();
    void requiredColumns_data();
    void requiredColumns();
    void writesConvertToTheColumnType();
    void pendingInsertIsTheLastRow();
    void postedValueDuringEdit();
    void editorsAreCommitted();
    void signalsFollowChanges();

    void roundTripOfEveryType();
    void idsAreNotReused();
    void closeWritesOnlyWhenNeeded();
    void failedWritesKeepTheOldFile_data();
    void failedWritesKeepTheOldFile();
    void writeFailsWhenTheFileGrowsTooLarge_data();
    void writeFailsWhenTheFileGrowsTooLarge();
    void unreadableFilesAreRejected_data();
    void unreadableFilesAreRejected();
    void tableWithoutDeclaredColumnsLoadsAFile();

    void secondCursorSeesOnlyTheWrittenFile();
    void locateOnKeys();
    void locateAfterPostsAndDeletes();
    void sortOrder();
    void sortOrderOfManyValues_data();
    void sortOrderOfManyValues();
    void orderAfterChanges_data();
    void orderAfterChanges();
    void postedRecordTakesItsPlace();
    void batchEndsInTheOrderOfSinglePosts_data();
    void batchEndsInTheOrderOfSinglePosts();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TstClientDataSet::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// ---- record rules -------------------------------------------------------------------------------

void TstClientDataSet::recordRules_data()
{
    QTest::addColumn<QString>("start");    // browse, edit (record B), insert
    QTest::addColumn<bool>("modified");    // a column written after entering the state
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("posted");      // the pending record reached the stored records
    QTest::addColumn<int>("stored");       // records stored afterwards
    QTest::addColumn<int>("endState");     // DataSetState

    const QStringList settling = {"append", "first", "next", "prior", "last", "moveTo", "locate", "order"};
    struct Start {
        QString name;
        bool modified;
    };
    const QList<Start> starts = {{"browse", false}, {"edit", false}, {"edit", true}, {"insert", false}, {"insert", true}};
    const int Browse = int(DataSetState::Browse), Edit = int(DataSetState::Edit), Insert = int(DataSetState::Insert);

    for (const Start &s : starts) {
        const bool pending = s.name != "browse";
        const bool inserting = s.name == "insert";
        const auto row = [&](const QString &op) -> QTestData & {
            return QTest::newRow(qPrintable(QString("%1%2 %3").arg(s.name, s.modified ? "+mod" : "", op)))
                   << s.name << s.modified << op;
        };
        // Settling: posted when modified, dropped when not.
        for (const QString &op : settling) {
            const bool posted = pending && s.modified;
            row(op) << posted << 3 + (posted && inserting ? 1 : 0) << (op == "append" ? Insert : Browse);
        }
        // Edit: nothing in edit or insert state; otherwise settles and edits.
        row("edit") << false << 3 << (inserting ? Insert : Edit);
        // Post: in edit or insert state, whether modified or not; in browse, nothing.
        row("post") << pending << 3 + (inserting ? 1 : 0) << Browse;
        row("cancel") << false << 3 << Browse;
        // Delete: cancels an insert, else removes the current record (an edit is dropped).
        row("delete") << false << (inserting ? 3 : 2) << Browse;
    }
}

void TstClientDataSet::recordRules()
{
    QFETCH(QString, start);
    QFETCH(bool, modified);
    QFETCH(QString, op);
    QFETCH(bool, posted);
    QFETCH(int, stored);
    QFETCH(int, endState);

    ClientDataSet t;
    fillNames(t);
    int before = 0, after = 0;
    t.onNewRecord = [](ClientDataSet &ds) { ds.setValue("Note", "default"); };
    t.beforePost = [&](ClientDataSet &) { ++before; };
    t.afterPost = [&](ClientDataSet &) { ++after; };

    if (start == "edit") {
        t.moveTo(1);
        t.edit();
        if (modified)
            t.setValue("Note", "changed");
    } else if (start == "insert") {
        t.append();
        if (modified)
            t.setValue("Name", "New");
    }
    QCOMPARE(t.modified(), modified);

    if (op == "append") t.append();
    else if (op == "edit") t.edit();
    else if (op == "first") t.first();
    else if (op == "next") t.next();
    else if (op == "prior") t.prior();
    else if (op == "last") t.last();
    else if (op == "moveTo") t.moveTo(0);
    else if (op == "locate") QVERIFY(t.locate("Name", {"A"}));
    else if (op == "order") t.setIndexFieldNames("Name");
    else if (op == "post") t.post();
    else if (op == "cancel") t.cancel();
    else if (op == "delete") t.deleteRecord();
    else QFAIL("unknown operation");

    QCOMPARE(int(t.state()), endState);
    QCOMPARE(t.recordCount(), stored);
    QCOMPARE(before, posted ? 1 : 0);
    QCOMPARE(after, before);

    // What is stored: saveToFile writes the records, never the pending one.
    t.saveToFile(path("check.cds"));
    ClientDataSet check;
    check.setFileName(path("check.cds"));
    check.open();
    QCOMPARE(check.recordCount(), stored);
    const bool changeStored = check.locate("Note", {"changed"}) || check.locate("Name", {"New"});
    QCOMPARE(changeStored, posted && modified);
}

void TstClientDataSet::newRecordValuesAreNotChanges()
{
    ClientDataSet t;
    fillNames(t);
    int newRecords = 0;
    t.onNewRecord = [&](ClientDataSet &ds) {
        ++newRecords;
        ds.setValue("Name", "Mr.");
    };
    t.append();
    QCOMPARE(newRecords, 1);
    QCOMPARE(t.value("Name").toString(), QString("Mr."));
    QVERIFY(!t.modified());
    t.first(); // settles: dropped
    QCOMPARE(t.recordCount(), 3);

    t.append();
    t.setValue("Note", "typed");
    QVERIFY(t.modified());
    t.first(); // posted with the hook's value
    QCOMPARE(t.recordCount(), 4);
    QVERIFY(t.locate("Note", {"typed"}));
    QCOMPARE(t.value("Name").toString(), QString("Mr."));
}

void TstClientDataSet::editOnEmptyTableInserts()
{
    ClientDataSet t;
    fillNames(t, {});
    int newRecords = 0;
    t.onNewRecord = [&](ClientDataSet &) { ++newRecords; };
    QVERIFY(t.isEmpty());
    t.edit();
    QCOMPARE(t.state(), DataSetState::Insert);
    QCOMPARE(newRecords, 1);
    QCOMPARE(t.recordCount(), 0);
    QVERIFY(!t.isEmpty());
    t.edit(); // already inserting: nothing
    QCOMPARE(newRecords, 1);
}

void TstClientDataSet::deleteCancelsPendingInsert()
{
    ClientDataSet t;
    fillNames(t);
    t.moveTo(1);
    t.append();
    t.setValue("Name", "New");
    t.deleteRecord();
    QCOMPARE(t.state(), DataSetState::Browse);
    QCOMPARE(t.recordCount(), 3);
    QCOMPARE(t.recNo(), 1);
    QCOMPARE(t.value("Name").toString(), QString("B"));

    // On a table without records the pending insert is cancelled and nothing is current.
    ClientDataSet empty;
    fillNames(empty, {});
    empty.append();
    empty.deleteRecord();
    QCOMPARE(empty.state(), DataSetState::Browse);
    QVERIFY(empty.isEmpty());
    QCOMPARE(empty.recNo(), -1);
}

void TstClientDataSet::messages_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    QTest::newRow("write in browse") << "write" << "Dataset not in edit or insert mode";
    QTest::newRow("write by name in browse") << "writeByName" << "Dataset not in edit or insert mode";
    QTest::newRow("write when closed") << "writeClosed" << "Dataset not in edit or insert mode";
    QTest::newRow("delete from empty") << "delete" << "Cannot perform this operation on an empty dataset";
    QTest::newRow("unknown column") << "unknown" << "Field 'Nope' not found";
    QTest::newRow("unknown order column") << "order" << "Field 'Nope' not found";
    QTest::newRow("write the ID") << "id" << "Field 'ID' cannot be modified";
    QTest::newRow("append when closed") << "appendClosed" << "Cannot perform this operation on a closed dataset";
}

void TstClientDataSet::messages()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    ClientDataSet t;
    fillNames(t, what == "delete" ? QStringList() : QStringList{"A"});
    std::function<void()> fn;
    if (what == "write") fn = [&] { t.setValue(1, "x"); };
    else if (what == "writeByName") fn = [&] { t.setValue("Name", "x"); };
    else if (what == "writeClosed") fn = [&] { t.close(); t.setValue(1, "x"); };
    else if (what == "delete") fn = [&] { t.deleteRecord(); };
    else if (what == "unknown") fn = [&] { t.value("Nope"); };
    else if (what == "order") fn = [&] { t.setIndexFieldNames("Name;Nope"); };
    else if (what == "id") fn = [&] { t.edit(); t.setValue("ID", 7); };
    else if (what == "appendClosed") fn = [&] { t.close(); t.append(); };
    QCOMPARE(message(fn), expected);
}

void TstClientDataSet::requiredColumns_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("fails");
    QTest::newRow("Null") << QVariant() << true;
    QTest::newRow("empty text") << QVariant(QString("")) << true;
    QTest::newRow("null QString is empty text") << QVariant(QString()) << true;
    QTest::newRow("blank") << QVariant(QString(" ")) << false;
    QTest::newRow("text") << QVariant(QString("Shopping")) << false;
}

void TstClientDataSet::requiredColumns()
{
    QFETCH(QVariant, value);
    QFETCH(bool, fails);
    ClientDataSet t;
    t.setFieldDefs({{"ID", FieldType::AutoInc}, {"NoteName", FieldType::String, 20, true}, {"Note", FieldType::Memo}});
    t.createDataSet();
    int after = 0;
    t.afterPost = [&](ClientDataSet &) { ++after; };
    t.append();
    t.setValue("NoteName", value);
    t.setValue("Note", "text");
    if (fails) {
        QCOMPARE(message([&] { t.post(); }), QString("Field 'NoteName' must have a value"));
        QCOMPARE(t.state(), DataSetState::Insert);
        QCOMPARE(t.recordCount(), 0);
        QCOMPARE(after, 0);
        // Settling a modified record fails the same way and does not move.
        QCOMPARE(message([&] { t.first(); }), QString("Field 'NoteName' must have a value"));
        QCOMPARE(t.state(), DataSetState::Insert);
        QCOMPARE(t.value("Note").toString(), QString("text"));
    } else {
        t.post();
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(after, 1);
    }
}

// The conversions themselves are tested in tst_fieldvalue; here, that a write goes through
// them and a refused value leaves the record as it was.
void TstClientDataSet::writesConvertToTheColumnType()
{
    ClientDataSet t;
    t.setFieldDefs({{"Count", FieldType::Int32}, {"Flag", FieldType::Boolean}});
    t.createDataSet();
    t.append();
    t.setValue(0, " 42 ");
    t.setValue("Flag", "yes");
    QCOMPARE(t.value(0).typeId(), int(QMetaType::Int));
    QCOMPARE(t.value(0), QVariant(42));
    QCOMPARE(t.value(1), QVariant(true));
    QCOMPARE(message([&] { t.setValue(0, "abc"); }),
             QString("'abc' is not a valid integer value for field 'Count'"));
    QCOMPARE(t.value(0), QVariant(42));
    t.setValue(0, "");
    t.post();
    QVERIFY(t.isNull(0));
}

void TstClientDataSet::pendingInsertIsTheLastRow()
{
    ClientDataSet t;
    fillNames(t);
    t.setIndexFieldNames("Name");
    t.append();
    t.setValue("Name", "0 first");
    QCOMPARE(t.recNo(), 3);
    QCOMPARE(t.valueAt(3, 1).toString(), QString("0 first"));
    QVERIFY(!t.valueAt(4, 1).isValid());
    t.post(); // takes its sorted place
    QCOMPARE(t.recNo(), 0);
    QCOMPARE(column(t, "Name"), QStringList({"0 first", "A", "B", "C"}));
}

// In edit state the posted value stays readable beside the edited one (the before-post
// hook compares them); a pending insert has none.
void TstClientDataSet::postedValueDuringEdit()
{
    ClientDataSet t;
    fillNames(t);
    t.first();
    const QString before = t.text(1);
    t.edit();
    t.setValue(1, "changed");
    QCOMPARE(t.postedValue(1).toString(), before);
    QCOMPARE(t.value(1).toString(), QString("changed"));
    t.post();
    QCOMPARE(t.postedValue(1).toString(), QString("changed"));
    t.append();
    t.setValue(1, "new");
    QVERIFY(!t.postedValue(1).isValid());
    t.cancel();
}

void TstClientDataSet::editorsAreCommitted()
{
    ClientDataSet t;
    fillNames(t);
    QString typed; // text typed into a bound control and not yet written to the record
    t.addEditorCommitter([&] {
        if (typed.isEmpty())
            return;
        t.edit();
        t.setValue("Note", typed);
        typed.clear();
    });

    t.moveTo(1);
    typed = "on the move";
    t.next(); // the move commits, then posts the record it left
    QCOMPARE(t.recNo(), 2);
    t.moveTo(1);
    QCOMPARE(t.value("Note").toString(), QString("on the move"));

    t.edit();
    typed = "on post";
    t.post();
    QCOMPARE(t.value("Note").toString(), QString("on post"));
    QCOMPARE(t.state(), DataSetState::Browse);

    typed = "on save";
    t.saveToFile(path("saved.cds")); // commits; does not post
    QCOMPARE(t.state(), DataSetState::Edit);
    QCOMPARE(t.value("Note").toString(), QString("on save"));
}

void TstClientDataSet::signalsFollowChanges()
{
    ClientDataSet t;
    fillNames(t);
    QSignalSpy resets(&t, &ClientDataSet::dataReset);
    QSignalSpy fieldChanges(&t, &ClientDataSet::fieldChanged);
    QSignalSpy states(&t, &ClientDataSet::stateChanged);
    QSignalSpy currents(&t, &ClientDataSet::currentChanged);
    t.first();
    QCOMPARE(currents.count(), 1);
    t.edit();
    for (int i = 0; i < 3; ++i)
        t.setValue("Note", QString::number(i));
    QCOMPARE(fieldChanges.count(), 3);
    QCOMPARE(fieldChanges.last().at(0).toInt(), 2);
    QCOMPARE(resets.count(), 0);
    t.post(); // entry order: the record keeps its place
    QCOMPARE(resets.count(), 0);
    QCOMPARE(states.count(), 2);
    t.append(); // a row appears
    QCOMPARE(resets.count(), 1);
    QCOMPARE(states.last().at(0).value<DataSetState>(), DataSetState::Insert);
}

// ---- files --------------------------------------------------------------------------------------

void TstClientDataSet::roundTripOfEveryType()
{
    const QList<FieldDef> defs = {{"ID", FieldType::AutoInc, 0, false, true},
                                  {"Name", FieldType::String, 5},
                                  {"Note", FieldType::Memo},
                                  {"Picture", FieldType::Blob},
                                  {"Flag", FieldType::Boolean},
                                  {"Port", FieldType::Int16},
                                  {"Count", FieldType::Int32, 0, true},
                                  {"Colour", FieldType::Int64},
                                  {"Created", FieldType::DateTime}};
    const QByteArray png = pngBytes();
    const QDateTime when(QDate(2023, 12, 31), QTime(23, 59, 58, 250));
    const QList<QVariantList> rows = {
        // text longer than the column (5) is kept whole
        {QString("Longer than five ünïcødé 😀"), QString("line 1\nline 2\r\n\ttab"), png, true, 110,
         -2147483647 - 1, qlonglong(4278190080LL), when},
        {QString(""), QString(""), QByteArray(""), false, -32768, 0, qlonglong(-1), when.addYears(-2000)},
        {QString("Nulls"), QVariant(), QVariant(), QVariant(), QVariant(), 7, QVariant(), QVariant()},
    };

    ClientDataSet t;
    t.setFieldDefs(defs);
    t.setFileName(path("Everything.cds"));
    t.createDataSet();
    for (const QVariantList &row : rows) {
        t.append();
        for (int c = 0; c < row.size(); ++c)
            t.setValue(c + 1, row[c]);
        t.post();
    }
    t.first();
    t.deleteRecord(); // the pending changes record an insert that was deleted: collapsed away
    t.append();
    for (int c = 0; c < rows[0].size(); ++c)
        t.setValue(c + 1, rows[0][c]);
    t.post();
    const int changes = t.changeCount();
    QCOMPARE(changes, 3);
    QVERIFY(t.hasUnwrittenChanges());
    t.saveToFile();
    QVERIFY(!t.hasUnwrittenChanges());

    ClientDataSet back;
    back.setFileName(path("Everything.cds"));
    back.open();
    QCOMPARE(back.fields(), defs);
    QCOMPARE(back.changeCount(), changes);
    QVERIFY(!back.hasUnwrittenChanges());
    QCOMPARE(back.recordCount(), 3);
    const QList<int> expectedIds = {2, 3, 4};
    const QList<int> sourceRow = {1, 2, 0};
    for (int r = 0; r < 3; ++r) {
        back.moveTo(r);
        QCOMPARE(back.value("ID").toInt(), expectedIds[r]);
        const QVariantList &want = rows[sourceRow[r]];
        for (int c = 0; c < want.size(); ++c) {
            const QVariant got = back.value(c + 1);
            QVERIFY2(got.isValid() == want[c].isValid(), qPrintable(defs[c + 1].name));
            QVERIFY2(back.isNull(c + 1) == !want[c].isValid(), qPrintable(defs[c + 1].name));
            if (want[c].isValid()) {
                QVERIFY2(got == want[c], qPrintable(QString("%1: %2").arg(defs[c + 1].name, got.toString())));
            }
        }
    }
    back.moveTo(2);
    QCOMPARE(back.value("Colour").toLongLong(), 4278190080LL);
    QCOMPARE(quint32(back.value("Colour").toLongLong()), 0xFF000000u);
    QImage image;
    QVERIFY(image.loadFromData(back.value("Picture").toByteArray(), "PNG"));
    QCOMPARE(image.pixel(3, 3), 0xFF000000u);
    QCOMPARE(back.text(4), QString("True"));
    QCOMPARE(back.text(3), QString("(BLOB)"));
    back.moveTo(1);
    QCOMPARE(back.text(1), QString("Nulls"));
    QCOMPARE(back.text(2), QString()); // Null memo reads as empty text
}

void TstClientDataSet::idsAreNotReused()
{
    ClientDataSet t;
    fillNames(t);
    t.setFileName(path("Ids.cds"));
    t.last();
    QCOMPARE(t.value("ID").toInt(), 3);
    t.deleteRecord();
    t.close(); // posted changes: written

    ClientDataSet again;
    again.setFileName(path("Ids.cds"));
    again.open();
    QCOMPARE(again.recordCount(), 2);
    again.append();
    again.setValue("Name", "D");
    again.post();
    QCOMPARE(again.value("ID").toInt(), 4);
}

void TstClientDataSet::closeWritesOnlyWhenNeeded()
{
    // A table created with a file name writes on close although nothing was posted.
    ClientDataSet created;
    created.setFieldDefs({{"ID", FieldType::AutoInc}, {"Name", FieldType::String, 20}});
    created.setFileName(path("New.cds"));
    created.createDataSet();
    QVERIFY(!QFile::exists(path("New.cds"))); // creating writes nothing
    created.append();
    created.setValue("Name", "not posted");
    created.close();
    QVERIFY(!created.active());
    ClientDataSet reread;
    reread.setFileName(path("New.cds"));
    reread.open();
    QCOMPARE(reread.recordCount(), 0); // the unposted insert was dropped

    // No changes since loading: the file is left alone (here replaced behind the table's back).
    ClientDataSet t;
    fillNames(t);
    t.setFileName(path("Names.cds"));
    t.saveToFile();
    t.close();
    t.open();
    const QByteArray other = readAll(path("New.cds"));
    writeAll(path("Names.cds"), other);
    t.first();
    t.edit();
    t.setValue("Note", "dropped on close");
    t.close();
    QCOMPARE(readAll(path("Names.cds")), other);

    // Posted changes: written on close.
    t.open();
    t.append();
    t.setValue("Name", "posted");
    t.post();
    t.close();
    t.open();
    QCOMPARE(t.recordCount(), 1);
    QVERIFY(t.locate("Name", {"posted"}));

    // A table without a file name closes without writing.
    ClientDataSet loose;
    fillNames(loose);
    loose.close();
    QVERIFY(!loose.active());
}

void TstClientDataSet::failedWritesKeepTheOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("target is a directory") << "directory";
    QTest::newRow("folder is a regular file") << "file-as-folder";
    QTest::newRow("folder missing") << "missing-folder";
}

void TstClientDataSet::failedWritesKeepTheOldFile()
{
    QFETCH(QString, kind);
    QString target;
    if (kind == "directory") {
        target = path("Addresses.cds");
        QVERIFY(QDir().mkpath(target + "/inside"));
    } else if (kind == "file-as-folder") {
        writeAll(path("plain"), "not a folder");
        target = path("plain/Addresses.cds");
    } else {
        target = path("no/such/folder/Addresses.cds");
    }
    ClientDataSet t;
    fillNames(t);
    t.setFileName(target);
    const QString error = message([&] { t.saveToFile(); });
    QVERIFY2(error.startsWith("Cannot write " + QDir::toNativeSeparators(target) + ": "), qPrintable(error));
    QVERIFY(t.hasUnwrittenChanges());
    // Closing fails the same way and keeps the table open, records and all.
    QVERIFY(message([&] { t.close(); }).startsWith("Cannot write "));
    QVERIFY(t.active());
    QCOMPARE(t.recordCount(), 3);
    if (kind == "directory")
        QVERIFY(QFileInfo(target + "/inside").isDir());
    if (kind == "file-as-folder")
        QCOMPARE(readAll(path("plain")), QByteArray("not a folder"));
}

// A write that fails half-way (here: the file size limit, which binds root as well, as a
// full disk would) leaves the previous file as it was, byte for byte, and says so. A small
// table never leaves the file buffer before the save is committed: the failure shows only
// when the buffer is flushed, and must still be reported.
void TstClientDataSet::writeFailsWhenTheFileGrowsTooLarge_data()
{
    QTest::addColumn<int>("noteSize");
    QTest::addColumn<int>("room"); // bytes the new file may have beyond the old one
    QTest::newRow("small table, held in the write buffer") << 2000 << 100;
    QTest::newRow("large table, written as it goes") << (3 << 20) << (1 << 20);
}

void TstClientDataSet::writeFailsWhenTheFileGrowsTooLarge()
{
    QFETCH(int, noteSize);
    QFETCH(int, room);
    ClientDataSet t;
    fillNames(t);
    t.setFileName(path("Addresses.cds"));
    t.saveToFile();
    const QByteArray before = readAll(path("Addresses.cds"));
    QVERIFY(!before.isEmpty());

    t.append();
    t.setValue("Note", QString(noteSize, QChar('x')));
    t.post();

    QString error;
    {
        quillettest::FileSizeLimit limit(before.size() + room);
        QVERIFY2(limit.isSet(), qPrintable(limit.why()));
        error = message([&] { t.saveToFile(); });
    }

    QVERIFY2(error.startsWith("Cannot write " + QDir::toNativeSeparators(path("Addresses.cds")) + ": "),
             qPrintable(error));
    QCOMPARE(readAll(path("Addresses.cds")), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({"Addresses.cds"})); // no temp file left
    QVERIFY(t.hasUnwrittenChanges());
    t.saveToFile(); // and once there is room again it works
    QVERIFY(readAll(path("Addresses.cds")).size() > noteSize);
}

void TstClientDataSet::unreadableFilesAreRejected_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "<missing>" / "<directory>" for those cases
    QTest::addColumn<QString>("reason");

    QTemporaryDir dir;
    ClientDataSet t;
    fillNames(t);
    t.saveToFile(dir.filePath("good.cds"));
    const QByteArray good = readAll(dir.filePath("good.cds"));
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x10);

    QTest::newRow("missing") << QByteArray("<missing>") << "the file does not exist";
    QTest::newRow("directory") << QByteArray("<directory>") << "";
    QTest::newRow("empty") << QByteArray() << "the file is empty";
    QTest::newRow("PNG") << pngBytes() << "it is not a Quillet table file";
    QTest::newRow("random") << QByteArray("\x13\x37\x00\xff garbage", 12) << "it is not a Quillet table file";
    QTest::newRow("truncated") << good.first(good.size() / 2) << "the file is incomplete (truncated)";
    QTest::newRow("damaged") << flipped << "the file is damaged (checksum mismatch)";
}

void TstClientDataSet::unreadableFilesAreRejected()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString file = path("Addresses.cds");
    if (bytes == "<directory>")
        QVERIFY(QDir().mkpath(file));
    else if (bytes != "<missing>")
        writeAll(file, bytes);

    ClientDataSet t;
    t.setFileName(file);
    const QString error = message([&] { t.open(); });
    const QString prefix = "Cannot open " + QDir::toNativeSeparators(file) + ": ";
    QVERIFY2(error.startsWith(prefix), qPrintable(error));
    QVERIFY(error.size() > prefix.size());
    if (!reason.isEmpty())
        QCOMPARE(error, prefix + reason);
    QVERIFY(!t.active());

    // loadFromFile fails the same way and leaves an open table as it was.
    ClientDataSet open;
    fillNames(open);
    open.moveTo(1);
    QCOMPARE(message([&] { open.loadFromFile(file); }), error);
    QCOMPARE(open.recordCount(), 3);
    QCOMPARE(open.value("Name").toString(), QString("B"));
}

void TstClientDataSet::tableWithoutDeclaredColumnsLoadsAFile()
{
    ClientDataSet live;
    fillNames(live);
    live.saveToFile(path("backup.cds"));

    ClientDataSet buffer; // no columns, no file name: loads a copy and writes it elsewhere
    buffer.loadFromFile(path("backup.cds"));
    QCOMPARE(buffer.fieldCount(), 3);
    QCOMPARE(buffer.recordCount(), 3);
    buffer.saveToFile(path("restored.cds"));
    QCOMPARE(readAll(path("restored.cds")), readAll(path("backup.cds")));
    QVERIFY(message([&] { buffer.saveToFile(); }).contains("no file name"));
}

// ---- second cursors, look-ups and orders ----------------------------------------------------------

void TstClientDataSet::secondCursorSeesOnlyTheWrittenFile()
{
    ClientDataSet live;
    fillNames(live);
    live.setFileName(path("Addresses.cds"));
    live.saveToFile();
    live.append();
    live.setValue("Name", "unwritten");
    live.post();
    const int id = live.value("ID").toInt();
    live.edit();
    live.setValue("Name", "being edited");

    ClientDataSet cursor;
    cursor.setFieldDefs({{"Other", FieldType::Int32}}); // declared columns do not matter
    cursor.setFileName(path("Addresses.cds"));
    cursor.setIndexFieldNames("ID");
    cursor.open();
    QCOMPARE(cursor.fieldCount(), 3);
    QCOMPARE(cursor.recordCount(), 3);
    QVERIFY(!cursor.locate("ID", {id}));
    QVERIFY(cursor.locate("ID", {2}));
    QCOMPARE(cursor.value("Name").toString(), QString("B"));
    cursor.close();

    live.post();
    live.saveToFile();
    cursor.open();
    QVERIFY(cursor.locate("ID", {id}));
    QCOMPARE(cursor.value(1).toString(), QString("being edited"));
}

void TstClientDataSet::locateOnKeys()
{
    ClientDataSet t;
    t.setFieldDefs({{"ID", FieldType::AutoInc},
                    {"LastName", FieldType::String, 50},
                    {"FirstName", FieldType::String, 50},
                    {"Phone1", FieldType::String, 20},
                    {"Rank", FieldType::Int32}});
    t.createDataSet();
    const QList<QVariantList> rows = {{"Smith", "Ann", "555-1", 3},  {"Smith", "Ann", "555-2", 2},
                                      {"Smith", "Bob", "555-1", 1},  {"Jones", "Ann", QVariant(), 5},
                                      {"Jones", "Ann", "", 4},       {"Smith", "Ann", "555-1", 0}};
    for (const QVariantList &r : rows) {
        t.append();
        for (int c = 0; c < r.size(); ++c)
            t.setValue(c + 1, r[c]);
        t.post();
    }
    const QString key = "LastName;FirstName;Phone1";
    QVERIFY(t.locate(key, {"Smith", "Bob", "555-1"}));
    QCOMPARE(t.value("ID").toInt(), 3);
    // The first match in the current order: entry order, then by rank.
    QVERIFY(t.locate(key, {"Smith", "Ann", "555-1"}));
    QCOMPARE(t.value("ID").toInt(), 1);
    t.setIndexFieldNames("Rank");
    QVERIFY(t.locate(key, {"Smith", "Ann", "555-1"}));
    QCOMPARE(t.value("ID").toInt(), 6);
    // Empty text and Null are different keys.
    QVERIFY(t.locate(key, {"Jones", "Ann", ""}));
    QCOMPARE(t.value("ID").toInt(), 5);
    QVERIFY(t.locate(key, {"Jones", "Ann", QVariant()}));
    QCOMPARE(t.value("ID").toInt(), 4);
    // Case matters; no match leaves the cursor where it was.
    const int here = t.recNo();
    QVERIFY(!t.locate(key, {"smith", "Ann", "555-1"}));
    QCOMPARE(t.recNo(), here);
    QVERIFY(message([&] { t.locate(key, {"Smith", "Ann"}); }).contains("one value"));
    // Values are compared as the column's type.
    QVERIFY(t.locate("ID", {QString("5")}));
    QCOMPARE(t.value("LastName").toString(), QString("Jones"));
    QVERIFY(t.locate("ID", {qlonglong(2)}));
    QCOMPARE(t.value("Phone1").toString(), QString("555-2"));
    QVERIFY(!t.locate("ID", {QString("two")}));
    QVERIFY(!t.locate("Rank", {QString("")})); // empty text is not Null
}

void TstClientDataSet::locateAfterPostsAndDeletes()
{
    ClientDataSet t;
    fillNames(t);
    t.setIndexFieldNames("ID");
    QVERIFY(t.locate("Name;Note", {"B", QVariant()}));
    t.edit();
    t.setValue("Note", "x");
    t.post();
    QVERIFY(!t.locate("Name;Note", {"B", QVariant()}));
    QVERIFY(t.locate("Name;Note", {"B", "x"}));
    t.deleteRecord();
    QVERIFY(!t.locate("Name;Note", {"B", "x"}));
    QVERIFY(!t.locate("ID", {2}));
    // Many look-ups and posts in a row, as a merge does: each finds the right record.
    for (int i = 0; i < 500; ++i) {
        const QString name = QString("N%1").arg(i % 100);
        if (t.locate("Name", {name})) {
            t.edit();
        } else {
            t.append();
            t.setValue("Name", name);
        }
        t.setValue("Note", QString::number(i));
        t.post();
    }
    QCOMPARE(t.recordCount(), 102);
    QVERIFY(t.locate("Name", {"N42"}));
    QCOMPARE(t.value("Note").toString(), QString("442"));
    QVERIFY(t.locate("Name", {"A"}));
    QCOMPARE(t.value("ID").toInt(), 1);
}

void TstClientDataSet::sortOrder()
{
    ClientDataSet t;
    t.setFieldDefs({{"ID", FieldType::AutoInc}, {"LastName", FieldType::String, 50}, {"FirstName", FieldType::String, 50}});
    t.createDataSet();
    const QList<QVariantList> rows = {{"b", "x"},       {"B", "y"},      {QVariant(), "z"}, {"B", QVariant()},
                                      {"É", "x"},       {"z", "x"},      {"B", "y"},        {"", "x"},
                                      {"\U0001F600", "x"}, {"\uFFFD", "x"}};
    for (const QVariantList &r : rows) {
        t.append();
        t.setValue(1, r[0]);
        t.setValue(2, r[1]);
        t.post();
    }
    t.moveTo(4); // "É"
    t.setIndexFieldNames("LastName;FirstName");
    // Null first, then by code point: "" < "B" < "b" < "z" < "É" < U+FFFD < U+1F600; ties
    // (the two "B","y") in entry order.
    QCOMPARE(column(t, "ID"), QStringList({"3", "8", "4", "2", "7", "1", "6", "5", "10", "9"}));
    QCOMPARE(t.value("ID").toInt(), 5); // still on the same record
    t.setIndexFieldNames("");
    QCOMPARE(column(t, "ID"), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    QCOMPARE(t.value("ID").toInt(), 5);
}

// Values that share long beginnings, lie on both sides of 32 bits, of every sortable
// type: the table's order must be the one a plain comparison of the values gives.
void TstClientDataSet::sortOrderOfManyValues_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("text first") << "Name;Number;Flag;Moment";
    QTest::newRow("number first") << "Number;Name";
    QTest::newRow("flag, moment") << "Flag;Moment;Name;Number";
    // Too many columns for the ranks to share one 64-bit key.
    QTest::newRow("columns named again") << QString("Name;Number;Flag;Moment;").repeated(5).chopped(1);
}

void TstClientDataSet::sortOrderOfManyValues()
{
    QFETCH(QString, order);
    ClientDataSet t;
    ManyValues many;
    many.fill(t, 600);
    const QStringList expected = many.expectedIds(t, order);

    t.setIndexFieldNames(order);
    QCOMPARE(column(t, "ID"), expected);
    // Read from a file, the table is sorted as it is opened: the same order.
    QTemporaryDir dir;
    const QString path = dir.filePath("Many.cds");
    t.saveToFile(path);
    ClientDataSet u;
    u.setIndexFieldNames(order);
    u.setFileName(path);
    u.open();
    QCOMPARE(column(u, "ID"), expected);
}

// Orders set again and again with changes in between: each order is still the one a plain
// comparison of the values gives, ties in entry order, whatever happened to the records
// since the columns were last sorted on.
void TstClientDataSet::orderAfterChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("perRound"); // changes between two orders
    QTest::newRow("append") << "append" << 20;
    QTest::newRow("edit to values the table has") << "edit present" << 20;
    QTest::newRow("edit to new values") << "edit new" << 20;
    QTest::newRow("delete") << "delete" << 20;
    QTest::newRow("delete, then append into the freed places") << "delete append" << 20;
    QTest::newRow("edit cancelled") << "cancel" << 20;
    QTest::newRow("insert cancelled") << "insert cancel" << 20;
    QTest::newRow("edit, save and load again") << "reload" << 20;
    QTest::newRow("more new values than records") << "edit new" << 400;
    QTest::newRow("many new values over many orders") << "edit new" << 120;
}

void TstClientDataSet::orderAfterChanges()
{
    QFETCH(QString, change);
    QFETCH(int, perRound);
    const QStringList orders = {"Name;Number;Flag;Moment", "Number;Name", "Flag;Moment;Name;Number",
                                "Moment;Name", "Name"};
    QTemporaryDir dir;
    const QString path = dir.filePath("Many.cds");
    ClientDataSet t;
    ManyValues many;
    many.fill(t, 300);
    t.setIndexFieldNames(orders[0]);
    t.setIndexFieldNames(orders[1]);

    int fresh = 0; // values no record had before, each given to two records in turn
    const auto newValues = [&] {
        const int f = ++fresh / 2;
        return QVariantList{QVariant(), QString("Abc%1").arg(f * 37 % 1000), qint64(f) * 7919 - 40000,
                            f % 3 == 0, QDateTime(QDate(1999, 6, 1).addDays(f), QTime(12, 0))};
    };
    const auto set = [&](const QVariantList &r) {
        for (int c = 1; c < 5; ++c)
            t.setValue(c, r[c]);
    };
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < perRound; ++i) {
            const int row = many.pickRow(t.recordCount());
            if (change == "append" || (change == "delete append" && i % 2 == 1)) {
                const QVariantList r = i % 2 ? many.randomRow() : newValues();
                t.append();
                set(r);
                t.post();
                many.rows << QVariantList{t.value("ID"), r[1], r[2], r[3], r[4]};
            } else if (change == "delete" || change == "delete append") {
                t.moveTo(row);
                many.remove(t.value("ID"));
                t.deleteRecord();
            } else if (change == "cancel") {
                t.moveTo(row);
                t.edit();
                set(newValues());
                t.cancel();
            } else if (change == "insert cancel") {
                t.append();
                set(newValues());
                t.cancel();
            } else { // edits
                const QVariantList r = change == "edit present" ? many.randomRow() : newValues();
                t.moveTo(row);
                t.edit();
                set(r);
                t.post();
                many.update(t.value("ID"), r);
            }
        }
        if (change == "reload") {
            t.saveToFile(path);
            t.loadFromFile(path);
        }
        const QString order = orders[round % orders.size()];
        t.setIndexFieldNames(order);
        QCOMPARE(column(t, "ID"), many.expectedIds(t, order));
    }
}

void TstClientDataSet::postedRecordTakesItsPlace()
{
    ClientDataSet t;
    fillNames(t, {"Baker", "Adams", "Clark"});
    t.setIndexFieldNames("Name");
    QCOMPARE(column(t, "Name"), QStringList({"Adams", "Baker", "Clark"}));
    t.first();
    t.edit();
    t.setValue("Name", "Young");
    t.post();
    QCOMPARE(column(t, "Name"), QStringList({"Baker", "Clark", "Young"}));
    QCOMPARE(t.recNo(), 2);
    QCOMPARE(t.value("Name").toString(), QString("Young"));
    QVERIFY(t.eof() == false && t.bof() == false);
    t.next();
    QVERIFY(t.eof());
    QCOMPARE(t.recNo(), 2);

    // Picking a row while a new record is pending: the picked record, not the position.
    t.append();
    t.setValue("Name", "Aaron");
    t.moveTo(1); // "Clark" as shown; posting "Aaron" shifts it to row 2
    QCOMPARE(t.value("Name").toString(), QString("Clark"));
    QCOMPARE(column(t, "Name"), QStringList({"Aaron", "Baker", "Clark", "Young"}));

    // Deleting the last record leaves the new last one current, at the end.
    t.last();
    t.deleteRecord();
    QCOMPARE(t.value("Name").toString(), QString("Clark"));
    QVERIFY(t.eof());
}

// The same changes posted one by one and inside a batch: inside it look-ups find the same
// records (the first match in the table's order, ties in entry order) and hooks run as
// often; after it the order, the current record and the file written are the same. Posts
// refused by a hook or a required column inside the batch leave it consistent.
void TstClientDataSet::batchEndsInTheOrderOfSinglePosts_data()
{
    QTest::addColumn<QString>("changes"); // what each step does, in turn
    QTest::newRow("edits keeping the order's values") << "keep";
    QTest::newRow("edits to other values") << "edit";
    QTest::newRow("appends") << "append";
    QTest::newRow("appends, then edits of the appended") << "append,append,edit";
    QTest::newRow("deletes and appends into the freed places") << "delete,append,edit,keep";
    QTest::newRow("refused posts") << "append,refuse,edit,refuse,keep";
    QTest::newRow("nested batches, deletes") << "nest,edit,delete,append";
    QTest::newRow("ends while an edit is pending") << "edit,append,pending";
}

void TstClientDataSet::batchEndsInTheOrderOfSinglePosts()
{
    QFETCH(QString, changes);
    const QStringList steps = changes.split(',');
    const QString order = "Name;Number";
    ClientDataSet single, batched;
    ManyValues manySingle, manyBatched; // the same seed: the same values in both
    manySingle.fill(single, 200);
    manyBatched.fill(batched, 200);
    int hookRuns[2] = {0, 0};
    for (ClientDataSet *t : {&single, &batched}) {
        int &runs = hookRuns[t == &batched];
        t->beforePost = [&runs](ClientDataSet &ds) {
            ++runs;
            if (ds.value("Number").toLongLong() == 999)
                throw DataSetError("refused by the hook");
        };
        t->afterPost = [&runs](ClientDataSet &) { ++runs; };
        t->setIndexFieldNames(order);
    }

    ManyValues &many = manySingle; // the values and choices for both tables
    int fresh = 0;
    const auto step = [&](ClientDataSet &t, const QString &what, const QVariantList &r, const QVariant &id) {
        if (what == "append") {
            t.append();
        } else {
            QVERIFY(t.locate("ID", {id}));
            if (what == "delete") {
                t.deleteRecord();
                return;
            }
            t.edit();
        }
        if (what == "keep") {
            t.setValue("Flag", r[3]);
        } else {
            for (int c = 1; c < 5; ++c)
                t.setValue(c, r[c]);
        }
        if (what == "refuse") {
            t.setValue("Number", 999);
            QVERIFY_THROWS_EXCEPTION(DataSetError, t.post());
            t.cancel();
            return;
        }
        if (what != "pending")
            t.post();
    };

    auto outer = std::make_unique<ClientDataSet::Batch>(batched);
    std::unique_ptr<ClientDataSet::Batch> inner;
    for (int i = 0; i < 120; ++i) {
        QString what = steps[i % steps.size()];
        if (what == "nest") {
            if (inner)
                inner.reset();
            else
                inner = std::make_unique<ClientDataSet::Batch>(batched);
            what = "edit";
        }
        if (what == "pending" && i + 1 < 120)
            what = "edit";
        const QVariant id = many.rows[many.pickRow(int(many.rows.size()))][0];
        const QVariantList r = what == "edit" && i % 3 == 0
            ? QVariantList{QVariant(), QString("Abd%1").arg(++fresh % 7), qint64(fresh % 5), true, QVariant()}
            : many.randomRow();
        for (ClientDataSet *t : {&single, &batched}) {
            step(*t, what, r, id);
            if (QTest::currentTestFailed())
                return;
        }
        if (what != "delete") // (after a delete: the next record in each one's order)
            QCOMPARE(batched.value("ID"), single.value("ID"));
        if (what == "append")
            many.rows << QVariantList{single.value("ID"), r[1], r[2], r[3], r[4]};
        else if (what == "delete")
            many.remove(id);
        if (what == "pending")
            break;
        // A look-up on a value many records share finds the same one in both.
        const QVariant name = many.pick(many.names);
        QCOMPARE(batched.locate("Name", {name}), single.locate("Name", {name}));
        QCOMPARE(batched.value("ID"), single.value("ID"));
    }
    inner.reset();
    outer.reset();

    QCOMPARE(column(batched, "ID"), column(single, "ID"));
    QCOMPARE(batched.recNo(), single.recNo());
    QCOMPARE(batched.state(), single.state());
    QCOMPARE(batched.value("ID"), single.value("ID"));
    QCOMPARE(hookRuns[1], hookRuns[0]);
    if (batched.state() == DataSetState::Edit) { // posted after the batch: takes its place
        single.post();
        batched.post();
        QCOMPARE(column(batched, "ID"), column(single, "ID"));
        QCOMPARE(batched.recNo(), single.recNo());
    }
    QTemporaryDir dir;
    single.saveToFile(dir.filePath("single.cds"));
    batched.saveToFile(dir.filePath("batched.cds"));
    QCOMPARE(readAll(dir.filePath("batched.cds")), readAll(dir.filePath("single.cds")));
    // The order is the one the values give (the "keep" steps' flags are not in it).
    single.setIndexFieldNames("");
    single.setIndexFieldNames(order);
    QCOMPARE(column(batched, "ID"), column(single, "ID"));
}

QTEST_MAIN(TstClientDataSet)
#include "tst_clientdataset.moc"
