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

// Checks the header fields, then sends the message the window shows through SMTP. It returns false
// only when a needed password is not at hand. A bad field, a missing attachment or a failed send
// throws, so the caller can tell "not sent" from "sent".
bool MailPage::SendMessage()
{
    // A line break in a header field would start a new header or SMTP command.
    const struct {
        QLineEdit *edit;
        const char *what;
    } fields[] = {{m_w.Edit18, "recipient list"}, {m_w.Edit16, "copy list"}, {m_w.Edit17, "subject"}};
    for (const auto &f : fields) {
        if (f.edit->text().contains(QLatin1Char('\r')) || f.edit->text().contains(QLatin1Char('\n')))
            throw quillet::MailError(
                QStringLiteral("The %1 contains a line break. Remove it and send again.")
                    .arg(QLatin1String(f.what)));
    }
    // An SMTP_AUTHTYPE of 0 sends without a login, so no password is asked for.
    if (m_state.SMTP_AUTHTYPE != 0 && !passwordAtHand(true))
        return false;
    MailBusy busy(*this);
    // Exactly what the window shows: the typed text and the listed attachments.
    quillet::MailMessage msg;
    msg.body = m_w.Memo4->toPlainText();
    msg.from = m_state.FROM_EMAIL;
    msg.replyTo = m_state.FROM_EMAIL;
    msg.to = m_w.Edit18->text();
    msg.subject = m_w.Edit17->text();
    msg.cc = m_w.Edit16->text();
    // Each list entry leads to its part in m_mail->Msg. The check runs before anything is built or
    // sent, so a missing part stops the whole send.
    for (int i = 0; i < m_w.ListBox2->count(); ++i) {
        const quillet::MailPart *part = attachmentOf(m_w.ListBox2->item(i));
        // Every listed attachment is sent, or nothing is.
        if (!part)
            throw quillet::MailError(
                QStringLiteral("The attachment %1 is no longer at hand. Remove it from the list or attach it again.")
                    .arg(m_w.ListBox2->item(i)->text()));
        // The part is copied, and the renaming below changes only the copy. The part in
        // m_mail->Msg keeps its own name.
        msg.parts << *part;
        // A received attachment goes on under the name it is listed with.
        if (part->sourcePath.isEmpty())
            msg.parts.last().fileName = m_w.ListBox2->item(i)->text();
    }

    quillet::SmtpSender &smtp = m_mail->SMTP;
    // A value other than 0 or 1 leaves smtp.authenticate as the last send set it.
    if (m_state.SMTP_AUTHTYPE == 0)
        smtp.authenticate = false;
    else if (m_state.SMTP_AUTHTYPE == 1)
        smtp.authenticate = true;
    smtp.userName = m_state.SMTP_USER;
    smtp.password = m_state.SMTP_PASSWORD;
    smtp.host = m_state.SMTP_SERVER;
    // Only the low 16 bits of the setting are used. Port 465 means TLS from the first byte; any
    // other port, such as 587 or 25, does not.
    smtp.port = quint16(m_state.SMTP_PORT & 0xFFFF);
    smtp.implicitTls = smtp.port == 465;
    smtp.caFile = quillet::mailCaFile(m_state.settings);

    const QByteArray raw = msg.build();
    // The envelope gets every To and Cc address. The sender is the first address found in
    // FROM_EMAIL, or the whole FROM_EMAIL text when none is found.
    const QStringList recipients = quillet::addressesOf(msg.to) + quillet::addressesOf(msg.cc);
    smtp.send(quillet::addressesOf(m_state.FROM_EMAIL).value(0, m_state.FROM_EMAIL), recipients, raw);
    return true;
}

// The caption of the next step: "Send" while composing (N) and right after a send (S), "New" in
// receive mode (R) or any other mode.
QString MailPage::newOrSendCaption() const
{
    return m_state.EMAIL_MODE == QLatin1String("N") || m_state.EMAIL_MODE == QLatin1String("S")
               ? QStringLiteral("Send")
               : QStringLiteral("New");
}

