#include "sharelists.h"

#include "errordisplay.h"
#include "imagecontrol.h"
#include "sharepage_p.h"
#include "transfer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <utility>

namespace quillet {

namespace {

constexpr int IdRole = Qt::UserRole;
constexpr int ContactEntryHeight = 30;
constexpr int AppointmentEntryHeight = 40;
constexpr int NoteEntryHeight = 30;

// An entry's text: three blanks, then the record's values separated by " - ".
QString entryText(std::initializer_list<QStringView> values)
{
    QString text = QStringLiteral("   ");
    bool first = true;
    for (QStringView v : values) {
        if (!first)
            text += QStringLiteral(" - ");
        text += v;
        first = false;
    }
    return text;
}

QTreeWidgetItem *addEntry(QTreeWidget *list, const QString &text, int height, int id)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, IdRole, id);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setSizeHint(0, QSize(0, height));
    list->addTopLevelItem(item);
    return item;
}

// Suspends drawing of a widget while it is rebuilt.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QWidget *w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { m_w->setUpdatesEnabled(true); }

private:
    QWidget *m_w;
};

} // namespace

ShareLists::ShareLists(Store &store, AppState &state, const SharePageWidgets &widgets, QObject *parent)
    : QObject(parent), m_store(store), m_state(state), m_w(widgets),
      m_contactList{widgets.TreeView1, ContactEntryHeight, 3},
      m_appointmentList{widgets.TreeView2, AppointmentEntryHeight, 4},
      m_noteList{widgets.TreeView3, NoteEntryHeight, 3}, m_addressList{widgets.CMBADDR, 0, 1}
{
    for (PendingList *list : {&m_contactList, &m_appointmentList, &m_noteList, &m_addressList})
        list->widget->installEventFilter(this);
    connect(m_w.TabControl3, &QTabWidget::currentChanged, this,
            [this] { guarded(m_w.window, [this] { TabControl3Change(); }); });
    connect(m_w.CHKALL, &QCheckBox::toggled, this, [this] { guarded(m_w.window, [this] { CHKALLChange(); }); });
}

bool ShareLists::AddItemsToTreeView1(const QString &lastName, const QString &firstName,
                                    const QString &phone, int id)
{
    addEntry(m_w.TreeView1, entryText({lastName, firstName, phone}), ContactEntryHeight, id);
    return true;
}

bool ShareLists::AddItemsToTreeView2(const QString &date, const QString &beginTime,
                                    const QString &endTime, const QString &description, int id)
{
    addEntry(m_w.TreeView2, entryText({date, beginTime, endTime, description}),
             AppointmentEntryHeight, id);
    return true;
}

bool ShareLists::AddItemsToTreeView3(const QString &noteName, const QString &description,
                                    const QString &lastUpdated, int id)
{
    addEntry(m_w.TreeView3, entryText({noteName, description, lastUpdated}), NoteEntryHeight, id);
    return true;
}

// Each LoadTreeView takes its entries' values from the table at once (a few references to
// texts the table holds) and leaves making the widget's items, the costly part with
// thousands of records, to the list's next show: see setPending and buildPendingLists.
// What the list shows is the table as it was at the LoadTreeView, as if built then.

// Takes the values of `columns` (at most four) from every record, in order.
QList<ShareLists::PendingEntry> ShareLists::entriesOf(const ClientDataSet *t, std::initializer_list<int> columns)
{
    const int count = t->active() ? t->recordCount() : 0;
    QList<PendingEntry> entries(count);
    for (int row = 0; row < count; ++row) {
        PendingEntry &e = entries[row];
        e.id = t->postedValueAt(row, 0).toInt();
        int i = 0;
        for (int column : columns)
            e.values[i++] = t->postedValueAt(row, column).toString();
    }
    return entries;
}

// A Null text column shows as empty text: every record gets its entry.
void ShareLists::LoadTreeView1()
{
    ClientDataSet *t = m_store.ClientDataSet1;
    t->first();
    // Both lists show the same entries: the first of them to be built reads the table.
    const auto taken = std::make_shared<std::optional<QList<PendingEntry>>>();
    const auto contacts = [t, taken] {
        if (!*taken) {
            QList<PendingEntry> entries = entriesOf(t, {1, 2, 10}); // LastName, FirstName, Phone1
            for (PendingEntry &e : entries)
                if (e.values[2].isEmpty())
                    e.values[2] = QStringLiteral(" ");
            *taken = std::move(entries);
        }
        return **taken;
    };
    setPending(m_addressList, contacts);
    setPending(m_contactList, contacts);
    t->first();
    emit contactsListRebuilt();
}

void ShareLists::LoadTreeView2()
{
    ClientDataSet *t = m_store.ClientDataSet2;
    t->first();
    setPending(m_appointmentList, [entries = entriesOf(t, {2, 3, 4, 5})] { return entries; }); // Date, BTime, ETime, Description
    t->first();
}

void ShareLists::LoadTreeView3()
{
    ClientDataSet *t = m_store.ClientDataSet3;
    t->first();
    setPending(m_noteList, [entries = entriesOf(t, {1, 2, 8})] { return entries; }); // NoteName, Description, LastUpdated
    t->first();
}

