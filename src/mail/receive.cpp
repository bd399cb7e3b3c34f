// Receiving mail on the e-mail page: the header list, reading a message, saving its
// attachments, deleting on the server and viewing the text.

#include "mailpage.h"
#include "mailpage_p.h"

#include "appstate.h"
#include "clientdataset.h"

#include "errordisplay.h"
#include "savefile.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTableWidget>

#include <algorithm>

int MailPage::selectedMessage() const
{
    // The list's rows are messages 1, 2, ... in order (the column captions are the grid's
    // header, not a row).
    const int row = m_w.StringGrid3->currentRow();
    return row >= 0 && row < m_w.StringGrid3->rowCount() ? row + 1 : 0;
}

// Receive: the headers of the current account's mailbox into the message list.
void MailPage::StartReceive()
{
    if (m_state.MAILBUSY_FLG)
        return;
    m_state.FMsgCount = 0;
    setCommandEnabled(m_w.AttachBtn, false);
    setCommandEnabled(m_w.DellAttBtn, false);
    setCommandEnabled(m_w.SaveAttBtn, false);
    if (!passwordAtHand(false))
        return;
    MailBusy busy(*this, true);
    quillet::Pop3Client &pop = m_mail->POP;
    pop.disconnect();
    const quint16 port = quint16(m_state.POP_PORT & 0xFFFF);
    pop.setCaFile(quillet::mailCaFile(m_state.settings));
    pop.connectToHost(m_state.POP_SERVER, port, port == 995, m_state.POP_USER, m_state.POP_PASSWORD);
    pop.noop();
    m_state.FMsgCount = pop.messageCount();
    RetrievePOPHeaders(m_state.FMsgCount);
}

void MailPage::RetrievePOPHeaders(int count)
{
    QTableWidget *grid = m_w.StringGrid3;
    grid->setRowCount(0);
    // The headers are read into a message of their own: the message being composed
    // (with the attachments the window lists) stays as it is.
    quillet::MailMessage msg;
    // The list is painted a few times a second while headers arrive, not after every row.
    QElapsedTimer sincePaint;
    sincePaint.start();
    // Asked for in batches (one round trip each when the server takes pipelined commands).
    constexpr int batch = 50;
    for (int first = 1; first <= count; first += batch) {
        const int last = std::min(count, first + batch - 1);
        const QList<QByteArray> headers = m_mail->POP.headers(first, last);
        for (int n = first; n <= last; ++n) {
            msg = quillet::MailMessage::parse(headers.at(n - first));
            grid->insertRow(n - 1);
            grid->setItem(n - 1, 0, new QTableWidgetItem(quillet::mailDateText(msg.date)));
            grid->setItem(n - 1, 1, new QTableWidgetItem(msg.from));
            grid->setItem(n - 1, 2, new QTableWidgetItem(msg.subject));
            if (sincePaint.elapsed() >= kPaintIntervalMs) {
                keepPainted();
                sincePaint.restart();
            }
        }
    }
    keepPainted();
}

void MailPage::StringGrid3Click()
{
    quillet::guarded(m_w.window, [this] {
        const int n = selectedMessage();
        if (m_state.MAILBUSY_FLG || n < 1)
            return;
        MailBusy busy(*this, true);
        quillet::MailMessage &msg = m_mail->Msg;
        msg.clear();
        setCommandEnabled(m_w.SaveAttBtn, false);
        QByteArray raw;
        try {
            raw = m_mail->POP.retrieve(n);
        } catch (const quillet::MailCancelled &) {
            return;
        } catch (const quillet::MailError &) {
            // A number the server no longer knows shows an empty message.
            if (!m_mail->POP.connected())
                throw;
        }
        msg = raw.isEmpty() ? quillet::MailMessage() : quillet::MailMessage::parse(raw);
        m_w.Memo4->setPlainText(msg.displayText());
        m_w.Edit16->setText(msg.cc);
        m_w.ListBox2->clear();
        for (qsizetype i = 0; i < msg.parts.size(); ++i) {
            const quillet::MailPart &part = msg.parts.at(i);
            if (part.kind == quillet::MailPart::Attachment) {
                addAttachmentEntry(quillet::safeAttachmentName(part.fileName), int(i));
                setCommandEnabled(m_w.SaveAttBtn, true);
            }
        }
        m_w.Edit15->setText(msg.from);
        m_w.Edit18->setText(msg.to);
        m_w.Edit17->setText(msg.subject);
        m_w.Label24->setText(quillet::mailDateText(msg.date));
        m_w.Label24->setVisible(true);
    });
}

