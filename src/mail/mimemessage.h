#pragma once
// A mail message as the e-mail page holds it: header values, the body text and its
// parts in order. Parsed from and built into MIME by GMime.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quillet {

struct MailPart {
    enum Kind { Text, Attachment };
    Kind kind = Text;
    QString text;        // Text: the decoded text
    QString fileName;    // Attachment: the name it carries (as sent, not yet made safe)
    QString contentType; // e.g. "text/html", "application/pdf"
    QByteArray data;     // Attachment: decoded content (received parts)
    QString sourcePath;  // Attachment: a local file read when the message is built
};

struct MailMessage {
    QString from;    // display name and address, as one text
    QString to;      // address list, as one text
    QString cc;
    QString replyTo;
    QString subject;
    QDateTime date;  // invalid when the message has none
    QString body;    // the text of a single-part message; empty for multipart
    QList<MailPart> parts;

    void clear() { *this = MailMessage(); }

    // Parses a whole message or only its header (raw RFC 5322 text).
    static MailMessage parse(const QByteArray &raw);
    // The message as MIME text with CRLF line ends; the From and Reply-To are `from`.
    // Attachments with a sourcePath are read then; a file that cannot be read throws.
    QByteArray build() const;
};

// The address texts of a list ("a@x; B <b@y>") as bare addresses; empty entries skipped.
QStringList addressesOf(const QString &list);

// A file name from outside made safe for the attachment folder: only the last path
// component, no control characters, never "." or ".."; "attachment" when nothing is left.
QString safeAttachmentName(const QString &name);

// Writes data into folder under a safe form of name without replacing any file there:
// "name.ext" becomes "name (1).ext" and so on when taken. Returns the path written.
// Throws MailError when the file cannot be written.
QString saveAttachment(const QString &folder, const QString &name, const QByteArray &data);

// "dd MMM yyyy hh:mm:ss" in local time, with the locale's short month name.
QString mailDateText(const QDateTime &date);

} // namespace quillet
