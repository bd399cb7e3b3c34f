// The share page's lists: one entry with a tick box per contact, appointment and note,
// and the letters' return-address list built with the contacts.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include <QSplitter>
#include <QTreeWidget>

using quillet::ClientDataSet;

namespace {

constexpr int IdRole = Qt::UserRole;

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

// Suspends drawing of a list while it is rebuilt.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QWidget *w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { m_w->setUpdatesEnabled(true); }

private:
    QWidget *m_w;
};

} // namespace

bool TPemmo1::AddItemsToTreeView1(const QString &lastName, const QString &firstName,
                                  const QString &phone, int id)
{
    addEntry(ui->TreeView1,
             QStringLiteral("   ") + lastName + QStringLiteral(" - ") + firstName +
                 QStringLiteral(" - ") + phone,
             30, id);
    return true;
}

bool TPemmo1::AddItemsToTreeView2(const QString &date, const QString &beginTime,
                                  const QString &endTime, const QString &description, int id)
{
    addEntry(ui->TreeView2,
             QStringLiteral("   ") + date + QStringLiteral(" - ") + beginTime +
                 QStringLiteral(" - ") + endTime + QStringLiteral(" - ") + description,
             40, id);
    return true;
}

bool TPemmo1::AddItemsToTreeView3(const QString &noteName, const QString &description,
                                  const QString &lastUpdated, int id)
{
    addEntry(ui->TreeView3,
             QStringLiteral("   ") + noteName + QStringLiteral(" - ") + description +
                 QStringLiteral(" - ") + lastUpdated,
             30, id);
    return true;
}

// A Null text column shows as empty text: every record gets its entry.
void TPemmo1::LoadTreeView1()
{
    ClientDataSet *t = m_store.ClientDataSet1;
    t->first();
    {
        UpdatesSuspended a(ui->TreeView1), b(ui->CMBADDR);
        ui->TreeView1->clear();
        ui->CMBADDR->clear();
        const int count = t->recordCount();
        for (int row = 0; row < count; ++row) {
            const int id = t->valueAt(row, 0).toInt();
            const QString lastName = t->valueAt(row, 1).toString();
            QString phone = t->valueAt(row, 10).toString();
            if (phone.isEmpty())
                phone = QStringLiteral(" ");
            AddItemsToTreeView1(lastName, t->valueAt(row, 2).toString(), phone, id);
            ui->CMBADDR->addItem(lastName, id);
        }
    }
    t->first();
}

void TPemmo1::LoadTreeView2()
{
    ClientDataSet *t = m_store.ClientDataSet2;
    t->first();
    {
        UpdatesSuspended a(ui->TreeView2);
        ui->TreeView2->clear();
        const int count = t->recordCount();
        for (int row = 0; row < count; ++row)
            AddItemsToTreeView2(t->valueAt(row, 2).toString(), t->valueAt(row, 3).toString(),
                                t->valueAt(row, 4).toString(), t->valueAt(row, 5).toString(),
                                t->valueAt(row, 0).toInt());
    }
    t->first();
}

void TPemmo1::LoadTreeView3()
{
    ClientDataSet *t = m_store.ClientDataSet3;
    t->first();
    {
        UpdatesSuspended a(ui->TreeView3);
        ui->TreeView3->clear();
        const int count = t->recordCount();
        for (int row = 0; row < count; ++row)
            AddItemsToTreeView3(t->valueAt(row, 1).toString(), t->valueAt(row, 2).toString(),
                                t->valueAt(row, 8).toString(), t->valueAt(row, 0).toInt());
    }
    t->first();
}

QTreeWidget *TPemmo1::shareListOfActivePage() const
{
    QWidget *page = ui->TabControl3->currentWidget();
    if (page == ui->TabItem6)
        return ui->TreeView2;
    if (page == ui->TabItem7)
        return ui->TreeView3;
    return ui->TreeView1;
}

void TPemmo1::CHKALLChange()
{
    auto tickAll = [](QTreeWidget *list, Qt::CheckState state) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, state);
    };
    if (ui->CHKALL->isChecked()) {
        tickAll(shareListOfActivePage(), Qt::Checked);
    } else {
        for (QTreeWidget *list : {ui->TreeView1, ui->TreeView2, ui->TreeView3})
            tickAll(list, Qt::Unchecked);
    }
}

void TPemmo1::TabControl3Change()
{
    ui->SendGoogBtn->hide();
    if (ui->TabControl3->currentWidget() == ui->TabItem6)
        ui->SendGoogBtn->show();
}

void TPemmo1::Splitter5Resize()
{
    ui->Memo5->resize(width(), height() - ui->Splitter1->y() - 40);
}

void TPemmo1::connectSharePage()
{
    if (auto *splitter = findChild<QSplitter *>(QStringLiteral("Splitter5")))
        connect(splitter, &QSplitter::splitterMoved, this, &TPemmo1::Splitter5Resize);
}