void MailPage::StringGrid3KeyDown(int key)
{
    if (key == Qt::Key_Delete)
        DellMsgBtnClick();
}

void MailPage::DellMsgBtnClick()
{
    quillet::guarded(m_w.window, [this] {
        const int n = selectedMessage();
        if (m_state.MAILBUSY_FLG || n < 1)
            return;
        MailBusy busy(*this);
        try {
            m_mail->POP.deleteMessage(n);
        } catch (const quillet::MailCancelled &) {
        }
    });
}

// The toolbar's "Delete" after its question: marks the selected message. Message numbers
// stay valid until the session ends, so the list keeps its rows (each still stands for
// its own number); the marked row is shown struck through and greyed.
void MailPage::EMailDeleteSelected()
{
    const int n = selectedMessage();
    if (m_state.MAILBUSY_FLG || n < 1)
        return;
    MailBusy busy(*this);
    try {
        if (!m_mail->POP.deleteMessage(n))
            return;
    } catch (const quillet::MailCancelled &) {
        return; // the window is closing
    }
    for (int c = 0; c < m_w.StringGrid3->columnCount(); ++c) {
        if (QTableWidgetItem *item = m_w.StringGrid3->item(n - 1, c)) {
            QFont f = item->font();
            f.setStrikeOut(true);
            item->setFont(f);
            item->setForeground(Qt::gray);
        }
    }
}

void MailPage::SaveAttBtnClick()
{
    quillet::guarded(m_w.window, [this] {
        QListWidgetItem *item = m_w.ListBox2->currentItem();
        if (m_state.MAILBUSY_FLG || m_w.ListBox2->count() == 0 || !item || !item->isSelected())
            return;
        const QString folder = m_state.ROOTPATH + m_state.FILE_DELIM + QStringLiteral("EMailAttm");
        // Exactly the part of the chosen entry (several parts may carry one name).
        const quillet::MailPart *part = attachmentOf(item);
        if (part && part->sourcePath.isEmpty())
            quillet::saveAttachment(folder, item->text(), part->data);
    });
}

void MailPage::ViewBtnClick()
{
    quillet::guarded(m_w.window, [this] {
        if (m_state.MAILBUSY_FLG)
            return;
        const QString path = m_state.ROOTPATH + m_state.FILE_DELIM + QStringLiteral("a.htm");
        QString error;
        // The browser is opened only on the page of the message showing now: when it
        // cannot be written, an older page would be shown in its place.
        if (!MakeHTML(path, &error))
            throw quillet::DataSetError(
                QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), error));
        emit browserWanted(path);
    });
}

// The text of the message for the browser: the text the page shows, escaped, as UTF-8.
// The sender's markup is never written (an HTML-only message is shown as its text), and a
// content policy that allows nothing from outside goes first; the one style it allows is
// the page's own (named by its hash), which wraps long lines.
bool MailPage::MakeHTML(const QString &fileName, QString *error)
{
    static const QByteArray style = "pre { white-space: pre-wrap; }";
    const QByteArray hash = QCryptographicHash::hash(style, QCryptographicHash::Sha256).toBase64();
    QByteArray page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'sha256-"
                      + hash + "'\">\n<style>" + style + "</style>\n</head><body><pre>";
    page += m_w.Memo4->toPlainText().toHtmlEscaped().toUtf8();
    page += "</pre></body></html>\n";
    return quillet::writeFileAtomically(fileName, page, error);
}
