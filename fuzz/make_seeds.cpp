// Writes a few sound table files into the folder given as argument: the fuzzer's seeds.
#include "seedfolder.h"
#include "tablefile.h"

#include <QDateTime>

using namespace quillet;
using namespace quillet::tablefile;

namespace {

// Returns false if the file cannot be opened or not all of toBytes(t) is written.
bool save(const QString &dir, const char *name, const Table &t)
{
    return seeds::save(dir, name, toBytes(t));
}

} // namespace

int main(int argc, char **argv)
{
    const QString dir = seeds::folder(argc, argv);
    if (dir.isEmpty())
        return 2;

    // One column of each FieldType used here, so every value encoder is exercised.
    Table all;
    all.fields = {{"ID", FieldType::AutoInc, 0, false, true}, {"Name", FieldType::String, 20, true},
                  {"Note", FieldType::Memo},   {"Picture", FieldType::Blob},
                  {"Flag", FieldType::Boolean}, {"Port", FieldType::Int16},
                  {"Count", FieldType::Int32},  {"Colour", FieldType::Int64},
                  {"When", FieldType::DateTime}};
    // Row ids are 1, 2 and 4, and nextRowId is 6, so the counters need not follow the rows.
    // nextAutoInc is one past the largest ID value, 3.
    all.nextAutoInc = 4;
    all.nextRowId = 6;
    // The text mixes a newline, Latin accents and an emoji outside the BMP. The blob holds CR LF
    // and a byte above 0x7F. 4278190080 is above the Int32 maximum of 2147483647, so it needs the
    // Int64 column.
    all.rows.push_back({1, {1, QString("Smith"), QString("line\nline ünï 😀"), QByteArray("\x89PNG\r\n", 6),
                            true, 110, -5, qlonglong(4278190080LL),
                            QDateTime(QDate(2024, 2, 29), QTime(8, 30))}});
    // An empty string, an empty blob and null QVariants sit side by side, so the seed holds both
    // empty and null values.
    all.rows.push_back({2, {2, QString(""), QVariant(), QByteArray(), false, QVariant(), 0, QVariant(),
                            QVariant()}});
    // Range ends: -32768 is the lowest Int16, and the DateTime is in year 1.
    all.rows.push_back({4, {3, QVariant(), QString("x"), QVariant(), QVariant(), -32768, QVariant(),
                            qlonglong(-1), QDateTime(QDate(1, 1, 1), QTime(0, 0))}});
    // Row 3 is logged as Deleted but has no entry in rows. Row 1 is Inserted and row 4 Modified.
    all.changes = {{1, ChangeKind::Inserted}, {3, ChangeKind::Deleted}, {4, ChangeKind::Modified}};

    // Has columns but no rows.
    Table empty;
    empty.fields = {{"ID", FieldType::AutoInc}, {"NoteName", FieldType::String, 20, true}};

    // Has rows but no columns, so each value list is empty.
    Table noColumns;
    noColumns.nextRowId = 3;
    noColumns.rows = {{1, {}}, {2, {}}};

    // Twenty columns alternate Int32 (even c) and String (odd c). A value is null where
    // (r+c)%3==0; for example r=1, c=2 is null, and r=3, c=5 holds "15".
    Table wide;
    for (int c = 0; c < 20; ++c)
        wide.fields.append({QString("C%1").arg(c), c % 2 ? FieldType::String : FieldType::Int32, 10});
    for (quint32 r = 1; r <= 8; ++r) {
        Row row{r, {}};
        for (int c = 0; c < 20; ++c)
            row.values.push_back((r + c) % 3 == 0 ? QVariant() : (c % 2 ? QVariant(QString::number(r * c)) : QVariant(int(r))));
        wide.rows.push_back(row);
    }
    wide.nextRowId = 9;

    // Values larger than the reader's 1 MiB buffer, and rows lying across its refills.
    Table large;
    large.fields = {{"ID", FieldType::AutoInc}, {"Note", FieldType::Memo}, {"Picture", FieldType::Blob}};
    // The blob alone is 1,024,000 bytes, just under 1,048,576, and the 102,400-character memo
    // pushes this row past 1 MiB.
    large.rows.push_back({1, {1, QString(100 * 1024, QChar(u'n')), QByteArray(1000 * 1024, '\x5a')}});
    // Each memo holds 4096+r copies of é, so the lengths differ by one and row boundaries fall at
    // varied offsets.
    for (quint32 r = 2; r <= 20; ++r)
        large.rows.push_back({r, {int(r), QString(4 * 1024 + int(r), QChar(u'\u00e9')), QVariant()}});
    // The chained assignment sets both counters to 21, one past the last id.
    large.nextAutoInc = large.nextRowId = 21;

    const bool ok = save(dir, "all-types.cds", all) && save(dir, "empty.cds", empty) &&
                    save(dir, "no-columns.cds", noColumns) && save(dir, "wide.cds", wide) &&
                    save(dir, "large.cds", large);
    return ok ? 0 : 1;
}
