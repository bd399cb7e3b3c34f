// Receiving records from a peer: a transfer file of contacts, appointments or notes is
// checked, written into the data folder and merged by key into its table; an account
// text is merged into the accounts file. A file or text that does not have the expected
// form is refused before any table or file is touched.

#include "pemmo1.h"

#include "bindings.h"
#include "clientdataset.h"
#include "errordisplay.h"
#include "imagecontrol.h"
#include "tablelayouts.h"

#include "ui_TPemmo1.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTreeWidget>

#include <deque>

using quillet::ClientDataSet;
using quillet::DataSetError;
using quillet::FieldDef;
using quillet::FieldType;

namespace {

// The received file's name in the data folder, the expected column layout, the key positions used
// to match records, and the same keys as a semicolon-separated name list for locate.
struct TransferKind {
    QString bareName;
    QList<FieldDef> layout;
    QList<int> keyColumns;
    QString keyNames;
};

// Example: "Addr" gives TranAddr.cds with keys at positions 1, 2 and 10, named
// LastName;FirstName;Phone1. Any hint other than Addr or Schd gives the notes kind.
TransferKind transferKind(const QString &hint)
{
    if (hint == QLatin1String("Addr"))
        return {QStringLiteral("TranAddr.cds"), layouts::transferContacts(), {1, 2, 10},
                QStringLiteral("LastName;FirstName;Phone1")};
    if (hint == QLatin1String("Schd"))
        return {QStringLiteral("TranSchd.cds"), layouts::appointments(), {1, 3, 4},
                QStringLiteral("Date;BTime;ETime")};
    return {QStringLiteral("TranNote.cds"), layouts::notes(), {1}, QStringLiteral("NoteName")};
}

DataSetError refused(const QString &why)
{
    return DataSetError(QStringLiteral("The received data was refused: %1").arg(why));
}

// Loads the received bytes into a table of their own and checks them: the columns must be
// those of the transfer layout (names and types, in order), and every record must hold
// the columns its table requires. Throws when they do not.
void checkTransferFile(const QByteArray &data, const QList<FieldDef> &layout)
{
    // Written to a temporary file because the table loads from a path. A short write or a failed
    // flush refuses the data. The file lives until tmp is destroyed at the end of the function.
    QTemporaryFile tmp;
    if (!tmp.open() || tmp.write(data) != data.size() || !tmp.flush())
        throw refused(QStringLiteral("it could not be stored for checking"));
    // Closed so the loader can open it by name.
    tmp.close();
    ClientDataSet received;
    try {
        received.loadFromFile(tmp.fileName());
    } catch (const DataSetError &) {
        throw refused(QStringLiteral("it is not a readable table file"));
    }
    const QList<FieldDef> &cols = received.fields();
    // Column count first, then each column's name (ignoring case) and exact type, position by
    // position.
    if (cols.size() != layout.size())
        throw refused(QStringLiteral("its columns do not match"));
    for (int i = 0; i < cols.size(); ++i) {
        if (cols[i].name.compare(layout[i].name, Qt::CaseInsensitive) != 0
            || cols[i].type != layout[i].type)
            throw refused(QStringLiteral("its columns do not match"));
    }
    for (int row = 0; row < received.recordCount(); ++row) {
        for (int pos = 0; pos < layout.size(); ++pos) {
            // A required column holding null or an empty string refuses the whole file, naming the
            // column.
            if (layout[pos].required && received.valueAt(row, pos).toString().isEmpty())
                throw refused(QStringLiteral("a record has no %1").arg(layout[pos].name));
        }
    }
}

void writeWhole(const QString &path, const QByteArray &data)
{
    // An existing file is removed first, and failing to remove it throws before anything is
    // written. QSaveFile writes to a temporary file and only replaces the target on commit.
    if (QFile::exists(path) && !QFile::remove(path))
        throw DataSetError(QStringLiteral("Cannot delete the file %1").arg(path));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw DataSetError(QStringLiteral("Cannot write the file %1").arg(path));
}

// A picture column takes a received value only when it holds a readable picture.
bool acceptable(const QVariant &v, FieldType type)
{
    // Non-picture columns always accept. A picture column accepts only bytes that QImage can
    // decode.
    if (type != FieldType::Blob)
        return true;
    return !QImage::fromData(v.toByteArray()).isNull();
}

// Sets SKIP_FLG for the life of the object and restores it.
class SkipFlag {
public:
    // The destructor clears the flag, also when an exception unwinds the merge.
    explicit SkipFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~SkipFlag() { m_flag = false; }

private:
    bool &m_flag;
};

struct Received {
    QString hint;
    QByteArray data;
};
// True while the receive loop runs. Resources delivered meanwhile, for example during
// processEvents, wait in g_waiting.
bool g_receiving = false;
std::deque<Received> g_waiting;

} // namespace