// Moves through the modes: R (receive) goes to N (compose), N sends and goes to S for a new
// message or back to R after a reply or forward, and S goes to R. For a new message: R, N, S, R.
// Any other mode does nothing.
void MailPage::EMailNewOrSend()
{
    if (m_state.MAILBUSY_FLG)
        return;
    if (m_state.EMAIL_MODE == QLatin1String("R")) {
        m_state.REPLYFORWRD_FLG.clear();
        setCommandEnabled(m_w.AttachBtn, true);
        setCommandEnabled(m_w.DellAttBtn, true);
        m_w.Edit15->setText(m_state.FROM_EMAIL);
        m_w.Edit16->clear();
        m_w.Edit17->clear();
        m_w.Edit18->clear();
        m_w.Memo4->clear();
        // The listed attachments stay (the user may delete them); only what is listed
        // is sent.
        if (m_w.CHKTOEMAIL->isChecked())
            emit defaultRecipientsWanted();
        m_w.Edit18->setFocus();
        m_state.EMAIL_MODE = QStringLiteral("N");
        m_w.TSaveBtn->setText(QStringLiteral("Send"));
        m_w.Label25->setText(QStringLiteral(" - Compose New - "));
    } else if (m_state.EMAIL_MODE == QLatin1String("N")) {
        // An error or a refused password leaves the mode, caption and fields as they are.
        if (!SendMessage())
            return;
        // An empty REPLYFORWRD_FLG marks a new message. "R" marks a reply, and any other value is
        // labelled a forward.
        if (m_state.REPLYFORWRD_FLG.isEmpty()) {
            m_state.EMAIL_MODE = QStringLiteral("S");
            m_w.Label25->setText(QStringLiteral(" - New Message Sent - "));
        } else {
            m_state.EMAIL_MODE = QStringLiteral("R");
            m_w.Label25->setText(m_state.REPLYFORWRD_FLG == QLatin1String("R")
                                     ? QStringLiteral(" - Reply Message Sent - ")
                                     : QStringLiteral(" - Forward Message Sent - "));
        }
        // After a send the caption stays "Send"; the next click, in mode S, turns it to "New".
        m_w.TSaveBtn->setText(QStringLiteral("Send"));
    } else if (m_state.EMAIL_MODE == QLatin1String("S")) {
        m_state.REPLYFORWRD_FLG.clear();
        // Receive mode shows today's date in the system's short format in the date label.
        m_w.Label24->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
        m_state.EMAIL_MODE = QStringLiteral("R");
        m_w.TSaveBtn->setText(QStringLiteral("New"));
        m_w.Label25->setText(QStringLiteral(" - Receive Mode - "));
    }
}

// The address fields are filled from the shown message in every mode. Only in receive mode does it
// go on to start a reply, clearing the body and parts of m_mail->Msg.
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
    m_w.ListBox2->clear(); // a reply carries no attachments
    m_w.Memo4->setFocus();
    m_state.EMAIL_MODE = QStringLiteral("N");
    m_w.TSaveBtn->setText(QStringLiteral("Send"));
    m_w.Label25->setText(QStringLiteral(" - Compose Reply - "));
}

// Unlike a reply, the parts and the attachment list are kept, so the received attachments are
// forwarded.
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

// The part is appended to m_mail->Msg.parts, and the entry is given its index there. Without a
// chooseFile service, or when no file is chosen, nothing is added.
void MailPage::AttachBtnClick()
{
    quillet::guarded(m_w.window, [this] {
        if (m_state.MAILBUSY_FLG || !m_services.chooseFile)
            return;
        QString path = m_services.chooseFile(QStringLiteral("All Files (*)"));
        if (path.isEmpty())
            return;
        path = QFileInfo(path).absoluteFilePath();
        quillet::MailPart part;
        part.kind = quillet::MailPart::Attachment;
        part.sourcePath = path;
        part.fileName = QFileInfo(path).fileName();
        m_mail->Msg.parts << part;
        addAttachmentEntry(path, int(m_mail->Msg.parts.size() - 1));
    });
}

// Because parts are never removed here, the indices the other entries carry stay valid.
void MailPage::DellAttBtnClick()
{
    quillet::guarded(m_w.window, [this] {
        QListWidgetItem *item = m_w.ListBox2->currentItem();
        if (m_state.MAILBUSY_FLG || m_w.ListBox2->count() == 0 || !item || !item->isSelected())
            return;
        // The part stays in the message but is no longer listed, so it is not sent.
        delete m_w.ListBox2->takeItem(m_w.ListBox2->row(item));
    });
}

void MailPage::Edit18DblClick()
{
    emit addressPickerWanted();
}

// Appends the address and a ';'. For example, "a@x;" and "b@y" give "a@x;b@y;".
void MailPage::AddToAddress(const QString &address)
{
    m_w.Edit18->setText(m_w.Edit18->text() + address + QLatin1Char(';'));
}