// The new entries wait for the list's next show; a shown list is rebuilt at once. The old
// items lose their ticks now, as a rebuild would take them, so code that looks for
// ticked entries without building the list first finds none.
void ShareLists::setPending(PendingList &list, std::function<QList<PendingEntry>()> entries)
{
    list.entries = std::move(entries);
    list.pending = true;
    if (auto *tree = qobject_cast<QTreeWidget *>(list.widget)) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = tree->topLevelItem(i);
            if (item->checkState(0) != Qt::Unchecked)
                item->setCheckState(0, Qt::Unchecked);
        }
    }
    if (list.widget->isVisible())
        build(list);
}

// Tree entries show their values ("   LastName - FirstName - Phone1"), the combo's the
// first value (the last name) alone.
void ShareLists::build(PendingList &list)
{
    if (!list.pending)
        return;
    list.pending = false;
    const QList<PendingEntry> entries = list.entries ? std::exchange(list.entries, {})() : QList<PendingEntry>();
    UpdatesSuspended suspended(list.widget);
    if (auto *tree = qobject_cast<QTreeWidget *>(list.widget)) {
        tree->clear();
        const int n = list.valueCount;
        for (const PendingEntry &e : entries) {
            const QString *v = e.values;
            const QString text = n == 4 ? entryText({v[0], v[1], v[2], v[3]}) : entryText({v[0], v[1], v[2]});
            addEntry(tree, text, list.entryHeight, e.id);
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(list.widget)) {
        combo->clear();
        for (const PendingEntry &e : entries)
            combo->addItem(e.values[0], e.id);
    }
}

ShareLists::PendingList &ShareLists::pendingOf(QTreeWidget *list)
{
    return list == m_w.TreeView2 ? m_appointmentList : list == m_w.TreeView3 ? m_noteList : m_contactList;
}

void ShareLists::buildPendingLists()
{
    for (PendingList *list : {&m_contactList, &m_appointmentList, &m_noteList, &m_addressList})
        build(*list);
}

bool ShareLists::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        for (PendingList *list : {&m_contactList, &m_appointmentList, &m_noteList, &m_addressList})
            if (list->widget == watched)
                build(*list);
    }
    return QObject::eventFilter(watched, event);
}

QTreeWidget *ShareLists::shareListOfActivePage() const
{
    QWidget *page = m_w.TabControl3->currentWidget();
    if (page == m_w.TabItem6)
        return m_w.TreeView2;
    if (page == m_w.TabItem7)
        return m_w.TreeView3;
    return m_w.TreeView1;
}

void ShareLists::CHKALLChange()
{
    auto tickAll = [](QTreeWidget *list, Qt::CheckState state) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, state);
    };
    if (m_w.CHKALL->isChecked()) {
        QTreeWidget *list = shareListOfActivePage();
        build(pendingOf(list));
        tickAll(list, Qt::Checked);
    } else {
        for (QTreeWidget *list : {m_w.TreeView1, m_w.TreeView2, m_w.TreeView3})
            tickAll(list, Qt::Unchecked);
    }
}

void ShareLists::TabControl3Change()
{
    m_w.SendGoogBtn->hide();
    if (m_w.TabControl3->currentWidget() == m_w.TabItem6)
        m_w.SendGoogBtn->show();
}

QTreeWidget *ShareLists::listOf(TransferKind kind) const
{
    return kind == TransferKind::Contacts       ? m_w.TreeView1
           : kind == TransferKind::Appointments ? m_w.TreeView2
                                                : m_w.TreeView3;
}

QString ShareLists::BuildTransferFile(const QString &hint)
{
    const TransferFormat *format = transferFormatOf(hint);
    if (!format)
        throw DataSetError(QStringLiteral("Unknown transfer kind '%1'").arg(hint));
    const sharepage::TransferTables parts = sharepage::transferTables(m_store, format->kind);

    // A fresh, empty transfer table from the layout; the old transfer file stays as it is
    // until the new one has been written whole.
    const QString path = m_state.filePath(format->bareName);
    sharepage::closeTransfer(parts.transfer);
    parts.transfer->setFileName(path);
    parts.transfer->createDataSet();

    // Contacts and notes clear the picture holder on the way (appointments have none).
    QTreeWidget *list = listOf(format->kind);
    build(pendingOf(list));
    if (format->kind != TransferKind::Appointments && list->topLevelItemCount() > 0)
        m_w.Image5->clear();
    // Entries carry their record's ID: every ticked record goes once, whatever its texts.
    QSet<int> ids;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *entry = list->topLevelItem(i);
        if (entry->checkState(0) == Qt::Checked)
            ids.insert(entry->data(0, IdRole).toInt());
        entry->setCheckState(0, Qt::Unchecked);
    }
    m_notSent = int(copyIntoTransfer(*parts.source, *parts.transfer, ids).size());
    parts.transfer->saveToFile(path);
    return path;
}

} // namespace quillet