// Merges the open transfer table into target by key; the text of the last record's keys
// is returned in `lastKeys`. Contacts that cannot be posted are dropped.
static void mergeRecords(ClientDataSet *transfer, ClientDataSet *target,
                         const TransferKind &kind, bool dropFailedPosts, bool stampNow,
                         QStringList &lastKeys)
{
    // Each transfer row is visited by position. lastKeys is rebuilt for every row, so it ends up
    // holding the last record's keys. A null key counts as an empty string.
    transfer->first();
    for (int row = 0; row < transfer->recordCount(); ++row) {
        transfer->moveTo(row);
        QVariantList keys;
        lastKeys.clear();
        for (int pos : kind.keyColumns) {
            const QString t = transfer->isNull(pos) ? QString() : transfer->text(pos);
            keys << t;
            lastKeys << t;
        }
        // A record with the same keys is edited in place; otherwise a new one is appended.
        if (target->locate(kind.keyNames, keys))
            target->edit();
        else
            target->append();
        const QList<FieldDef> &cols = transfer->fields();
        // Column 0 is never copied. Null values and unreadable pictures leave the target's current
        // value unchanged.
        for (int pos = 1; pos < cols.size(); ++pos) {
            const QVariant v = transfer->value(pos);
            if (!transfer->isNull(pos) && acceptable(v, cols[pos].type))
                target->setValue(pos, v);
        }
        // When stamping, column 8 gets the current date and time in the locale's short format.
        if (stampNow)
            target->setValue(8, QLocale().toString(QDateTime::currentDateTime(),
                                                   QLocale::ShortFormat));
        // With dropFailedPosts, a row that fails to post is cancelled and the loop moves on.
        // Without it, the error ends the merge.
        if (dropFailedPosts) {
            try {
                target->post();
            } catch (const DataSetError &) {
                target->cancel();
            }
        } else {
            target->post();
        }
    }
}

void TPemmo1::AddTransferToDataBase()
{
    // SKIP_FLG stays set for the whole merge and is cleared on every exit path.
    SkipFlag skip(m_state.SKIP_FLG);
    // Pending form edits are committed before the merge changes the contacts table.
    if (m_contactsBinder)
        m_contactsBinder->commit();
    OpenDataFile7();
    QStringList keys;
    try {
        // Contacts drop rows that fail to post and are not stamped.
        mergeRecords(m_store.ClientDataSet7, m_store.ClientDataSet1, transferKind(QStringLiteral("Addr")), true,
                     false, keys);
        m_store.ClientDataSet1->saveToFile(m_store.ClientDataSet1->fileName());
    } catch (...) {
        m_store.ClientDataSet1->cancel();
        m_store.ClientDataSet7->close();
        throw;
    }
    // After saving, the contacts table is closed and reopened from its file.
    m_store.ClientDataSet1->close();
    OpenDataFile();
    // Uses the last record's first two keys, for example "Smith, Ann Added to Contacts". value()
    // yields empty strings when there were no records.
    ui->Label34->setText(keys.value(0) + QStringLiteral(", ") + keys.value(1)
                         + QStringLiteral(" Added to Contacts"));
    m_store.ClientDataSet7->close();
    if (m_contactsBinder)
        m_contactsBinder->refresh();
}

void TPemmo1::AddTransferToSchdDataBase()
{
    SkipFlag skip(m_state.SKIP_FLG);
    OpenDataFile8();
    QStringList keys;
    try {
        // Appointments stop on the first failed post and are not stamped.
        mergeRecords(m_store.ClientDataSet8, m_store.ClientDataSet2, transferKind(QStringLiteral("Schd")), false,
                     false, keys);
        m_store.ClientDataSet2->saveToFile(m_store.ClientDataSet2->fileName());
    } catch (...) {
        m_store.ClientDataSet2->cancel();
        m_store.ClientDataSet8->close();
        throw;
    }
    m_store.ClientDataSet2->close();
    OpenDataFile2();
    ui->Label34->setText(keys.value(0) + QStringLiteral(", ") + keys.value(1)
                         + QStringLiteral(" Added to Schedule"));
    m_store.ClientDataSet8->close();
}

void TPemmo1::AddTransferToNoteDataBase()
{
    SkipFlag skip(m_state.SKIP_FLG);
    if (m_notesBinder)
        m_notesBinder->commit();
    OpenDataFile9();
    QStringList keys;
    try {
        // Notes are stamped with the time of receipt.
        mergeRecords(m_store.ClientDataSet9, m_store.ClientDataSet3, transferKind(QStringLiteral("Note")), false,
                     true, keys);
        m_store.ClientDataSet3->saveToFile(m_store.ClientDataSet3->fileName());
    } catch (...) {
        m_store.ClientDataSet3->cancel();
        m_store.ClientDataSet9->close();
        throw;
    }
    m_store.ClientDataSet3->close();
    OpenDataFile3();
    ui->Label34->setText(keys.value(0) + QStringLiteral(" Added to Notes"));
    m_store.ClientDataSet9->close();
    if (m_notesBinder)
        m_notesBinder->refresh();
}

