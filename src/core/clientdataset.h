#pragma once
// In-memory table with a cursor, kept in one table file (see docs/table-file-format.md).
//
// A table is a list of typed columns and the records that hold them. It has a current
// record, a state (inactive, browse, edit, insert), an order given by column names and
// hooks the owner sets (new record, before post, after post). Everything the program
// stores goes through this class.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

namespace quillet {

enum class FieldType : quint8 {
    AutoInc = 1,  // 32-bit integer numbered on the first post; read-only to writers
    String = 2,   // text of at most `size` characters (longer text is kept whole)
    Memo = 3,     // text of any length
    Blob = 4,     // bytes (pictures are PNG)
    Boolean = 5,
    Int16 = 6,
    Int32 = 7,
    Int64 = 8,
    DateTime = 9,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;          // characters, for String
    bool required = false; // post fails while Null or empty text
    bool readOnly = false; // documentary; AutoInc columns are numbered by the table
    bool operator==(const FieldDef &) const = default;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Every refusal of the table engine. what() is UTF-8; message() the same as QString.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A table file that could not be opened at all (missing, not a regular file, no access),
// as against one that was read and found damaged.
class FileAccessError : public DataSetError {
public:
    using DataSetError::DataSetError;
};

// The engine's own texts, word for word.
namespace DataSetMessages {
inline constexpr const char *FieldRequired = "Field '%1' must have a value";
inline constexpr const char *NotEditing = "Dataset not in edit or insert mode";
inline constexpr const char *EmptyDataSet = "Cannot perform this operation on an empty dataset";
inline constexpr const char *ClosedDataSet = "Cannot perform this operation on a closed dataset";
inline constexpr const char *OpenDataSet = "Cannot perform this operation on an open dataset";
inline constexpr const char *FieldNotFound = "Field '%1' not found";
inline constexpr const char *FieldReadOnly = "Field '%1' cannot be modified";
} // namespace DataSetMessages

class ClientDataSet : public QObject {
    Q_OBJECT
public:
    using Hook = std::function<void(ClientDataSet &)>;

    explicit ClientDataSet(const QString &objectName = {}, QObject *parent = nullptr);
    ~ClientDataSet() override; // does NOT write the file; owners call close() for that

    // ---- schema -------------------------------------------------------------------
    // Declared columns: used by createDataSet(). A table opened from a file takes the
    // file's columns.
    void setFieldDefs(const QList<FieldDef> &defs);
    const QList<FieldDef> &fieldDefs() const;
    // Columns of the open table (declared ones while inactive).
    const QList<FieldDef> &fields() const;
    int fieldCount() const;
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent

    QString fileName() const;
    void setFileName(const QString &fileName);

    // "LastName;FirstName;Phone1"; empty = entry order. Settles the current record (as
    // append and every move do), re-sorts, and stays on the same record. Null sorts before
    // any value, text case-sensitively by code points, ties in entry order.
    QString indexFieldNames() const;
    void setIndexFieldNames(const QString &names);

    // ---- life cycle -----------------------------------------------------------------
    // Empty table from the declared columns; writes nothing. Browse state. Throws
    // OpenDataSet when the table is already open.
    void createDataSet();
    // Loads fileName() whole. Does nothing when already open. Throws DataSetError naming
    // the file when it is missing, unreadable, damaged or not a table file.
    void open();
    // Drops an unposted edit or insert; writes the file when there are changes since it
    // was loaded or last written, or when the file does not exist. Then inactive.
    // Does nothing when inactive. A table without file name is closed without writing.
    // When the write fails it throws and the table stays open (browse state).
    void close();
    bool active() const;
    DataSetState state() const;

    // ---- cursor -----------------------------------------------------------------------
    void first();
    void last();
    void next();  // at the last record: sets eof(), stays
    void prior(); // at the first record: sets bof(), stays
    bool eof() const;
    bool bof() const;
    int recordCount() const; // posted records (a pending insert is not counted)
    bool isEmpty() const;    // recordCount() == 0 and no pending insert
    // 0-based position of the current record in the order; -1 none. A pending insert sits
    // after the last record: recNo() == recordCount() while in insert state.
    int recNo() const;
    void moveTo(int row);    // settles, then makes row (0-based, in order) current
    // Exact look-up through a hash index on the named columns ("ID", "LastName;FirstName").
    // Settles first. True: the first match (in order) is current. False: nothing moves.
    bool locate(const QString &fieldNames, const QVariantList &values);

