#pragma once
// Reading and writing table files (the layout is described in docs/table-file-format.md).
//
// Widget-free and independent of ClientDataSet's cursor logic: the reader turns bytes into
// columns, records and pending changes (or a reason why it cannot), the writer streams
// them to any QIODevice. ClientDataSet adds the file handling (QSaveFile, error texts).

#include "clientdataset.h" // FieldDef, FieldType

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

#include <span>
#include <vector>

class QIODevice;

namespace quillet::tablefile {

inline constexpr quint16 FormatVersion = 1;
// The 8 bytes every table file starts with.
inline constexpr char Magic[8] = {'\x89', 'Q', 'T', 'B', '\r', '\n', '\x1a', '\n'};
// At most this many pending changes are kept; beyond it the oldest are dropped.
inline constexpr int MaxChanges = 100000;
// At most this many columns per table.
inline constexpr int MaxColumns = 4096;

enum class ChangeKind : quint8 { Inserted = 1, Modified = 2, Deleted = 3 };

// One pending change: the internal row it concerns and how it changed since the table was
// created (collapsed: insert+modify = insert, modify+delete = delete, insert+delete = none).
struct Change {
    quint32 rowId = 0;
    ChangeKind kind = ChangeKind::Modified;
    bool operator==(const Change &) const = default;
};

// One record: its internal row number (stable for the life of the record, unique in a
// file, never reused) and one value per column, typed as ClientDataSet hands them out
// (invalid QVariant = Null).
struct Row {
    quint32 rowId = 0;
    std::vector<QVariant> values;
};

struct Table {
    QList<FieldDef> fields;
    quint32 nextAutoInc = 1; // the number the next new record gets
    quint32 nextRowId = 1;   // the internal row number the next new record gets
    std::vector<Row> rows;   // entry order
    std::vector<Change> changes; // oldest first
};

// What the writer needs, without copying a table: rows are given by pointer, in entry order.
struct TableRef {
    const QList<FieldDef> &fields;
    quint32 nextAutoInc = 1;
    quint32 nextRowId = 1;
    std::span<const Row *const> rows;
    std::span<const Change> changes;
};

// Parses a whole table file held in memory. Returns an empty string when it is sound (out
// holds it); otherwise the reason, worded to follow "Cannot open <file>: ", e.g.
// "the file is damaged (checksum mismatch)". Never trusts a length or count it has not
// checked against the bytes that remain.
QString read(QByteArrayView bytes, Table &out);
// The same from a device open for reading (a file), from its position to its end, through
// a small buffer: the file is never held whole in memory.
QString read(QIODevice &device, Table &out);
// For tests: read(device) through a buffer of `chunk` bytes instead of 1 MiB.
QString readChunked(QIODevice &device, Table &out, qsizetype chunk);

// Writes the table to device (open for writing). Returns false and sets *error when the
// device refuses a write; what was written so far is then incomplete.
bool write(QIODevice &device, const TableRef &table, QString *error = nullptr);
bool write(QIODevice &device, const Table &table, QString *error = nullptr);
// The bytes write() produces.
QByteArray toBytes(const Table &table);

// The checksum used by the format (CRC-32, as zlib computes it).
quint32 checksum(QByteArrayView bytes, quint32 crc = 0);

// Date-times are kept as the wall-clock time of the local zone, years 1 to 9999.
bool dateTimeInRange(const QDateTime &dt);

} // namespace quillet::tablefile