void TPemmo1::AddTransferToEMDataBase()
{
    QStringList lines = ui->Memo5->toPlainText().split(QLatin1Char('\n'));
    if (lines.size() < 12)
        throw refused(QStringLiteral("the account text has fewer than twelve lines"));
    // Ports must be whole numbers a port column can hold.
    QVariant ports[2];
    const int portLines[2] = {3, 8};
    for (int i = 0; i < 2; ++i) {
        const QString line = lines[portLines[i]];
        if (line.trimmed().isEmpty())
            continue;
        bool ok = false;
        const int port = line.trimmed().toInt(&ok);
        if (!ok || port < -32768 || port > 32767)
            throw refused(QStringLiteral("a port line is not a whole number"));
        ports[i] = port;
    }
    const QString name = lines[1].trimmed();
    ClientDataSet *t = m_store.ClientDataSet4;
    // The account is matched by name and edited, or appended if new.
    if (t->locate(QStringLiteral("AccountName"), {name}))
        t->edit();
    else
        t->append();
    try {
        t->setValue(0, name);
        for (int line = 2; line <= 11; ++line) {
            if (lines[line].trimmed().isEmpty())
                continue;
            if (line == 3)
                t->setValue(2, ports[0]);
            else if (line == 8)
                t->setValue(7, ports[1]);
            else
                t->setValue(line - 1, lines[line]);
        }
        t->post();
    } catch (...) {
        t->cancel();
        throw;
    }
    // Saved, closed and reopened, as for the other tables.
    t->saveToFile(t->fileName());
    t->close();
    OpenDataFile4();
    ui->Label34->setText(QStringLiteral("EMail Account - ") + name
                         + QStringLiteral(" Added to Quillet"));
}

void TPemmo1::TetheringAppProfile1ResourceReceived(const QString &hint, const QByteArray &data)
{
    // A resource that arrives while another is being merged waits for it.
    if (g_receiving) {
        // Kept as a copy and handled by the running loop once the current resource finishes.
        g_waiting.push_back({hint, data});
        return;
    }
    g_receiving = true;
    // Items are handled one at a time, oldest first. Resources that arrive during an item are
    // appended after it.
    std::deque<Received> todo{{hint, data}};
    while (!todo.empty()) {
        const Received r = todo.front();
        todo.pop_front();
        // Each resource runs in its own guarded call, so an error ends only that resource and the
        // loop continues.
        quillet::guarded(this, [&] {
            const QString &h = r.hint;
            if (h == QLatin1String("Picture")) {
                // A picture is shown only if it decodes; nothing is stored.
                const QImage image = QImage::fromData(r.data);
                if (!image.isNull())
                    ui->Image5->setBitmap(image);
                return;
            }
            if (h == QLatin1String("Addr") || h == QLatin1String("Schd")
                || h == QLatin1String("Note")) {
                const TransferKind kind = transferKind(h);
                // Checked before writing, so refused data never replaces the transfer file.
                checkTransferFile(r.data, kind.layout);
                writeWhole(m_state.ROOTPATH + m_state.FILE_DELIM + kind.bareName, r.data);

                quillet::BusyCursor busy;
                const QString what = h == QLatin1String("Addr")   ? QStringLiteral("Address")
                                     : h == QLatin1String("Schd") ? QStringLiteral("Schedule")
                                                                  : QStringLiteral("Notes");
                auto status = [this](const QString &text) {
                    ui->Label29->setText(text);
                    ui->Label34->setText(text);
                    ui->Label29->repaint();
                    ui->Label34->repaint();
                };
                ui->Label29->setVisible(true);
                status(what + QStringLiteral(" Data being Received from Mobile Device or PC on "
                                             "LAN. Please Wait for Next Message - This may Take "
                                             "Several Minutes."));
                // Lets the status text appear before the long merge. This can also deliver new
                // resources, which queue in g_waiting.
                QCoreApplication::processEvents();
                const QString done =
                    what + QStringLiteral(" Data Completely Received from Mobile Device or PC on LAN.");
                if (h == QLatin1String("Addr")) {
                    AddTransferToDataBase();
                    LoadTreeView1();
                    status(done);
                    ui->TabControl1->setCurrentWidget(ui->TabAddress);
                } else if (h == QLatin1String("Schd")) {
                    AddTransferToSchdDataBase();
                    status(done);
                    LoadTreeView2();
                    ui->TabControl1->setCurrentWidget(ui->TabSchedule);
                } else {
                    AddTransferToNoteDataBase();
                    LoadTreeView3();
                    status(done);
                    ui->TabControl1->setCurrentWidget(ui->TabNotes);
                }
                QCoreApplication::processEvents();
                // Image5 is cleared once the merge has finished.
                ui->Image5->clear();
                return;
            }
            if (h == QLatin1String("EMail")) {
                // Decoded as UTF-8 with carriage returns removed, so CRLF text splits cleanly on
                // '\n' into the account lines. Any hint not handled above is ignored.
                QStringDecoder utf8(QStringDecoder::Utf8);
                QString text = utf8(r.data);
                text.remove(QLatin1Char('\r'));
                ui->Memo5->setPlainText(text);
                AddTransferToEMDataBase();
            }
        });
        while (!g_waiting.empty()) {
            todo.push_back(g_waiting.front());
            g_waiting.pop_front();
        }
    }
    // Cleared only after the queue is empty, so the next resource starts a new loop.
    g_receiving = false;
}