    // ---- editing ----------------------------------------------------------------------
    void append(); // settle; new record in insert state; new-record hook; not modified
    void edit();   // see table rules: nothing in edit/insert; inserts on an empty table
    void post();   // only in edit/insert: before-post, required check, store, after-post
    void cancel(); // drops the pending edit or insert
    void deleteRecord(); // cancels a pending insert; throws on an empty table
    bool modified() const; // the current edit or insert holds changes

    // ---- batches ----------------------------------------------------------------------
    // Many posts in a row (a merge of received records). While a batch is open a posted
    // record is not moved to its place in the order: an edited record stays at its row
    // and an inserted one goes after the last, so rows, moves and the record a delete
    // leaves current follow that order until the batch ends. locate() still finds the first match in the table's order. When the
    // last open batch ends the records are put in order at once and the current record
    // stays current. Hooks, checks, signals and the record of pending changes are as for
    // single posts. Batches nest; Batch opens one for its lifetime.
    void beginBatch();
    void endBatch();
    class Batch {
    public:
        explicit Batch(ClientDataSet &table) : m_table(table) { m_table.beginBatch(); }
        ~Batch() { m_table.endBatch(); }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        ClientDataSet &m_table;
    };

    // ---- values ---------------------------------------------------------------------
    // A Null value is an invalid QVariant. Types: AutoInc/Int16/Int32 int, Int64 qint64,
    // String/Memo QString, Blob QByteArray, Boolean bool, DateTime QDateTime.
    QVariant value(int pos) const;
    QVariant value(const QString &name) const;
    bool isNull(int pos) const;
    // Null reads as empty text; Booleans "True"/"False"; date-times as DateTimeText shows
    // them; a blob "(BLOB)".
    QString text(int pos) const;
    // Throws NotEditing outside edit/insert. An invalid QVariant sets Null. The value is
    // converted to the column's type (throws DataSetError when it cannot be; empty text
    // sets Null in a number, Boolean or date-time column). AutoInc columns are numbered by
    // the table and cannot be written (FieldReadOnly).
    void setValue(int pos, const QVariant &v);
    void setValue(const QString &name, const QVariant &v);
    // Read any record in order without moving the cursor (row as in moveTo()). The row of
    // the record being edited or inserted (recNo()) reads the unposted values.
    QVariant valueAt(int row, int pos) const;
    // The same for the posted records only: an edit not yet posted is left out.
    QVariant postedValueAt(int row, int pos) const;
    // In edit state: the value the record being edited had when it was last posted (Null
    // while inserting); otherwise value(pos).
    QVariant postedValue(int pos) const;

    // ---- files ------------------------------------------------------------------------
    // Whole table (all records, all columns, pending changes) to fileName or, when given,
    // to path. Only through a SaveFile: a failure leaves the old file whole and throws.
    // Does not post and does not change the state.
    void saveToFile(const QString &path = {});
    // Replaces the table with the file's columns and records (throws as open()).
    void loadFromFile(const QString &path = {});
    // Posted changes since loaded or last written (drives close()).
    bool hasUnwrittenChanges() const;
    // The bounded record of posted changes kept with the file (inserts, updates and
    // deletes by internal row); see docs/table-file-format.md.
    int changeCount() const;

    // ---- hooks ------------------------------------------------------------------------
    Hook onNewRecord;
    Hook beforePost;
    Hook afterPost;

    // Bound controls register here; the table calls every committer before it posts,
    // settles or writes, so text typed into a focused control is not lost.
    int addEditorCommitter(std::function<void()> commit);
    void removeEditorCommitter(int id);
    void commitEditors();

signals:
    void stateChanged(quillet::DataSetState state);
    void currentChanged();        // another record became current (or it was replaced)
    void fieldChanged(int pos);   // a value of the current record changed
    void dataReset();             // records added/removed/re-sorted, opened or closed

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend struct Impl;
};

} // namespace quillet
