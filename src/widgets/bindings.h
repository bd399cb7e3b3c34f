#pragma once
// Bound controls: a control shows one column of a table's current record and writes
// what the user changes back into it.
//
// - A line edit, memo or editable combo writes its column when the user leaves it
//   (and whenever the table asks its committers, i.e. before a post, settle or write).
// - A check box and a non-editable combo write at once.
// - The first change the user makes puts a table in browse state into edit state
//   (ClientDataSet::edit()).
// - Controls follow the table: a move, a post, a cancel or a value written by code
//   refreshes them. A refresh never writes the table; any other change of a bound
//   control's text (typing, or code setting it, e.g. a file loaded into a memo) counts
//   as the user's.
// - Only a real change is written: a control whose text still equals the column's text
//   writes nothing, so an untouched control leaves a Null column Null.
// - A combo whose column holds a text that is not in its list shows that text when it
//   is editable and no entry (index -1) when it is not. Labels show plain text.
// - A grid is a QTableView over DataSetGridModel: every column, rows in the table's
//   order, the current record selected; picking a row moves the table there.
// - Very long lines are shown in pieces, for display only: a memo breaks a line of more
//   than LongLine characters every LinePiece characters (the blocks after such breaks are
//   marked, and memoText() joins them again), and a grid cell shows the first CellChars
//   characters of a very long text. Showing a record then takes no longer with a
//   megabyte on one line than with ordinary lines; the stored value is never changed by
//   it, and what the user types is kept as typed.

#include <QAbstractTableModel>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QWidget;

namespace quillet {

class ClientDataSet;
enum class FieldType : quint8;

class DataBinder : public QObject {
    Q_OBJECT
public:
    explicit DataBinder(ClientDataSet *table, QObject *parent = nullptr);
    ~DataBinder() override;

    void bindLineEdit(QLineEdit *edit, const QString &field);
    void bindMemo(QPlainTextEdit *memo, const QString &field);
    void bindComboBox(QComboBox *combo, const QString &field); // editable: on leave; else at once
    void bindCheckBox(QCheckBox *box, const QString &field);
    void bindLabel(QLabel *label, const QString &field);
    void bindGrid(QTableView *grid);

    // Writes every control the user changed and has not yet committed.
    void commit();
    // Reloads every control from the current record.
    void refresh();

    ClientDataSet *table() const { return m_table; }

    static constexpr int LongLine = 4096;
    static constexpr int LinePiece = 1024;
    static constexpr int CellChars = 1024;
    // The text a bound memo holds, without the breaks added for display. Whoever reads a
    // bound memo's text reads it through this.
    static QString memoText(const QPlainTextEdit *memo);
    // The form a memo shows `text` in: `text` itself when no line is longer than LongLine,
    // else with long lines broken; `pieces` (when given) gets the numbers of the blocks
    // that start after an added break.
    static QString memoDisplayForm(const QString &text, QList<int> *pieces = nullptr);

    // Text a control or grid shows for a column of the current record / of a row:
    // Null as empty, Booleans as True/False, blobs as "(BLOB)", date-times as
    // DateTimeText::dateTimeText.
    static QString displayText(const QVariant &value, FieldType type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding;
    Binding &add(int kind, QWidget *widget, const QString &field);
    void refreshAll(bool keepDirty);
    void refreshBinding(Binding &b);
    void userChanged(Binding &b);
    void commitBinding(Binding &b);
    void commitFromSlot(Binding &b);
    void onStateChanged();
    void onFieldChanged(int pos);
    void syncGrids();
    void gridPicked(QTableView *grid);

    ClientDataSet *m_table;
    QPointer<ClientDataSet> m_tableAlive;
    int m_committerId = -1;
    std::vector<std::unique_ptr<Binding>> m_bindings;
    std::vector<QPointer<QTableView>> m_grids;
    bool m_refreshing = false;
    bool m_enteringEdit = false;
    bool m_syncingGrid = false;
    friend struct Binding;
};

// Table model of a ClientDataSet: one row per record in the table's order (a pending
// insert shows as an extra row at its place), one column per field, header = field name.
// Blobs show as "(BLOB)", Booleans as True/False, Nulls as empty.
class DataSetGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetGridModel(ClientDataSet *table, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    ClientDataSet *table() const { return m_table; }

private:
    void onDataReset();
    void onCurrentChanged();
    void onStateChanged();
    void onFieldChanged(int pos);
    int countRows() const;

    ClientDataSet *m_table;
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace quillet
