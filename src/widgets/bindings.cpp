/*
 * Keeps widgets and a ClientDataSet's current record in step. Each bound widget gets a Binding
 * holding its column name and a dirty flag: a user change sets the flag, moves a browsing table
 * into edit, and commitBinding() writes the column when the control is left, at once for check
 * boxes and non-editable combos, or when the table calls the registered committer. Table signals
 * reload the controls through refreshBinding() with m_refreshing set, so reloads never count as
 * user changes. m_enteringEdit keeps typed text while edit() settles the record, and grids use
 * DataSetGridModel, with syncGrids() selecting the current record and gridPicked() moving to a
 * clicked row.
 */
#include "bindings.h"

#include "clientdataset.h"
#include "datetimetext.h"
#include "errordisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QScopedValueRollback>
#include <QTableView>

namespace quillet {

// ---- DataBinder -----------------------------------------------------------------------

struct DataBinder::Binding {
    enum Kind { LineEdit, Memo, Combo, Check, Label };
    Kind kind = LineEdit;
    QPointer<QWidget> widget;
    QString field;
    bool dirty = false; // changed by the user, not yet written

    // Check boxes always write at once and combos only while not editable; line edits, memos and
    // labels wait for a leave or a commit.
    bool writesAtOnce() const
    {
        if (kind == Check)
            return true;
        if (kind == Combo)
            if (auto *combo = qobject_cast<QComboBox *>(widget.data()))
                return !combo->isEditable();
        return false;
    }
};

namespace {

// Checked before any read of a value or of recNo(), which need an open table with a record.
bool hasRecord(const ClientDataSet *table)
{
    return table->active() && !table->isEmpty();
}

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo;
}

// A block whose line feed before it was added for display (a piece of a long line).
struct DisplayBreak : QTextBlockUserData {};
// Dynamic property set on a memo only while its shown text holds added breaks; without it
// memoText() reads the plain text as is.
const char *const DisplayBreakProperty = "quilletDisplayBreaks";

} // namespace

// Invalid and Null values both show as empty; any type not listed falls back to
// QVariant::toString().
QString DataBinder::displayText(const QVariant &value, FieldType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    case FieldType::DateTime:
        return DateTimeText::dateTimeText(value.toDateTime());
    default:
        return value.toString();
    }
}

// The first pass only looks for a line over LongLine; when none is found the text is returned
// unchanged and `pieces` stays empty. Once any line is long, every line of more than LinePiece
// characters is broken. Example: one 5000-character line gets breaks before characters 1024, 2048,
// 3072 and 4096, so `pieces` becomes 1, 2, 3, 4 and the memo shows five blocks.
QString DataBinder::memoDisplayForm(const QString &text, QList<int> *pieces)
{
    bool longLine = false;
    for (qsizetype start = 0; start < text.size() && !longLine;) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        // Strictly greater: a line of exactly 4096 characters is not long.
        longLine = end - start > LongLine;
        start = end + 1;
    }
    if (!longLine)
        return text;
    QString shown;
    // Room for about one added line feed per LinePiece characters.
    shown.reserve(text.size() + text.size() / LinePiece + 1);
    int block = 0;
    qsizetype run = 0; // characters since the last line feed
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Never between the halves of a surrogate pair.
        if (run >= LinePiece && !c.isLowSurrogate() && c != u'\n') {
            shown += u'\n';
            ++block;
            if (pieces)
                pieces->append(block);
            run = 0;
        }
        shown += c;
        // A real line feed also starts a new block, so the numbers in `pieces` match the
        // document's block numbers.
        if (c == u'\n') {
            ++block;
            run = 0;
        } else {
            ++run;
        }
    }
    return shown;
}

// Rebuilds the text block by block, putting a line feed before each block except the first and
// those marked DisplayBreak, so added breaks vanish and typed ones stay.
QString DataBinder::memoText(const QPlainTextEdit *memo)
{
    if (!memo->property(DisplayBreakProperty).toBool())
        return memo->toPlainText();
    const QTextDocument *doc = memo->document();
    QString text;
    text.reserve(doc->characterCount());
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin() && !dynamic_cast<DisplayBreak *>(block.userData()))
            text += u'\n';
        text += block.text();
    }
    return text;
}

