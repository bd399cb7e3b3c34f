/*
 * Builds the share page from three owned parts and routes the window's calls and the page's
 * buttons to them. ShareLists is made first because ReceivedStreams takes it by reference, and
 * PeerLink is made last and hands each resource it receives to ReceivedStreams through a callback.
 * A send builds the shown tab's transfer file with ShareLists, closes that transfer table and
 * passes the file to PeerLink. SendBtnClick then sets the status from PeerLink's failure state and
 * from the count of ticked records left unsent.
 */
#include "sharepage.h"

#include "errordisplay.h"
#include "peerlink.h"
#include "receivedstreams.h"
#include "sharelists.h"
#include "sharepage_p.h"
#include "tetheringmanager.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>

namespace quillet {

SharePage::SharePage(Store &store, AppState &state, const SharePageWidgets &widgets,
                     SharePageHost host, QObject *parent)
    : QObject(parent), m_store(store), m_w(widgets),
      m_lists(std::make_unique<ShareLists>(store, state, widgets)),
      m_streams(std::make_unique<ReceivedStreams>(store, state, widgets, host, *m_lists)),
      m_link(std::make_unique<PeerLink>(state, widgets, [this](const QString &hint, const QByteArray &data) {
          // The link hands every received resource to the streams part and gets its answer back;
          // m_link is declared after m_streams, so it is destroyed first and the callback never
          // outlives m_streams.
          return m_streams->acceptResource(hint, data);
      }, host.adjustTethering))
{
    connect(m_lists.get(), &ShareLists::contactsListRebuilt, this, &SharePage::contactsListRebuilt);
    connect(m_streams.get(), &ReceivedStreams::recordsReceived, this, &SharePage::recordsReceived);
    // Streams kept by an earlier run wait for the link's own cap on waiting data.
    connect(m_link.get(), &PeerLink::linkMade, this, [this] {
        // The cap is read from the manager's settings on every linkMade, not once at construction.
        m_streams->setMaxWaitingBytes(m_link->tetheringManager()->settings().maxWaitingBytes);
        m_streams->receiveKept();
    });
    connect(m_w.Splitter5, &QSplitter::splitterMoved, this, [this] { guarded(m_w.window, [this] { Splitter5Resize(); }); });
    connect(m_w.SendBtn, &QPushButton::clicked, this, [this] { guarded(m_w.window, [this] { SendBtnClick(); }); });
}

SharePage::~SharePage() = default;

// The methods down to receiving forward one to one to the part that owns the work.
void SharePage::LoadTreeView1() { m_lists->LoadTreeView1(); }
void SharePage::LoadTreeView2() { m_lists->LoadTreeView2(); }
void SharePage::LoadTreeView3() { m_lists->LoadTreeView3(); }
void SharePage::buildPendingLists() { m_lists->buildPendingLists(); }
QString SharePage::BuildTransferFile(const QString &hint) { return m_lists->BuildTransferFile(hint); }
void SharePage::activateProfile() { m_link->activateProfile(); }
QString SharePage::tetheringProfileText() const { return m_link->tetheringProfileText(); }
tethering::TetheringManager *SharePage::tetheringManager() const { return m_link->tetheringManager(); }
tethering::TetheringAppProfile *SharePage::tetheringProfile() const { return m_link->tetheringProfile(); }
void SharePage::SendAccountRemote(const QByteArray &text) { m_link->SendAccountRemote(text); }
QString SharePage::acceptResource(const QString &hint, const QByteArray &data) { return m_streams->acceptResource(hint, data); }
qint64 SharePage::waitingBytes() const { return m_streams->waitingBytes(); }
bool SharePage::receiving() const { return m_streams->receiving(); }

void SharePage::TetheringAppProfile1ResourceReceived(const QString &hint, const QByteArray &data)
{
    m_streams->TetheringAppProfile1ResourceReceived(hint, data);
}

void SharePage::Splitter5Resize()
{
    // Memo5 takes the window's full width and the height below the top of Splitter1 less 40: a 900
    // by 700 window with Splitter1 at y 150 gives 900 by 510.
    m_w.Memo5->resize(m_w.window->width(), m_w.window->height() - m_w.Splitter1->y() - 40);
}

void SharePage::showStatus(const QString &text)
{
    sharepage::showStatus(m_w, text);
}

void SharePage::SendAddressInfo()
{
    showStatus(QStringLiteral("Sending Address Data to PC on LAN or Mobile Device"));
    const QString path = m_lists->BuildTransferFile(QStringLiteral("Addr"));
    showStatus(QStringLiteral("Address Data Sent to PC on LAN or  Mobile Device"));
    // The contacts transfer table is closed once the file is built and before its path goes to the
    // link; the schedule and note sends below do the same with their own tables.
    m_store.ClientDataSet7->close();
    m_link->SendRecordRemote(QStringLiteral("Addr"), path);
}

void SharePage::SendScheduleInfo()
{
    showStatus(QStringLiteral("Sending Schedule Data to PC on LAN or Mobile Device"));
    const QString path = m_lists->BuildTransferFile(QStringLiteral("Schd"));
    showStatus(QStringLiteral("Schedule Info Sent to Mobile Device"));
    m_store.ClientDataSet8->close();
    m_link->SendRecordRemote(QStringLiteral("Schd"), path);
}

void SharePage::SendNotesInfo()
{
    showStatus(QStringLiteral("Sending Note Data to Mobile Device"));
    const QString path = m_lists->BuildTransferFile(QStringLiteral("Note"));
    m_store.ClientDataSet9->close();
    m_link->SendRecordRemote(QStringLiteral("Note"), path);
}

void SharePage::SendBtnClick()
{
    // The failure state is cleared first so that failed() below reflects only this send.
    m_link->clearFailure();
    // A current tab other than the three lists sends nothing, yet the unsent count and the status
    // text below still run.
    QWidget *page = m_w.TabControl3->currentWidget();
    if (page == m_w.TabItem5)
        SendAddressInfo();
    else if (page == m_w.TabItem6)
        SendScheduleInfo();
    else if (page == m_w.TabItem7)
        SendNotesInfo();
    // Ticked records that are gone from their table (deleted since the list was built)
    // cannot be sent: said, not covered by the success text.
    if (!m_link->failed() && m_lists->notSent() > 0)
        m_link->showFailure(QStringLiteral("%1 of the ticked records could not be sent: they are no "
                                   "longer in the table.").arg(m_lists->notSent()));
    // A failed send keeps its failure in view.
    if (!m_link->failed())
        m_w.Label34->setText(QStringLiteral("Data Sent to Mobile or Desktop Device on LAN."));
    // Select All is unticked after every send, whether it failed or not.
    m_w.CHKALL->setChecked(false);
}

} // namespace quillet
