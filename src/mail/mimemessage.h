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
    // The text a reader sees: the body, else the plain text parts, else the HTML parts
    // as text with the tags removed.
    QString displayText() const;
    // The message as MIME text with CRLF line ends; the From and Reply-To are `from`. It
    // carries a new Message-ID and the current Date.
    // Attachments with a sourcePath are read then; a file that cannot be read throws.
    QByteArray build() const;
};

// The address texts of a list ("a@x; B <b@y>") as bare addresses; empty entries skipped.
QStringList addressesOf(const QString &list);

// A file name from outside made safe for the attachment folder: only the last path
// component, no control characters, never "." or ".."; "attachment" when nothing is left;
// at most 255 bytes of UTF-8 (see shortenedFileName).
QString safeAttachmentName(const QString &name);

// name cut to at most maxBytes of UTF-8: the extension is kept and the base is cut on
// whole characters.
QString shortenedFileName(const QString &name, int maxBytes);

// Text whose character set is not declared: UTF-8 when the bytes are valid UTF-8,
// otherwise Windows-1252.
QString decodeUndeclared(const QByteArray &bytes);

// HTML as plain text: scripts, styles and comments dropped, tags removed, line breaks
// for block ends, character references decoded.
QString htmlToText(const QString &html);

// Writes data into folder under a safe form of name without replacing any file there:
// "name.ext" becomes "name (1).ext" and so on when taken; a file there with the same
// content is used as it is (no second copy). Returns the path written.
// Throws MailError when the file cannot be written.
QString saveAttachment(const QString &folder, const QString &name, const QByteArray &data);

// "dd MMM yyyy hh:mm:ss" in local time, with the locale's short month name.
QString mailDateText(const QDateTime &date);

} // namespace quillet