// The committer lets the table pull pending typing into the record before it posts or settles;
// m_tableAlive notices when the table is destroyed.
DataBinder::DataBinder(ClientDataSet *table, QObject *parent)
    : QObject(parent), m_table(table), m_tableAlive(table)
{
    Q_ASSERT(table);
    m_committerId = table->addEditorCommitter([this] { commit(); });
    connect(table, &ClientDataSet::currentChanged, this, [this] { refreshAll(false); });
    connect(table, &ClientDataSet::dataReset, this, [this] { refreshAll(false); });
    connect(table, &ClientDataSet::stateChanged, this, [this] { onStateChanged(); });
    connect(table, &ClientDataSet::fieldChanged, this, [this](int pos) { onFieldChanged(pos); });
}

// Unregisters only while the table still exists.
DataBinder::~DataBinder()
{
    if (m_tableAlive && m_committerId >= 0)
        m_table->removeEditorCommitter(m_committerId);
}

// Bindings are held by unique_ptr so each one keeps its address as the vector grows; the connected
// lambdas capture it by reference.
DataBinder::Binding &DataBinder::add(int kind, QWidget *widget, const QString &field)
{
    auto b = std::make_unique<Binding>();
    b->kind = static_cast<Binding::Kind>(kind);
    b->widget = widget;
    b->field = field;
    m_bindings.push_back(std::move(b));
    return *m_bindings.back();
}

void DataBinder::bindLineEdit(QLineEdit *edit, const QString &field)
{
    Binding &b = add(Binding::LineEdit, edit, field);
    // Typing only marks the binding dirty; leaving the line edit writes it.
    connect(edit, &QLineEdit::textChanged, this, [this, &b] { userChanged(b); });
    connect(edit, &QLineEdit::editingFinished, this, [this, &b] { commitFromSlot(b); });
    refreshBinding(b);
}

void DataBinder::bindMemo(QPlainTextEdit *memo, const QString &field)
{
    Binding &b = add(Binding::Memo, memo, field);
    connect(memo, &QPlainTextEdit::textChanged, this, [this, &b] { userChanged(b); });
    // QPlainTextEdit has no editingFinished, so its focus-out is caught in eventFilter() to
    // commit.
    memo->installEventFilter(this);
    refreshBinding(b);
}

void DataBinder::bindComboBox(QComboBox *combo, const QString &field)
{
    Binding &b = add(Binding::Combo, combo, field);
    // Both signals stay connected; editability is checked each time, so only the one that fits the
    // combo's current mode counts as a change.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, &b, combo] {
        if (!combo->isEditable())
            userChanged(b);
    });
    connect(combo, &QComboBox::editTextChanged, this, [this, &b, combo] {
        if (combo->isEditable())
            userChanged(b);
    });
    combo->installEventFilter(this);
    // An editable combo's line edit takes focus itself, so its focus-out must also reach
    // eventFilter().
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    refreshBinding(b);
}

void DataBinder::bindCheckBox(QCheckBox *box, const QString &field)
{
    Binding &b = add(Binding::Check, box, field);
    connect(box, &QCheckBox::toggled, this, [this, &b] { userChanged(b); });
    refreshBinding(b);
}

void DataBinder::bindLabel(QLabel *label, const QString &field)
{
    label->setTextFormat(Qt::PlainText); // column text is never markup
    Binding &b = add(Binding::Label, label, field);
    refreshBinding(b);
}

// The model is parented to the grid, and the view is read-only with one whole row selected.
void DataBinder::bindGrid(QTableView *grid)
{
    auto *model = new DataSetGridModel(m_table, grid);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grids.emplace_back(grid);

    QPointer<QTableView> view(grid);
    // Connected after the model, so the model has reset before the selection follows.
    auto follow = [this] { syncGrids(); };
    connect(m_table, &ClientDataSet::currentChanged, this, follow);
    connect(m_table, &ClientDataSet::dataReset, this, follow);
    connect(m_table, &ClientDataSet::stateChanged, this, follow);
    // Selection changes made by syncGrids() run with m_syncingGrid set and are ignored here, so
    // only the user's picks move the table; the QPointer makes a queued call for a deleted grid do
    // nothing.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, view] {
        if (m_syncingGrid || !view)
            return;
        // Act after the view has finished its own click handling.
        QMetaObject::invokeMethod(this, [this, view] { if (view) gridPicked(view); }, Qt::QueuedConnection);
    });
    syncGrids();
}

