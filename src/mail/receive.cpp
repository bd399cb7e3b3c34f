// Receiving mail on the e-mail page: the header list, reading a message, saving its
// attachments, deleting on the server and viewing the text.

#include "mailclients.h"
#include "mailvars.h"

#include "ui_TPemmo1.h"

#include "emailloct.h"
#include "errordisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QSaveFile>

namespace quillet {

MailBusy::MailBusy(TPemmo1 *w) : m_w(w)
{
    w->state().MAILBUSY_FLG = true;
    w->ui->Panel3->setCursor(Qt::WaitCursor);
    w->ui->StringGrid3->setCursor(Qt::WaitCursor);
    w->ui->AniIndicator1->show();
}

MailBusy::~MailBusy()
{
    m_w->ui->Panel3->unsetCursor();
    m_w->ui->StringGrid3->unsetCursor();
    m_w->ui->AniIndicator1->hide();
    m_w->state().MAILBUSY_FLG = false;
}

} // namespace quillet

namespace {

// The message number a grid row stands for: the list's rows are messages 1, 2, ... in
// order (the column captions are the grid's header, not a row). 0 when none is selected.
int selectedMessage(const Ui::TPemmo1 *ui)
{
    const int row = ui->StringGrid3->currentRow();
    return row >= 0 && row < ui->StringGrid3->rowCount() ? row + 1 : 0;
}

// Double-clicks and keys of controls whose widgets have no signal for them.
class MailEvents : public QObject {
public:
    explicit MailEvents(TPemmo1 *w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Ui::TPemmo1 *ui = m_w->ui;
        if (watched == ui->Edit18 && event->type() == QEvent::MouseButtonDblClick) {
            m_w->Edit18DblClick();
        } else if (watched == ui->StringGrid3 && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Delete) {
                m_w->StringGrid3KeyDown(key);
                return true;
            }
        }
        return false;
    }

private:
    TPemmo1 *m_w;
};

} // namespace

TPemmo1::MailClients &TPemmo1::mail()
{
    if (!mailClients)
        mailClients = std::make_shared<MailClients>();
    return *mailClients;
}

// Receive: the headers of the current account's mailbox into the message list.
void TPemmo1::StartReceive()
{
    if (m_state.MAILBUSY_FLG)
        return;
    m_state.FMsgCount = 0;
    ui->AttachBtn->setEnabled(false);
    ui->DellAttBtn->setEnabled(false);
    ui->SaveAttBtn->setEnabled(false);
    quillet::MailBusy busy(this);
    quillet::Pop3Client &pop = mail().POP;
    pop.disconnect();
    const quint16 port = quint16(POP_PORT & 0xFFFF);
    pop.setCaFile(quillet::mailCaFile());
    pop.connectToHost(POP_SERVER, port, port == 995, POP_USER, POP_PASSWORD);
    pop.noop();
    m_state.FMsgCount = pop.messageCount();
    m_state.FMailBoxSize = int(pop.mailboxSize() / 1024);
    RetrievePOPHeaders(m_state.FMsgCount);
}

