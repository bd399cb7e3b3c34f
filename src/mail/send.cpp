// Composing and sending on the e-mail page: the mode machine of the toolbar's "New"/
// "Send", "Reply" and "Forward", the attachment commands and the SMTP send.

#include "mailpage.h"
#include "mailpage_p.h"

#include "appstate.h"

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

void MailPage::SendMessage()
{
    MailBusy busy(*this);
    quillet::MailMessage &msg = m_mail->Msg;
    msg.body = m_w.Memo4->toPlainText();
    msg.from = m_state.FROM_EMAIL;
    msg.replyTo = m_state.FROM_EMAIL;
    msg.to = m_w.Edit18->text();
    msg.subject = m_w.Edit17->text();
    msg.cc = m_w.Edit16->text();

    quillet::SmtpSender &smtp = m_mail->SMTP;
    if (m_state.SMTP_AUTHTYPE == 0)
        smtp.authenticate = false;
    else if (m_state.SMTP_AUTHTYPE == 1)
        smtp.authenticate = true;
    smtp.userName = m_state.SMTP_USER;
    smtp.password = m_state.SMTP_PASSWORD;
    smtp.host = m_state.SMTP_SERVER;
    smtp.port = quint16(m_state.SMTP_PORT & 0xFFFF);
    smtp.implicitTls = smtp.port == 465;
    smtp.caFile = quillet::mailCaFile();

    const QByteArray raw = msg.build();
    const QStringList recipients = quillet::addressesOf(msg.to) + quillet::addressesOf(msg.cc);
    smtp.send(quillet::addressesOf(m_state.FROM_EMAIL).value(0, m_state.FROM_EMAIL), recipients, raw);
}

void MailPage::EMailNewOrSend()
{
    if (m_state.MAILBUSY_FLG)
        return;
    if (m_state.EMAIL_MODE == QLatin1String("R")) {
        m_state.REPLYFORWRD_FLG.clear();
        m_w.AttachBtn->setEnabled(true);
        m_w.DellAttBtn->setEnabled(true);
        m_w.Edit15->setText(m_state.FROM_EMAIL);
        m_w.Edit16->clear();
        m_w.Edit17->clear();
        m_w.Edit18->clear();
        m_w.Memo4->clear();
        if (m_w.CHKTOEMAIL->isChecked())
            emit defaultRecipientsWanted();
        m_w.Edit18->setFocus();
        m_state.EMAIL_MODE = QStringLiteral("N");
        m_w.TSaveBtn->setText(QStringLiteral("Send"));
        m_w.Label25->setText(QStringLiteral(" - Compose New - "));
    } else if (m_state.EMAIL_MODE == QLatin1String("N")) {
        SendMessage(); // an error leaves the mode, caption and fields as they are
        if (m_state.REPLYFORWRD_FLG.isEmpty()) {
            m_state.EMAIL_MODE = QStringLiteral("S");
            m_w.Label25->setText(QStringLiteral(" - New Message Sent - "));
        } else {
            m_state.EMAIL_MODE = QStringLiteral("R");
            m_w.Label25->setText(m_state.REPLYFORWRD_FLG == QLatin1String("R")
                                     ? QStringLiteral(" - Reply Message Sent - ")
                                     : QStringLiteral(" - Forward Message Sent - "));
        }
        m_w.TSaveBtn->setText(QStringLiteral("Send"));
    } else if (m_state.EMAIL_MODE == QLatin1String("S")) {
        m_state.REPLYFORWRD_FLG.clear();
        m_w.Label24->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
        m_state.EMAIL_MODE = QStringLiteral("R");
        m_w.TSaveBtn->setText(QStringLiteral("New"));
        m_w.Label25->setText(QStringLiteral(" - Receive Mode - "));
    }
}

void MailPage::EMailReply()
{
    if (m_state.MAILBUSY_FLG)
        return;
    quillet::MailMessage &msg = m_mail->Msg;
    m_w.Edit15->setText(msg.to);
    m_w.Edit18->setText(msg.from);
    if (m_state.EMAIL_MODE != QLatin1String("R"))
        return;
    m_state.REPLYFORWRD_FLG = QStringLiteral("R");
    msg.body.clear();
    msg.parts.clear();
    m_w.Memo4->setFocus();
    m_state.EMAIL_MODE = QStringLiteral("N");
    m_w.TSaveBtn->setText(QStringLiteral("Send"));
    m_w.Label25->setText(QStringLiteral(" - Compose Reply - "));
}

void MailPage::EMailForward()
{
    if (m_state.MAILBUSY_FLG || m_state.EMAIL_MODE != QLatin1String("R"))
        return;
    quillet::MailMessage &msg = m_mail->Msg;
    m_w.Edit18->setText(msg.from);
    m_state.REPLYFORWRD_FLG = QStringLiteral("F");
    m_w.Edit18->setFocus();
    msg.body.clear();
    m_state.EMAIL_MODE = QStringLiteral("N");
    m_w.TSaveBtn->setText(QStringLiteral("Send"));
    m_w.Label25->setText(QStringLiteral(" - Forward Message - "));
}

void MailPage::AttachBtnClick()
{
    quillet::guarded(m_w.window, [this] {
        if (m_state.MAILBUSY_FLG || !m_services.chooseFile)
            return;
        QString path = m_services.chooseFile(QStringLiteral("All Files (*)"));
        if (path.isEmpty())
            return;
        path = QFileInfo(path).absoluteFilePath();
        m_w.ListBox2->addItem(path);
        quillet::MailPart part;
        part.kind = quillet::MailPart::Attachment;
        part.sourcePath = path;
        part.fileName = QFileInfo(path).fileName();
        m_mail->Msg.parts << part;
    });
}

void MailPage::DellAttBtnClick()
{
    quillet::guarded(m_w.window, [this] {
        QListWidgetItem *item = m_w.ListBox2->currentItem();
        if (m_state.MAILBUSY_FLG || m_w.ListBox2->count() == 0 || !item || !item->isSelected())
            return;
        const QString text = item->text();
        delete m_w.ListBox2->takeItem(m_w.ListBox2->row(item));
        // The entry is a file added here (its full path) or an attachment of the opened
        // message (its name).
        QList<quillet::MailPart> &parts = m_mail->Msg.parts;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const quillet::MailPart &p = parts.at(i);
            if (p.kind != quillet::MailPart::Attachment)
                continue;
            if (p.sourcePath.isEmpty() ? quillet::safeAttachmentName(p.fileName) == text
                                       : p.sourcePath == text) {
                parts.removeAt(i);
                break;
            }
        }
    });
}

void MailPage::Edit18DblClick()
{
    emit addressPickerWanted();
}

void MailPage::AddToAddress(const QString &address)
{
    m_w.Edit18->setText(m_w.Edit18->text() + address + QLatin1Char(';'));
}