// Also run by the table as its committer. A thrown error is not caught here and reaches whoever
// asked the table to post or settle.
void DataBinder::commit()
{
    if (m_enteringEdit)
        return; // our own edit() is settling the record; the text is written afterwards
    for (auto &b : m_bindings)
        if (b->dirty)
            commitBinding(*b);
}

void DataBinder::refresh()
{
    refreshAll(false);
    syncGrids();
}

// With keepDirty, or while edit() is being entered, dirty bindings are skipped so typed text
// survives; all others lose their flag and reload.
void DataBinder::refreshAll(bool keepDirty)
{
    keepDirty = keepDirty || m_enteringEdit;
    for (auto &b : m_bindings) {
        if (keepDirty && b->dirty)
            continue;
        b->dirty = false;
        refreshBinding(*b);
    }
}

void DataBinder::onStateChanged()
{
    const DataSetState s = m_table->state();
    // Post, cancel or close ended the edit: show the record as stored. Entering edit or
    // insert keeps what the user is typing.
    refreshAll(s == DataSetState::Edit || s == DataSetState::Insert);
}

// Only bindings whose field name resolves to `pos` reload.
void DataBinder::onFieldChanged(int pos)
{
    for (auto &b : m_bindings) {
        if (m_table->fieldIndex(b->field) != pos)
            continue;
        if (m_enteringEdit && b->dirty)
            continue;
        b->dirty = false; // a value written by code wins over unsaved typing
        refreshBinding(*b);
    }
}

// An unknown field, a closed or empty table, or a failing read all show as Null, typed as String.
void DataBinder::refreshBinding(Binding &b)
{
    if (!b.widget)
        return;
    QVariant value;
    FieldType type = FieldType::String;
    const int pos = m_table->fieldIndex(b.field);
    if (pos >= 0 && hasRecord(m_table)) {
        try {
            value = m_table->value(pos);
            type = m_table->fields().at(pos).type;
        } catch (const std::exception &) {
            value = QVariant();
        }
    }
    const QString text = displayText(value, type);

    // Signals fired by the setters below come back to userChanged(), which returns early while
    // this flag is set.
    QScopedValueRollback<bool> guard(m_refreshing, true);
    switch (b.kind) {
    case Binding::LineEdit: {
        auto *edit = static_cast<QLineEdit *>(b.widget.data());
        // Compared first, so an unchanged value is not set again.
        if (edit->text() != text)
            edit->setText(text);
        break;
    }
    case Binding::Memo: {
        auto *memo = static_cast<QPlainTextEdit *>(b.widget.data());
        // Compares the joined text, so a memo already showing the value keeps its blocks, marks
        // and cursor.
        if (memoText(memo) == text)
            break;
        QList<int> pieces;
        memo->setPlainText(memoDisplayForm(text, &pieces));
        memo->setProperty(DisplayBreakProperty, !pieces.isEmpty());
        // Each piece's block is marked: the user's own line feeds (typed, or a block split)
        // come without the mark, a deleted break takes its mark along.
        QTextBlock block = memo->document()->begin();
        // `pieces` is ascending, so one forward walk over the blocks reaches each marked block in
        // turn.
        for (int number = 0; const int piece : pieces) {
            for (; number < piece && block.isValid(); ++number)
                block = block.next();
            if (block.isValid())
                block.setUserData(new DisplayBreak);
        }
        break;
    }
    case Binding::Combo: {
        auto *combo = static_cast<QComboBox *>(b.widget.data());
        // A Null value selects no entry even when the list contains an empty one.
        const int index = value.isValid() ? combo->findText(text) : -1;
        if (combo->isEditable()) {
            if (index >= 0) {
                combo->setCurrentIndex(index);
            } else {
                combo->setCurrentIndex(-1);
                combo->setEditText(text);
            }
        } else {
            combo->setCurrentIndex(index);
        }
        break;
    }
    case Binding::Check:
        // A Null column shows unchecked.
        static_cast<QCheckBox *>(b.widget.data())->setChecked(value.isValid() && value.toBool());
        break;
    case Binding::Label:
        static_cast<QLabel *>(b.widget.data())->setText(text);
        break;
    }
}

