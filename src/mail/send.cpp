// Composing and sending on the e-mail page: the mode machine of the toolbar's "New"/
// "Send", "Reply" and "Forward", the attachment commands and the SMTP send.

#include "mailclients.h"
#include "mailvars.h"

#include "ui_TPemmo1.h"

#include "errordisplay.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>

void TPemmo1::SendMessage()
{
    quillet::MailBusy busy(this);
    quillet::MailMessage &msg = mail().Msg;
    msg.body = ui->Memo4->toPlainText();
    msg.from = m_state.FROM_EMAIL;
    msg.replyTo = m_state.FROM_EMAIL;
    msg.to = ui->Edit18->text();
    msg.subject = ui->Edit17->text();
    msg.cc = ui->Edit16->text();

    quillet::SmtpSender &smtp = mail().SMTP;
    if (SMTP_AUTHTYPE == 0)
        smtp.authenticate = false;
    else if (SMTP_AUTHTYPE == 1)
        smtp.authenticate = true;
    smtp.userName = SMTP_USER;
    smtp.password = SMTP_PASSWORD;
    smtp.host = SMTP_SERVER;
    smtp.port = quint16(SMTP_PORT & 0xFFFF);
    smtp.implicitTls = smtp.port == 465;
    smtp.caFile = quillet::mailCaFile();

    const QByteArray raw = msg.build();
    const QStringList recipients = quillet::addressesOf(msg.to) + quillet::addressesOf(msg.cc);
    smtp.send(quillet::addressesOf(m_state.FROM_EMAIL).value(0, m_state.FROM_EMAIL), recipients, raw);
}

void TPemmo1::EMailNewOrSend()
{
    if (m_state.MAILBUSY_FLG)
        return;
    if (m_state.EMAIL_MODE == QLatin1String("R")) {
        m_state.REPLYFORWRD_FLG.clear();
        ui->AttachBtn->setEnabled(true);
        ui->DellAttBtn->setEnabled(true);
        ui->Edit15->setText(m_state.FROM_EMAIL);
        ui->Edit16->clear();
        ui->Edit17->clear();
        ui->Edit18->clear();
        ui->Memo4->clear();
        if (ui->CHKTOEMAIL->isChecked())
            SetEMailOption();
        ui->Edit18->setFocus();
        m_state.EMAIL_MODE = QStringLiteral("N");
        ui->TSaveBtn->setText(QStringLiteral("Send"));
        ui->Label25->setText(QStringLiteral(" - Compose New - "));
    } else if (m_state.EMAIL_MODE == QLatin1String("N")) {
        SendMessage(); // an error leaves the mode, caption and fields as they are
        if (m_state.REPLYFORWRD_FLG.isEmpty()) {
            m_state.EMAIL_MODE = QStringLiteral("S");
            ui->Label25->setText(QStringLiteral(" - New Message Sent - "));
        } else {
            m_state.EMAIL_MODE = QStringLiteral("R");
            ui->Label25->setText(m_state.REPLYFORWRD_FLG == QLatin1String("R")
                                     ? QStringLiteral(" - Reply Message Sent - ")
                                     : QStringLiteral(" - Forward Message Sent - "));
        }
        ui->TSaveBtn->setText(QStringLiteral("Send"));
    } else if (m_state.EMAIL_MODE == QLatin1String("S")) {
        m_state.REPLYFORWRD_FLG.clear();
        ui->Label24->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
        m_state.EMAIL_MODE = QStringLiteral("R");
        ui->TSaveBtn->setText(QStringLiteral("New"));
        ui->Label25->setText(QStringLiteral(" - Receive Mode - "));
    }
}

void TPemmo1::EMailReply()
{
    if (m_state.MAILBUSY_FLG)
        return;
    quillet::MailMessage &msg = mail().Msg;
    ui->Edit15->setText(msg.to);
    ui->Edit18->setText(msg.from);
    if (m_state.EMAIL_MODE != QLatin1String("R"))
        return;
    m_state.REPLYFORWRD_FLG = QStringLiteral("R");
    msg.body.clear();
    msg.parts.clear();
    ui->Memo4->setFocus();
    m_state.EMAIL_MODE = QStringLiteral("N");
    ui->TSaveBtn->setText(QStringLiteral("Send"));
    ui->Label25->setText(QStringLiteral(" - Compose Reply - "));
}

void TPemmo1::EMailForward()
{
    if (m_state.MAILBUSY_FLG || m_state.EMAIL_MODE != QLatin1String("R"))
        return;
    quillet::MailMessage &msg = mail().Msg;
    ui->Edit18->setText(msg.from);
    m_state.REPLYFORWRD_FLG = QStringLiteral("F");
    ui->Edit18->setFocus();
    msg.body.clear();
    m_state.EMAIL_MODE = QStringLiteral("N");
    ui->TSaveBtn->setText(QStringLiteral("Send"));
    ui->Label25->setText(QStringLiteral(" - Forward Message - "));
}

void TPemmo1::AttachBtnClick()
{
    quillet::guarded(this, [this] {
        if (!OpenDialog1)
            return;
        QFileDialog &dialog = *OpenDialog1;
        dialog.setNameFilter(QStringLiteral("All Files (*)"));
        QString path;
        if (OpenDialog1Chooser)
            path = OpenDialog1Chooser(dialog);
        else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
        if (path.isEmpty())
            return;
        path = QFileInfo(path).absoluteFilePath();
        ui->ListBox2->addItem(path);
        quillet::MailPart part;
        part.kind = quillet::MailPart::Attachment;
        part.sourcePath = path;
        part.fileName = QFileInfo(path).fileName();
        mail().Msg.parts << part;
    });
}

void TPemmo1::DellAttBtnClick()
{
    quillet::guarded(this, [this] {
        QListWidgetItem *item = ui->ListBox2->currentItem();
        if (ui->ListBox2->count() == 0 || !item || !item->isSelected())
            return;
        const QString text = item->text();
        delete ui->ListBox2->takeItem(ui->ListBox2->row(item));
        // The entry is a file added here (its full path) or an attachment of the opened
        // message (its name).
        QList<quillet::MailPart> &parts = mail().Msg.parts;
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