void TPemmo1::RetrievePOPHeaders(int count)
{
    QTableWidget *grid = ui->StringGrid3;
    grid->setRowCount(0);
    quillet::MailMessage &msg = mail().Msg;
    for (int n = 1; n <= count; ++n) {
        msg = quillet::MailMessage::parse(mail().POP.header(n));
        grid->insertRow(n - 1);
        grid->setItem(n - 1, 0, new QTableWidgetItem(quillet::mailDateText(msg.date)));
        grid->setItem(n - 1, 1, new QTableWidgetItem(msg.from));
        grid->setItem(n - 1, 2, new QTableWidgetItem(msg.subject));
        // Keep the window painted; user input waits until the list is complete.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TPemmo1::StringGrid3Click()
{
    quillet::guarded(this, [this] {
        const int n = selectedMessage(ui);
        if (m_state.MAILBUSY_FLG || n < 1)
            return;
        quillet::MailBusy busy(this);
        quillet::MailMessage &msg = mail().Msg;
        msg.clear();
        ui->SaveAttBtn->setEnabled(false);
        QByteArray raw;
        try {
            raw = mail().POP.retrieve(n);
        } catch (const quillet::MailError &) {
            // A number the server no longer knows shows an empty message.
            if (!mail().POP.connected())
                throw;
        }
        msg = raw.isEmpty() ? quillet::MailMessage() : quillet::MailMessage::parse(raw);
        ui->Memo4->setPlainText(msg.body);
        ui->Edit16->setText(msg.cc);
        ui->ListBox2->clear();
        for (const quillet::MailPart &part : msg.parts) {
            if (part.kind == quillet::MailPart::Text) {
                ui->Memo4->setPlainText(part.text);
            } else {
                ui->ListBox2->addItem(quillet::safeAttachmentName(part.fileName));
                ui->SaveAttBtn->setEnabled(true);
            }
        }
        ui->Edit15->setText(msg.from);
        ui->Edit18->setText(msg.to);
        ui->Edit17->setText(msg.subject);
        ui->Label24->setText(quillet::mailDateText(msg.date));
        ui->Label24->setVisible(true);
    });
}

void TPemmo1::StringGrid3KeyDown(int key)
{
    if (key == Qt::Key_Delete)
        DellMsgBtnClick();
}

void TPemmo1::DellMsgBtnClick()
{
    quillet::guarded(this, [this] {
        const int n = selectedMessage(ui);
        if (m_state.MAILBUSY_FLG || n < 1)
            return;
        quillet::MailBusy busy(this);
        mail().POP.deleteMessage(n);
    });
}

// The toolbar's "Delete" after its question: marks the selected message. Message numbers
// stay valid until the session ends, so the list keeps its rows (each still stands for
// its own number); the marked row is shown struck through and greyed.
void TPemmo1::EMailDeleteSelected()
{
    const int n = selectedMessage(ui);
    if (m_state.MAILBUSY_FLG || n < 1)
        return;
    quillet::MailBusy busy(this);
    if (!mail().POP.deleteMessage(n))
        return;
    for (int c = 0; c < ui->StringGrid3->columnCount(); ++c) {
        if (QTableWidgetItem *item = ui->StringGrid3->item(n - 1, c)) {
            QFont f = item->font();
            f.setStrikeOut(true);
            item->setFont(f);
            item->setForeground(Qt::gray);
        }
    }
}

void TPemmo1::SaveAttBtnClick()
{
    quillet::guarded(this, [this] {
        QListWidgetItem *item = ui->ListBox2->currentItem();
        if (ui->ListBox2->count() == 0 || !item || !item->isSelected())
            return;
        const QString folder = m_state.ROOTPATH + m_state.FILE_DELIM + QStringLiteral("EMailAttm");
        const QString name = item->text();
        for (const quillet::MailPart &part : mail().Msg.parts) {
            if (part.kind == quillet::MailPart::Attachment
                && quillet::safeAttachmentName(part.fileName) == name)
                quillet::saveAttachment(folder, name, part.data);
        }
    });
}

void TPemmo1::ViewBtnClick()
{
    quillet::guarded(this, [this] {
        const QString path = m_state.ROOTPATH + m_state.FILE_DELIM + QStringLiteral("a.htm");
        MakeHTML(path);
        RunBrowser(path);
    });
}

// The text of the message for the browser. A content policy goes first: the page may
// show the message's own markup, but runs no script and loads nothing from outside.
bool TPemmo1::MakeHTML(const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
               "style-src 'unsafe-inline'; img-src data:\">\n"
               "<meta charset=\"utf-8\">\n");
    const QStringList lines = ui->Memo4->toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        file.write(line.toUtf8() + '\n');
    return file.commit();
}

void TPemmo1::ListBox2DblClick() {}

void TPemmo1::Edit18DblClick()
{
    if (EMailLoct1)
        EMailLoct1->show();
}

void TPemmo1::connectMail()
{
    auto *events = new MailEvents(this);
    ui->Edit18->installEventFilter(events);
    ui->StringGrid3->installEventFilter(events);
    ui->StringGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->StringGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->StringGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(ui->StringGrid3, &QTableWidget::cellClicked, this, [this] { StringGrid3Click(); });
    connect(ui->DellMsgBtn, &QPushButton::clicked, this, [this] { DellMsgBtnClick(); });
    connect(ui->SaveAttBtn, &QPushButton::clicked, this, [this] { SaveAttBtnClick(); });
    connect(ui->ViewBtn, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
    connect(ui->AttachBtn, &QPushButton::clicked, this, [this] { AttachBtnClick(); });
    connect(ui->DellAttBtn, &QPushButton::clicked, this, [this] { DellAttBtnClick(); });
}