// Entering edit runs with m_enteringEdit set, so the committer and the refreshes that edit()
// triggers leave this and other dirty text in place.
void DataBinder::userChanged(Binding &b)
{
    if (m_refreshing)
        return;
    b.dirty = true;
    if (m_table->active() && m_table->state() == DataSetState::Browse) {
        QWidget *window = b.widget ? b.widget->window() : nullptr;
        guarded(window, [this] {
            QScopedValueRollback<bool> entering(m_enteringEdit, true);
            m_table->edit();
        });
    }
    if (b.writesAtOnce())
        commitFromSlot(b);
}

// Runs commitBinding() inside guarded() with the control's window, whereas commit() lets the error
// propagate.
void DataBinder::commitFromSlot(Binding &b)
{
    if (!b.dirty)
        return;
    QWidget *window = b.widget ? b.widget->window() : nullptr;
    guarded(window, [this, &b] { commitBinding(b); });
}

// Drops the dirty flag without writing when the control is gone, the field is unknown, the table
// is closed, or no edit or insert state can be reached. The control's text is compared with the
// column's display text, so an untouched control writes nothing and a Null column stays Null.
void DataBinder::commitBinding(Binding &b)
{
    const int pos = m_table->fieldIndex(b.field);
    if (!b.dirty || !b.widget || pos < 0 || !m_table->active()) {
        b.dirty = false;
        return;
    }
    if (m_table->state() == DataSetState::Browse) {
        QScopedValueRollback<bool> entering(m_enteringEdit, true);
        m_table->edit();
    }
    const DataSetState state = m_table->state();
    if (state != DataSetState::Edit && state != DataSetState::Insert) {
        b.dirty = false;
        return;
    }

    const FieldType type = m_table->fields().at(pos).type;
    const QVariant current = m_table->value(pos);
    const QString currentText = displayText(current, type);
    QVariant newValue;
    bool same = false;

    switch (b.kind) {
    case Binding::LineEdit:
    case Binding::Memo:
    case Binding::Combo: {
        QString text;
        if (b.kind == Binding::LineEdit)
            text = static_cast<QLineEdit *>(b.widget.data())->text();
        else if (b.kind == Binding::Memo)
            text = memoText(static_cast<QPlainTextEdit *>(b.widget.data()));
        else
            text = static_cast<QComboBox *>(b.widget.data())->currentText();
        // A non-editable combo with no entry chosen writes Null.
        const bool noEntry = b.kind == Binding::Combo
            && !static_cast<QComboBox *>(b.widget.data())->isEditable()
            && static_cast<QComboBox *>(b.widget.data())->currentIndex() < 0;
        same = text == currentText;
        if (noEntry) {
            newValue = QVariant();
        } else if (isTextType(type)) {
            newValue = text;
        } else if (text.isEmpty()) {
            newValue = QVariant(); // an emptied number or date is Null
        } else if (type == FieldType::DateTime) {
            const QDateTime moment = DateTimeText::parseDateTime(text);
            // An unparsable date is passed on as text so the table's own conversion reports the
            // error.
            newValue = moment.isValid() ? QVariant(moment) : QVariant(text); // the table names the fault
        } else {
            newValue = text;
        }
        break;
    }
    case Binding::Check: {
        const bool checked = static_cast<QCheckBox *>(b.widget.data())->isChecked();
        // A Null column counts as unchecked: an unchecked box over Null writes nothing.
        same = current.isValid() ? current.toBool() == checked : !checked;
        newValue = checked;
        break;
    }
    case Binding::Label:
        same = true;
        break;
    }

    // Cleared before the write and set again if it throws, so a refused value is tried again at
    // the next commit.
    b.dirty = false;
    if (same)
        return;
    try {
        m_table->setValue(pos, newValue);
    } catch (...) {
        b.dirty = true;
        throw;
    }
}

