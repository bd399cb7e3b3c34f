#include "receivedstreams.h"

#include "accounttext.h"
#include "datetimetext.h"
#include "errordisplay.h"
#include "imagecontrol.h"
#include "merger.h"
#include "savefile.h"
#include "sharelists.h"
#include "sharepage_p.h"
#include "tetheringsettings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>
#include <utility>

namespace quillet {

namespace {

// Sets SKIP_FLG for the life of the object and clears it.
class SkipFlag {
public:
    explicit SkipFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~SkipFlag() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

ReceivedStreams::ReceivedStreams(Store &store, AppState &state, const SharePageWidgets &widgets,
                                 SharePageHost host, ShareLists &lists, QObject *parent)
    : QObject(parent), m_store(store), m_state(state), m_w(widgets), m_host(std::move(host)), m_lists(lists),
      m_maxWaitingBytes(tethering::TetheringSettings::kDefaultMaxWaitingBytes)
{
    // Streams held while the user edited a record of their table go in once the edit ends
    // (after the post or cancel has finished).
    for (ClientDataSet *table : {m_store.ClientDataSet1, m_store.ClientDataSet2,
                                 m_store.ClientDataSet3, m_store.ClientDataSet4}) {
        connect(table, &ClientDataSet::stateChanged, this, [this, table](DataSetState state) {
            if (state == DataSetState::Browse && !m_held.empty())
                QMetaObject::invokeMethod(this, [this, table] { resumeHeld(table); }, Qt::QueuedConnection);
        });
    }
}

void ReceivedStreams::showStatus(const QString &text)
{
    sharepage::showStatus(m_w, text);
}

// The names of the streams this program takes; a kept stream's file is named after it.
static bool knownHint(const QString &hint)
{
    return hint == QLatin1String("Picture") || hint == QLatin1String("EMail") || transferFormatOf(hint);
}

QString ReceivedStreams::receivedFolder() const
{
    return m_state.filePath(QStringLiteral("Received"));
}

// Nothing here may run an event loop: it runs inside the session's network code.
QString ReceivedStreams::acceptResource(const QString &hint, const QByteArray &data)
{
    QString refused;
    try {
        checkReceived(hint, data);
        if (m_waitingBytes + data.size() > m_maxWaitingBytes)
            throw receivedDataRefused(
                QStringLiteral("%1 bytes of received data are waiting to be added already")
                    .arg(m_waitingBytes));
        Received r{hint, data, keep(hint, data)};
        m_waitingBytes += data.size();
        QMetaObject::invokeMethod(this, [this, r = std::move(r)] { receive(r); }, Qt::QueuedConnection);
    } catch (const std::exception &e) {
        refused = QString::fromUtf8(e.what());
    }
    if (!refused.isEmpty())
        showStatus(refused);
    return refused;
}

// What cannot be added is refused before the sender is told it was delivered.
void ReceivedStreams::checkReceived(const QString &hint, const QByteArray &data) const
{
    if (!knownHint(hint))
        throw receivedDataRefused(QStringLiteral("this program takes no stream named \"%1\"").arg(hint.left(64)));
    if (hint == QLatin1String("Picture")) {
        if (receivedPictureAsPng(data).isEmpty())
            throw receivedDataRefused(QStringLiteral("the picture cannot be read"));
    } else if (hint == QLatin1String("EMail")) {
        parseAccountText(accountTextLines(data));
    } else {
        Merger::loadReceived(data, transferFormatOf(hint)->layout);
    }
}

// A stream is kept in a file of the data folder's "Received" folder until it is added, so
// one that waits (for the user's edit, for an error box, for the next start) is not lost.
QString ReceivedStreams::keep(const QString &hint, const QByteArray &data)
{
    const QString folder = receivedFolder();
    if (!QDir().mkpath(folder))
        throw receivedDataRefused(QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1-%2.dat").arg(++m_keptNumber, 10, 10, QLatin1Char('0')).arg(hint));
    QString error;
    if (!writeFileAtomically(path, data, &error))
        throw receivedDataRefused(QStringLiteral("it cannot be kept: %1").arg(error));
    return path;
}

// Streams kept by an earlier run, in the order they arrived.
void ReceivedStreams::receiveKept()
{
    const QDir folder(receivedFolder());
    const QStringList names = folder.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const qsizetype dash = name.indexOf(QLatin1Char('-'));
        bool ok = false;
        const qint64 number = name.left(dash).toLongLong(&ok);
        const QString hint = name.mid(dash + 1).chopped(4);
        if (dash < 0 || !ok || !knownHint(hint))
            continue;
        m_keptNumber = std::max(m_keptNumber, number);
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        Received r{hint, file.readAll(), file.fileName()};
        m_waitingBytes += r.data.size();
        QMetaObject::invokeMethod(this, [this, r = std::move(r)] { receive(r); }, Qt::QueuedConnection);
    }
}

void ReceivedStreams::TetheringAppProfile1ResourceReceived(const QString &hint, const QByteArray &data)
{
    receive({hint, data, {}});
}

void ReceivedStreams::receive(Received received)
{
    m_waiting.push_back(std::move(received));
    if (m_receiving)
        return; // the running receive takes it when it is done
    m_receiving = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_receiving};
    while (!m_waiting.empty()) {
        Received r = std::move(m_waiting.front());
        m_waiting.pop_front();
        bool held = false;
        guarded(m_w.window, [&] {
            held = mustWaitForEdit(r.hint);
            if (!held)
                receiveOne(r.hint, r.data);
        });
        if (held) {
            showStatus(heldText(r.hint));
            m_held.push_back(std::move(r));
        } else if (!r.file.isEmpty()) {
            // Added, or its error shown: its file goes (one that failed would fail again
            // at every start).
            QFile::remove(r.file);
            m_waitingBytes -= r.data.size();
        }
    }
}

ClientDataSet *ReceivedStreams::targetOf(const QString &hint) const
{
    if (const TransferFormat *format = transferFormatOf(hint))
        return sharepage::transferTables(m_store, format->kind).source;
    if (hint == QLatin1String("EMail"))
        return m_store.ClientDataSet4;
    return nullptr;
}

// A merge never drops what the user is typing: the record being edited in the target is
// posted first. When it cannot be posted yet (a new note with no name, say) it stays as
// it is and the stream waits, as do later streams for the same table, until the edit ends.
bool ReceivedStreams::mustWaitForEdit(const QString &hint)
{
    ClientDataSet *target = targetOf(hint);
    if (!target || !target->active())
        return false;
    for (const Received &r : m_held)
        if (targetOf(r.hint) == target)
            return true;
    target->commitEditors();
    const DataSetState state = target->state();
    if ((state != DataSetState::Edit && state != DataSetState::Insert) || !target->modified())
        return false; // nothing typed: the merge settles the record as a move would
    try {
        target->post();
    } catch (const DataSetError &) {
        return true;
    }
    return false;
}

QString ReceivedStreams::heldText(const QString &hint) const
{
    const TransferFormat *format = transferFormatOf(hint);
    const TransferKind kind = format ? format->kind : TransferKind::Notes;
    const QString what = !format                                ? QStringLiteral("EMail Account")
                         : kind == TransferKind::Contacts       ? QStringLiteral("Address")
                         : kind == TransferKind::Appointments   ? QStringLiteral("Schedule")
                                                                : QStringLiteral("Notes");
    const QString record = !format                              ? QStringLiteral("account")
                           : kind == TransferKind::Contacts     ? QStringLiteral("contact")
                           : kind == TransferKind::Appointments ? QStringLiteral("appointment")
                                                                : QStringLiteral("note");
    return what + QStringLiteral(" Data Received from PC on LAN: it will be added when the %1 "
                                 "being edited is saved or cancelled.")
                      .arg(record);
}

// The edit of a table has ended: the streams held for it are received now, in order.
void ReceivedStreams::resumeHeld(ClientDataSet *table)
{
    if (m_receiving || table->state() == DataSetState::Edit || table->state() == DataSetState::Insert)
        return;
    std::deque<Received> again;
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (targetOf(it->hint) == table) {
            again.push_back(std::move(*it));
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    for (Received &r : again)
        receive(std::move(r));
}

void ReceivedStreams::receiveOne(const QString &hint, const QByteArray &data)
{
    if (hint == QLatin1String("Picture")) {
        // Kept as PNG, as a picture the user picks; one that does not decode whole is
        // not taken.
        const QByteArray png = receivedPictureAsPng(data);
        if (!png.isEmpty())
            m_w.Image5->loadPng(png);
        return;
    }
    if (const TransferFormat *format = transferFormatOf(hint)) {
        receiveTransferFile(*format, data);
        return;
    }
    if (hint == QLatin1String("EMail")) {
        const QStringList lines = accountTextLines(data);
        m_w.Memo5->setPlainText(lines.join(QLatin1Char('\n')));
        AddTransferToEMDataBase(lines);
    }
}

void ReceivedStreams::receiveTransferFile(const TransferFormat &format, const QByteArray &data)
{
    Merger::loadReceived(data, format.layout); // refused before anything changes
    sharepage::closeTransfer(sharepage::transferTables(m_store, format.kind).transfer);
    writeReceivedFile(m_state.filePath(format.bareName), data);

    BusyCursor busy;
    const QString what = format.kind == TransferKind::Contacts       ? QStringLiteral("Address")
                         : format.kind == TransferKind::Appointments ? QStringLiteral("Schedule")
                                                                     : QStringLiteral("Notes");
    showStatus(what + QStringLiteral(" Data being Received from Mobile Device or PC on LAN. "
                                     "Please Wait for Next Message - This may Take Several "
                                     "Minutes."));
    const QString done =
        what + QStringLiteral(" Data Completely Received from Mobile Device or PC on LAN.");
    switch (format.kind) {
    case TransferKind::Contacts:
        AddTransferToDataBase();
        m_lists.LoadTreeView1();
        showStatus(done);
        break;
    case TransferKind::Appointments:
        AddTransferToSchdDataBase();
        showStatus(done);
        m_lists.LoadTreeView2();
        break;
    case TransferKind::Notes:
        AddTransferToNoteDataBase();
        m_lists.LoadTreeView3();
        showStatus(done);
        break;
    }
    emit recordsReceived(format.kind);
    m_w.Image5->clear();
}

// Merges the received transfer file of `kind` into `target` with the record hooks'
// defaults and stamps silenced, writes the target and reopens it through the window's
// opener. Returns the key texts of the last received record.
QStringList ReceivedStreams::mergeTransfer(TransferKind kind, ClientDataSet *target,
                                     const Merger &merger, const std::function<void()> &reopen)
{
    SkipFlag skip(m_state.SKIP_FLG);
    target->commitEditors();
    const sharepage::TransferTables parts = sharepage::transferTables(m_store, kind);
    (m_store.*parts.openTransfer)();
    QStringList keys;
    try {
        // A long merge shows how far it is.
        Merger counted = merger;
        counted.progress([this](int done, int total) {
            showStatus(QStringLiteral("%1 of %2 received records added...").arg(done).arg(total));
        });
        keys = counted.merge(*parts.transfer, *target).lastKeys;
        target->saveToFile(target->fileName());
    } catch (...) {
        target->cancel();
        parts.transfer->close();
        throw;
    }
    target->close();
    reopen();
    parts.transfer->close();
    if (m_host.refreshBoundControls)
        m_host.refreshBoundControls(target);
    return keys;
}

void ReceivedStreams::AddTransferToDataBase()
{
    const TransferFormat &f = transferFormat(TransferKind::Contacts);
    const QStringList keys = mergeTransfer(f.kind, m_store.ClientDataSet1,
                                           Merger(f.keyNames).dropRefusedRecords(true),
                                           m_host.OpenDataFile);
    m_w.Label34->setText(keys.value(0) + QStringLiteral(", ") + keys.value(1)
                         + QStringLiteral(" Added to Contacts"));
}

void ReceivedStreams::AddTransferToSchdDataBase()
{
    const TransferFormat &f = transferFormat(TransferKind::Appointments);
    const QStringList keys =
        mergeTransfer(f.kind, m_store.ClientDataSet2, Merger(f.keyNames), m_host.OpenDataFile2);
    m_w.Label34->setText(keys.value(0) + QStringLiteral(", ") + keys.value(1)
                         + QStringLiteral(" Added to Schedule"));
}

void ReceivedStreams::AddTransferToNoteDataBase()
{
    const TransferFormat &f = transferFormat(TransferKind::Notes);
    const int lastUpdated = 8;
    const QStringList keys = mergeTransfer(
        f.kind, m_store.ClientDataSet3,
        Merger(f.keyNames).stampColumn(lastUpdated, [] { return DateTimeText::stamp(); }),
        m_host.OpenDataFile3);
    m_w.Label34->setText(keys.value(0) + QStringLiteral(" Added to Notes"));
}

// The accounts table's before-post hook (the window's) keeps received passwords out of
// the file.
void ReceivedStreams::AddTransferToEMDataBase(const QStringList &lines)
{
    // Parsed from the received lines, not from the memo: a text widget would turn
    // no-break spaces into blanks and line separators into line breaks.
    const ReceivedAccount account = parseAccountText(lines);
    ClientDataSet *t = m_store.ClientDataSet4;
    mergeAccount(*t, account);
    t->saveToFile(t->fileName());
    t->close();
    m_host.OpenDataFile4();
    m_w.Label34->setText(QStringLiteral("EMail Account - ") + account.name
                         + QStringLiteral(" Added to Quillet"));
}

} // namespace quillet
