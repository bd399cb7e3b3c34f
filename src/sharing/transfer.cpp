// Sending records to a peer: the ticked entries of a share list are copied into a fresh
// transfer file (TranAddr.cds, TranSchd.cds, TranNote.cds), which is then handed to the
// peer link under its hint.

#include "pemmo1.h"

#include "clientdataset.h"
#include "imagecontrol.h"

#include "ui_TPemmo1.h"

#include <QFile>
#include <QTreeWidget>

using quillet::ClientDataSet;

namespace {

constexpr int IdRole = Qt::UserRole;
const QString Sep = QStringLiteral(" - ");

// The text before the first " - " (all of it when there is none) and the rest after it.
std::pair<QString, QString> cutAtSeparator(const QString &text)
{
    const qsizetype at = text.indexOf(Sep);
    if (at < 0)
        return {text, QString()};
    return {text.left(at), text.mid(at + Sep.size())};
}

} // namespace

QString TPemmo1::BuildTransferFile(const QString &hint)
{
    QTreeWidget *list = nullptr;
    ClientDataSet *source = nullptr;
    ClientDataSet *transfer = nullptr;
    QString bareName;
    int lastColumn = 0;
    if (hint == QLatin1String("Addr")) {
        list = ui->TreeView1;
        source = m_store.ClientDataSet1;
        transfer = m_store.ClientDataSet7;
        bareName = QStringLiteral("TranAddr.cds");
        lastColumn = 16;
    } else if (hint == QLatin1String("Schd")) {
        list = ui->TreeView2;
        source = m_store.ClientDataSet2;
        transfer = m_store.ClientDataSet8;
        bareName = QStringLiteral("TranSchd.cds");
        lastColumn = 11;
    } else if (hint == QLatin1String("Note")) {
        list = ui->TreeView3;
        source = m_store.ClientDataSet3;
        transfer = m_store.ClientDataSet9;
        bareName = QStringLiteral("TranNote.cds");
        lastColumn = 8;
    } else {
        throw quillet::DataSetError(QStringLiteral("Unknown transfer kind '%1'").arg(hint));
    }

    // A fresh, empty transfer file from the layout.
    const QString path = m_state.ROOTPATH + m_state.FILE_DELIM + bareName;
    if (transfer->active()) {
        transfer->cancel();
        transfer->close();
    }
    if (QFile::exists(path) && !QFile::remove(path))
        throw quillet::DataSetError(QStringLiteral("Cannot delete the file %1").arg(path));
    if (hint == QLatin1String("Addr"))
        OpenDataFile7();
    else if (hint == QLatin1String("Schd"))
        OpenDataFile8();
    else
        OpenDataFile9();

    const bool byId = hint == QLatin1String("Schd");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *entry = list->topLevelItem(i);
        if (!byId)
            ui->Image5->clear();
        if (entry->checkState(0) != Qt::Checked) {
            entry->setCheckState(0, Qt::Unchecked);
            continue;
        }
        bool found = false;
        if (hint == QLatin1String("Addr")) {
            const auto [last, rest] = cutAtSeparator(entry->text(0));
            const auto [first, phone] = cutAtSeparator(rest);
            found = source->locate(QStringLiteral("LastName;FirstName;Phone1"),
                                   {last.trimmed(), first.trimmed(), phone.trimmed()});
        } else if (byId) {
            found = source->locate(QStringLiteral("ID"), {entry->data(0, IdRole).toInt()});
        } else {
            found = source->locate(QStringLiteral("NoteName"),
                                   {cutAtSeparator(entry->text(0)).first.trimmed()});
        }
        if (found) {
            transfer->append();
            for (int pos = 1; pos <= lastColumn; ++pos) {
                if (!source->isNull(pos))
                    transfer->setValue(pos, source->value(pos));
            }
            transfer->post();
        }
        entry->setCheckState(0, Qt::Unchecked);
    }
    transfer->saveToFile(path);
    return path;
}

namespace {
void showStatus(Ui::TPemmo1 *ui, const QString &text)
{
    ui->Label29->setVisible(true);
    ui->Label29->setText(text);
    ui->Label34->setText(text);
    ui->Label29->repaint();
    ui->Label34->repaint();
}
} // namespace

void TPemmo1::SendAddressInfo()
{
    showStatus(ui, QStringLiteral("Sending Address Data to PC on LAN or Mobile Device"));
    const QString path = BuildTransferFile(QStringLiteral("Addr"));
    showStatus(ui, QStringLiteral("Address Data Sent to PC on LAN or  Mobile Device"));
    m_store.ClientDataSet7->close();
    SendRecordRemote(QStringLiteral("Addr"), path);
}

void TPemmo1::SendScheduleInfo()
{
    showStatus(ui, QStringLiteral("Sending Schedule Data to PC on LAN or Mobile Device"));
    const QString path = BuildTransferFile(QStringLiteral("Schd"));
    showStatus(ui, QStringLiteral("Schedule Info Sent to Mobile Device"));
    m_store.ClientDataSet8->close();
    SendRecordRemote(QStringLiteral("Schd"), path);
}

void TPemmo1::SendNotesInfo()
{
    showStatus(ui, QStringLiteral("Sending Note Data to Mobile Device"));
    const QString path = BuildTransferFile(QStringLiteral("Note"));
    m_store.ClientDataSet9->close();
    SendRecordRemote(QStringLiteral("Note"), path);
}

void TPemmo1::SendBtnClick()
{
    QWidget *page = ui->TabControl3->currentWidget();
    if (page == ui->TabItem5)
        SendAddressInfo();
    else if (page == ui->TabItem6)
        SendScheduleInfo();
    else if (page == ui->TabItem7)
        SendNotesInfo();
    ui->Label34->setText(QStringLiteral("Data Sent to Mobile or Desktop Device on LAN."));
    ui->CHKALL->setChecked(false);
}

// The peer link (discovery, pairing, streams) is not built yet: the file stays in the
// data folder and nothing is sent, as when no peer is listed.
void TPemmo1::SendRecordRemote(const QString &hint, const QString &fileName)
{
    Q_UNUSED(hint);
    Q_UNUSED(fileName);
}