// On focus-out the first binding whose control, or combo line edit, lost focus commits, unless it
// already writes at once. The event is always passed on.
bool DataBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        for (auto &b : m_bindings) {
            if (!b->widget)
                continue;
            bool match = b->widget == watched;
            if (!match && b->kind == Binding::Combo)
                if (auto *combo = qobject_cast<QComboBox *>(b->widget.data()))
                    match = combo->lineEdit() && combo->lineEdit() == watched;
            if (match && !b->writesAtOnce()) {
                commitFromSlot(*b);
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Selects recNo() in every grid, or clears the selection when there is no record or the row lies
// past the model. The current column is kept, moving right past hidden columns but never beyond
// the last one; the index is set again only when it or the row selection differs.
void DataBinder::syncGrids()
{
    const int row = hasRecord(m_table) ? m_table->recNo() : -1;
    QScopedValueRollback<bool> guard(m_syncingGrid, true);
    for (const QPointer<QTableView> &view : m_grids) {
        if (!view || !view->model() || !view->selectionModel())
            continue;
        QItemSelectionModel *selection = view->selectionModel();
        QAbstractItemModel *model = view->model();
        if (row < 0 || row >= model->rowCount()) {
            selection->clear();
            continue;
        }
        int column = selection->currentIndex().isValid() ? selection->currentIndex().column() : 0;
        while (column < model->columnCount() - 1 && view->isColumnHidden(column))
            ++column;
        const QModelIndex index = model->index(row, column);
        if (selection->currentIndex() != index || !selection->isRowSelected(row, {}))
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(index);
    }
}

// A click on the current row does nothing; otherwise the move runs inside guarded() and the grids
// are re-synced to wherever the table ended up.
void DataBinder::gridPicked(QTableView *grid)
{
    const QModelIndex index = grid->selectionModel()->currentIndex();
    if (!index.isValid() || !hasRecord(m_table))
        return;
    const int row = index.row();
    if (row == m_table->recNo())
        return;
    // moveTo() settles the record being edited first and then goes to the record that was
    // at `row`, wherever posting moved it.
    guarded(grid->window(), [this, row] { m_table->moveTo(row); });
    syncGrids();
}

// ---- DataSetGridModel ---------------------------------------------------------------

DataSetGridModel::DataSetGridModel(ClientDataSet *table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table)
{
    m_rows = countRows();
    m_columns = table->fieldCount();
    connect(table, &ClientDataSet::dataReset, this, [this] { onDataReset(); });
    connect(table, &ClientDataSet::currentChanged, this, [this] { onCurrentChanged(); });
    connect(table, &ClientDataSet::stateChanged, this, [this] { onStateChanged(); });
    connect(table, &ClientDataSet::fieldChanged, this, [this](int pos) { onFieldChanged(pos); });
    // When the table is destroyed the model resets to empty and m_table becomes null, so views
    // stop reading it.
    connect(table, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_table = nullptr;
        m_rows = m_columns = 0;
        endResetModel();
    });
}

int DataSetGridModel::countRows() const
{
    if (!m_table->active())
        return 0;
    // A pending insert adds one row on top of the posted records.
    return m_table->recordCount() + (m_table->state() == DataSetState::Insert ? 1 : 0);
}

int DataSetGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetGridModel::data(const QModelIndex &index, int role) const
{
    // Checked against the cached counts, which can lag behind the table until the next reset.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    try {
        // The row being edited or inserted reads what is being typed, before it is posted.
        const int column = index.column();
        const QVariant value = m_table->valueAt(index.row(), column);
        const QString text = DataBinder::displayText(value, m_table->fields().at(column).type);
        // A cell shows one line of a few hundred characters at most; laying out megabytes
        // for it would stall every paint.
        if (text.size() > DataBinder::CellChars)
            return QString(text.left(DataBinder::CellChars - 1) + QChar(0x2026));
        return text;
    } catch (const std::exception &) {
        return {};
    }
}

QVariant DataSetGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal)
        return m_table && section >= 0 && section < m_columns && section < m_table->fields().size()
            ? QVariant(m_table->fields().at(section).name)
            : QVariant();
    // Vertical headers number rows from 1.
    return section + 1;
}

void DataSetGridModel::onDataReset()
{
    beginResetModel();
    m_rows = countRows();
    m_columns = m_table->fieldCount();
    endResetModel();
}

// A changed row or column count needs a full reset; otherwise every cell is reported changed, as a
// move can change which row is being edited.
void DataSetGridModel::onCurrentChanged()
{
    if (countRows() != m_rows || m_table->fieldCount() != m_columns) {
        onDataReset();
        return;
    }
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1), {Qt::DisplayRole});
}

void DataSetGridModel::onStateChanged()
{
    onCurrentChanged(); // a pending insert adds or removes a row; a post or cancel changes one
}

// Only the current record's cell for that column is repainted.
void DataSetGridModel::onFieldChanged(int pos)
{
    const int row = m_table->recNo();
    if (row >= 0 && row < m_rows && pos >= 0 && pos < m_columns)
        emit dataChanged(index(row, pos), index(row, pos), {Qt::DisplayRole});
}

} // namespace quillet
