// GMime (glib) comes before any Qt header: Qt's "signals" keyword clashes with glib.
#include <gmime/gmime.h>

#include "mimemessage.h"

#include "pop3client.h"
#include "savefile.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>

namespace quillet {

namespace {

// Runs g_mime_init on the first call only, since the static's initializer runs once even when
// first calls race. parse, build and addressesOf call this before any other GMime call.
void initGMime()
{
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    (void)done;
}

// A null C string from a GMime getter becomes a null QString, so getter results can be passed
// straight in.
QString fromUtf8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The characters of Windows-1252 at 0x80..0x9F (0 where the code page has none); the rest
// is as in Latin-1.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

// A strict UTF-8 decode is tried first. On any error the whole result is thrown away and every
// byte is mapped to one character, so text that mixes valid UTF-8 with stray bytes is read
// entirely as the single-byte code page.
QString decodeUndeclared(const QByteArray &bytes)
{
    // Stateless makes this decode independent of any earlier one, so hasError reports on these
    // bytes alone.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar b = uchar(c);
        // A byte in 0x80..0x9F looks up entry b - 0x80. When that entry is zero, and for every
        // other byte, the character with the byte's own value is used, as in Latin-1.
        if (b >= 0x80 && b < 0xA0 && cp1252High[b - 0x80])
            text += QChar(cp1252High[b - 0x80]);
        else
            text += QChar(b);
    }
    return text;
}

namespace {

// A null or empty list gives an empty string. Otherwise GMime formats the addresses without header
// encoding (FALSE) into a new string, which is copied and then freed.
QString listText(InternetAddressList *list)
{
    if (!list || internet_address_list_length(list) == 0)
        return {};
    char *s = internet_address_list_to_string(list, nullptr, FALSE);
    const QString text = fromUtf8(s);
    g_free(s);
    return text;
}

// The data wrapper writes the content with its transfer encoding decoded into a memory stream. The
// bytes are copied into the QByteArray before the stream is released, because the GByteArray
// belongs to the stream.
QByteArray contentOf(GMimePart *part)
{
    GMimeDataWrapper *wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return {};
    GMimeStream *mem = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(wrapper, mem);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    QByteArray data(reinterpret_cast<const char *>(bytes->data), int(bytes->len));
    g_object_unref(mem);
    return data;
}

// Sorts a leaf part into one of two kinds. A part with a file name, an attachment disposition, or
// a non-text type becomes an Attachment holding its decoded bytes. Any other part becomes Text
// decoded to a QString.
MailPart partOf(GMimeObject *obj)
{
    MailPart p;
    GMimeContentType *type = g_mime_object_get_content_type(obj);
    char *mime = type ? g_mime_content_type_get_mime_type(type) : nullptr;
    p.contentType = fromUtf8(mime);
    g_free(mime);
    // Callers pass only leaf parts: collectParts checks GMIME_IS_PART, and parse checks for a text
    // part. That is what makes this cast hold.
    GMimePart *part = GMIME_PART(obj);
    const char *name = g_mime_part_get_filename(part);
    if (name || g_mime_part_is_attachment(part) || !GMIME_IS_TEXT_PART(obj)) {
        p.kind = MailPart::Attachment;
        p.fileName = fromUtf8(name);
        p.data = contentOf(part);
    } else {
        p.kind = MailPart::Text;
        const char *charset = g_mime_text_part_get_charset(GMIME_TEXT_PART(obj));
        // The charset is compared in lower case, so "UTF-8" matches "utf-8". A missing charset
        // becomes empty and takes the undeclared path.
        const QByteArray declared = QByteArray(charset ? charset : "").toLower();
        if (declared.isEmpty() || declared == "us-ascii" || declared == "utf-8") {
            // Undeclared (or wrongly declared) 8-bit text: UTF-8 when it is valid UTF-8,
            // otherwise the Windows code page that Latin-1 senders use.
            p.text = decodeUndeclared(contentOf(part));
        } else {
            // For any other declared charset, GMime converts the text to UTF-8 before it is
            // copied.
            char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(obj));
            p.text = fromUtf8(text);
            g_free(text);
        }
        // Both branches end with LF-only line ends, so the shown text never carries CR.
        p.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    return p;
}

// Walks the MIME tree depth first and appends leaf parts to out in document order. Multipart
// containers add nothing themselves, so nested alternatives flatten into one list. Objects of any
// other type are skipped.
void collectParts(GMimeObject *obj, QList<MailPart> &out)
{
    if (!obj)
        return;
    if (GMIME_IS_MULTIPART(obj)) {
        GMimeMultipart *mp = GMIME_MULTIPART(obj);
        for (int i = 0; i < g_mime_multipart_get_count(mp); ++i)
            collectParts(g_mime_multipart_get_part(mp, i), out);
    } else if (GMIME_IS_MESSAGE_PART(obj)) {
        // A forwarded message is kept whole, as an attachment.
        MailPart p;
        p.kind = MailPart::Attachment;
        p.contentType = QStringLiteral("message/rfc822");
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(obj));
        if (inner) {
            // The inner message is serialized again with default format options and becomes the
            // part's data. A missing inner message leaves data empty.
            char *s = g_mime_object_to_string(GMIME_OBJECT(inner), nullptr);
            p.data = QByteArray(s);
            g_free(s);
        }
        const char *name = g_mime_object_get_content_disposition_parameter(obj, "filename");
        p.fileName = name ? fromUtf8(name) : QStringLiteral("message.eml");
        out << p;
    } else if (GMIME_IS_PART(obj)) {
        out << partOf(obj);
    }
}

// Address lists are typed with ";" as well as "," between addresses (the address picker
// appends "address;"): a ";" outside quotes separates like ",".
QByteArray listForParser(const QString &text)
{
    // Example: "Doe; J" <j@x>; k@y. The first ";" lies inside quotes and stays. The second becomes
    // ",", giving "Doe; J" <j@x>, k@y.
    QString out = text;
    bool quoted = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // A quote preceded by a backslash is escaped and does not toggle the quoted state.
        if (out[i] == QLatin1Char('"') && (i == 0 || out[i - 1] != QLatin1Char('\\')))
            quoted = !quoted;
        else if (!quoted && out[i] == QLatin1Char(';'))
            out[i] = QLatin1Char(',');
    }
    return out.toUtf8();
}

// Blank text adds nothing. Otherwise the parsed addresses are appended to the message's existing
// list of that type, and the parsed list is then released.
void addList(GMimeMessage *msg, GMimeAddressType type, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    InternetAddressList *parsed = internet_address_list_parse(nullptr, listForParser(text).constData());
    // The throw leaves build's try block, which releases the half-built message.
    if (!parsed)
        throw MailError(QStringLiteral("Invalid address list: %1").arg(text));
    internet_address_list_append(g_mime_message_get_addresses(msg, type), parsed);
    g_object_unref(parsed);
}

} // namespace

// A message that GMime cannot construct gives an empty MailMessage, with all texts empty, no parts
// and an invalid date.
MailMessage MailMessage::parse(const QByteArray &raw)
{
    initGMime();
    MailMessage m;
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *msg = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!msg)
        return m;
    // Header fields are one line each: a line break in their decoded text (an encoded
    // word may hold one) is shown as a blank, so the field can be shown and replied to.
    const auto oneLine = [](QString text) {
        static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
        return text.replace(breaks, QStringLiteral(" "));
    };
    m.from = oneLine(listText(g_mime_message_get_from(msg)));
    m.to = oneLine(listText(g_mime_message_get_to(msg)));
    m.cc = oneLine(listText(g_mime_message_get_cc(msg)));
    m.replyTo = oneLine(listText(g_mime_message_get_reply_to(msg)));
    m.subject = oneLine(fromUtf8(g_mime_message_get_subject(msg)));
    // The Date is stored as UTC, and mailDateText shows it in local time. Without a Date header,
    // date stays invalid.
    if (GDateTime *d = g_mime_message_get_date(msg))
        m.date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(d), QTimeZone::utc());

    // Only a top-level text part that is unnamed, not an attachment and not HTML becomes body.
    // Every other shape goes into parts, where displayText picks text from them.
    GMimeObject *top = g_mime_message_get_mime_part(msg);
    // A single plain text is the body; an HTML-only message keeps its text as a part, so
    // that it is shown as text and never as markup.
    if (top && GMIME_IS_TEXT_PART(top) && !g_mime_part_is_attachment(GMIME_PART(top))
        && !g_mime_part_get_filename(GMIME_PART(top))
        && !g_mime_content_type_is_type(g_mime_object_get_content_type(top), "text", "html")) {
        m.body = partOf(top).text;
    } else {
        collectParts(top, m.parts);
        // If collectParts found nothing in a multipart, the text after the header's blank line is
        // used as the body.
        if (m.parts.isEmpty() && top && GMIME_IS_MULTIPART(top)) {
            // A multipart whose boundary never occurs: its body shown as it came.
            qsizetype at = raw.indexOf("\r\n\r\n");
            qsizetype skip = 4;
            const qsizetype lf = raw.indexOf("\n\n");
            // Example: a message with LF-only line ends has no "\r\n\r\n", so at is -1 and the
            // "\n\n" with skip 2 is used. When both kinds exist, the earlier blank line wins.
            if (at < 0 || (lf >= 0 && lf < at)) {
                at = lf;
                skip = 2;
            }
            // With no blank line at all, body stays empty.
            if (at >= 0)
                m.body = decodeUndeclared(raw.mid(at + skip)).replace(QLatin1String("\r\n"),
                                                                         QLatin1String("\n"));
        }
    }
    g_object_unref(msg);
    return m;
}

// A non-empty body always wins, and an empty body with no parts is returned as it is. Attachments
// are skipped. If any non-HTML text part exists, the HTML parts are dropped; otherwise the HTML
// parts are converted. The chosen texts are joined with single newlines.
QString MailMessage::displayText() const
{
    if (!body.isEmpty() || parts.isEmpty())
        return body;
    QStringList plain, html;
    for (const MailPart &p : parts) {
        if (p.kind != MailPart::Text)
            continue;
        // The type is compared case-insensitively. Anything that is not exactly text/html counts
        // as plain, including an empty contentType.
        if (p.contentType.compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0)
            html << htmlToText(p.text);
        else
            plain << p.text;
    }
    return (plain.isEmpty() ? html : plain).join(QLatin1Char('\n'));
}

// The steps run in a fixed order. Hidden blocks go first, or their contents would survive tag
// stripping as text. Breaks are inserted before tags are removed. References are decoded last, so
// "&lt;b&gt;" ends up as the text "<b>" and is not stripped.
QString htmlToText(const QString &html)
{
    QString s = html;
    // What is never text: scripts, styles, heads and comments.
    static const QRegularExpression hidden(
        QStringLiteral("<(script|style|head|title)\\b[^>]*>.*?</\\1\\s*>|<!--.*?-->"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    s.remove(hidden);
    static const QRegularExpression breaks(
        QStringLiteral("<(br|/p|/div|/tr|/h[1-6]|/li|/table)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    s.replace(breaks, QStringLiteral("\n"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    s.remove(tags);
    // Character references.
    static const QRegularExpression refs(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"));
    QString out;
    qsizetype last = 0;
    for (auto it = refs.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(s).mid(last, m.capturedStart() - last);
        const QString ref = m.captured(1);
        QString ch;
        // Numeric references that fail to parse or overflow, that are zero, that lie above
        // 0x10FFFF or that are surrogates leave ch empty, so the reference is dropped from the
        // output.
        if (ref.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = ref.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                  ? ref.mid(2).toUInt(&ok, 16) : ref.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
                ch = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else {
            static const QHash<QString, QString> named{
                {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
                {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
                {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QString(QChar(0xA0))}};
            // Names are looked up in lower case, so "&AMP;" gives "&". An unknown name such as
            // "&foo;" is kept exactly as written. Example: "a &amp; &#x41; &foo;" becomes "a & A
            // &foo;".
            ch = named.value(ref.toLower(), m.captured(0));
        }
        out += ch;
        last = m.capturedEnd();
    }
    out += QStringView(s).mid(last);
    // The text after the last reference is appended, and outer whitespace is trimmed.
    return out.trimmed();
}

namespace {
// A text part's text, encoded so that it travels whole: quoted-printable when a line is
// longer than a mail line should be (servers refuse lines above 998 bytes) or the text
// is not ASCII, otherwise as it is.
void setText(GMimeTextPart *part, const QString &text)
{
    // The text is set first, and the chosen encoding applies when the message is written out.
    const QByteArray utf8 = text.toUtf8();
    g_mime_text_part_set_text(part, utf8.constData());
    bool plain = true;
    qsizetype lineLength = 0;
    for (const char c : utf8) {
        if (c == '\n') {
            lineLength = 0;
            continue;
        }
        // A byte with the high bit set means non-ASCII UTF-8. Only '\n' resets the count, so '\r'
        // counts as a byte. Example: a line of 77 ASCII characters reaches 77 > 76 and switches
        // the part to quoted-printable.
        if ((uchar(c) & 0x80) || ++lineLength > 76) {
            plain = false;
            break;
        }
    }
    g_mime_part_set_content_encoding(GMIME_PART(part), plain ? GMIME_CONTENT_ENCODING_7BIT
                                                             : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
}
} // namespace

// The try block releases the message on any throw before rethrowing: a bad address list from
// addList, or an attachment that cannot be read.
QByteArray MailMessage::build() const
{
    initGMime();
    GMimeMessage *msg = g_mime_message_new(TRUE);
    QByteArray out;
    try {
        addList(msg, GMIME_ADDRESS_TYPE_FROM, from);
        // Without a replyTo, Reply-To repeats from.
        addList(msg, GMIME_ADDRESS_TYPE_REPLY_TO, replyTo.isEmpty() ? from : replyTo);
        addList(msg, GMIME_ADDRESS_TYPE_TO, to);
        addList(msg, GMIME_ADDRESS_TYPE_CC, cc);
        // Passing the "utf-8" charset lets GMime encode a non-ASCII subject for the header.
        g_mime_message_set_subject(msg, subject.toUtf8().constData(), "utf-8");
        GDateTime *now = g_date_time_new_now_local();
        g_mime_message_set_date(msg, now);
        g_date_time_unref(now);
        // A unique Message-ID on the sender's domain (the local host's name without one).
        QString domain = addressesOf(from).value(0).section(QLatin1Char('@'), 1);
        if (domain.isEmpty())
            domain = QStringLiteral("quillet.invalid");
        char *id = g_mime_utils_generate_message_id(domain.toUtf8().constData());
        g_mime_message_set_message_id(msg, id);
        g_free(id);

        // The plain text part is always built from body, even when body is empty.
        GMimeTextPart *text = g_mime_text_part_new_with_subtype("plain");
        setText(text, body);
        GMimeMultipart *mixed = nullptr;
        for (const MailPart &p : parts) {
            // The mixed container is created only once there is a first part, and the body text
            // becomes its first child.
            if (!mixed) {
                mixed = g_mime_multipart_new_with_subtype("mixed");
                g_mime_multipart_add(mixed, GMIME_OBJECT(text));
            }
            GMimeObject *obj = nullptr;
            if (p.kind == MailPart::Text) {
                // The subtype is the text after '/', so "text/html" gives "html" and an empty
                // contentType gives "plain".
                const QString sub = p.contentType.section(QLatin1Char('/'), 1);
                GMimeTextPart *t = g_mime_text_part_new_with_subtype(
                    sub.isEmpty() ? "plain" : sub.toUtf8().constData());
                setText(t, p.text);
                obj = GMIME_OBJECT(t);
            } else {
                QByteArray data = p.data;
                // A sourcePath takes precedence over data, and a file that cannot be opened
                // throws.
                if (!p.sourcePath.isEmpty()) {
                    QFile f(p.sourcePath);
                    if (!f.open(QIODevice::ReadOnly))
                        throw MailError(QStringLiteral("Cannot read the attachment %1: %2")
                                            .arg(p.sourcePath, f.errorString()));
                    data = f.readAll();
                }
                // Every attachment is sent as application/octet-stream in base64, whatever its
                // contentType says.
                GMimePart *att = g_mime_part_new_with_type("application", "octet-stream");
                GMimeStream *s = g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size()));
                // DEFAULT tells GMime the stream holds raw, unencoded bytes.
                GMimeDataWrapper *w = g_mime_data_wrapper_new_with_stream(s, GMIME_CONTENT_ENCODING_DEFAULT);
                g_mime_part_set_content(att, w);
                g_object_unref(w);
                g_object_unref(s);
                // An unnamed part takes the source file's own name.
                const QString name = p.fileName.isEmpty() ? QFileInfo(p.sourcePath).fileName() : p.fileName;
                g_mime_part_set_filename(att, name.toUtf8().constData());
                g_mime_part_set_content_encoding(att, GMIME_CONTENT_ENCODING_BASE64);
                obj = GMIME_OBJECT(att);
            }
            g_mime_multipart_add(mixed, obj);
            g_object_unref(obj);
        }
        if (mixed) {
            g_object_unref(text);
            g_mime_message_set_mime_part(msg, GMIME_OBJECT(mixed));
            g_object_unref(mixed);
        } else {
            g_mime_message_set_mime_part(msg, GMIME_OBJECT(text));
            g_object_unref(text);
        }
        GMimeFormatOptions *opts = g_mime_format_options_new();
        // The DOS newline format makes every line end CRLF, as SMTP expects.
        g_mime_format_options_set_newline_format(opts, GMIME_NEWLINE_FORMAT_DOS);
        char *s = g_mime_object_to_string(GMIME_OBJECT(msg), opts);
        out = QByteArray(s);
        g_free(s);
        g_mime_format_options_free(opts);
    } catch (...) {
        g_object_unref(msg);
        throw;
    }
    g_object_unref(msg);
    return out;
}

// Returns the bare addresses of mailboxes and of mailboxes that are direct members of groups.
// Unlike addList, a parse failure gives an empty list instead of throwing. Example: "a@x; B <b@y>"
// gives ["a@x", "b@y"].
QStringList addressesOf(const QString &list)
{
    initGMime();
    QStringList out;
    if (list.trimmed().isEmpty())
        return out;
    InternetAddressList *parsed = internet_address_list_parse(nullptr, listForParser(list).constData());
    if (!parsed)
        return out;
    for (int i = 0; i < internet_address_list_length(parsed); ++i) {
        InternetAddress *a = internet_address_list_get_address(parsed, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
            out << fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
        } else if (INTERNET_ADDRESS_IS_GROUP(a)) {
            InternetAddressList *members = internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a));
            for (int j = 0; members && j < internet_address_list_length(members); ++j) {
                InternetAddress *m = internet_address_list_get_address(members, j);
                if (INTERNET_ADDRESS_IS_MAILBOX(m))
                    out << fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(m)));
            }
        }
    }
    g_object_unref(parsed);
    // Removes empty entries, such as a mailbox with no address.
    out.removeAll(QString());
    return out;
}

// Example: "..\docs\.report.pdf" first becomes "../docs/.report.pdf". Its last component
// ".report.pdf" then loses its leading dot, giving "report.pdf".
QString safeAttachmentName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name that ends in a separator leaves an empty last component, which ends as "attachment".
    n = n.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar c : n)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            clean += c;
    clean = clean.trimmed();
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1); // no "..", no hidden files
    if (clean.isEmpty())
        return QStringLiteral("attachment");
    return shortenedFileName(clean, 255);
}

namespace {
// The longest start of text of at most maxBytes of UTF-8 that ends on a whole character.
QString cutToBytes(const QString &text, int maxBytes)
{
    // Shrinks the unit count one at a time from the full length, encoding each candidate again,
    // until its UTF-8 fits or zero units are left.
    int units = int(text.size());
    QString cut = text;
    while (units > 0 && cut.toUtf8().size() > maxBytes)
        cut = leftOnCharacterBoundary(text, --units);
    return cut;
}
} // namespace

QString shortenedFileName(const QString &name, int maxBytes)
{
    if (name.toUtf8().size() <= maxBytes)
        return name;
    // The extension stays when it is a short one; the base is cut on whole characters.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0, as in ".profile", is not an extension. An extension over 32 bytes is
    // dropped, and the whole name is cut instead.
    QString ext = dot > 0 ? name.mid(dot) : QString();
    if (ext.toUtf8().size() > 32)
        ext.clear();
    const QString base = ext.isEmpty() ? name : name.left(dot);
    // Example: a 300-byte name ending ".pdf" with maxBytes 255 keeps ".pdf" (4 bytes) and cuts the
    // base to at most 251 bytes. The base is trimmed after cutting, so the result can be shorter
    // still.
    return cutToBytes(base, maxBytes - int(ext.toUtf8().size())).trimmed() + ext;
}

QString saveAttachment(const QString &folder, const QString &name, const QByteArray &data)
{
    const QString safe = safeAttachmentName(name);
    const QFileInfo fi(safe);
    // Example: "report.tar.gz" has base "report.tar" and suffix ".gz", so the candidates are
    // "report.tar (1).gz" and so on. A name without an extension such as "notes" gets "notes (1)".
    const QString base = fi.completeBaseName().isEmpty() ? safe : fi.completeBaseName();
    const QString suffix = fi.completeBaseName().isEmpty() || fi.suffix().isEmpty()
                               ? QString() : QLatin1Char('.') + fi.suffix();
    QDir dir(folder);
    // Index 0 tries the safe name itself, so at most 10000 names are tried in all.
    for (int i = 0; i < 10000; ++i) {
        // The number goes before the extension and the whole name stays within the limit.
        const QString tail = QStringLiteral(" (%1)").arg(i) + suffix;
        const QString candidate =
            i == 0 ? safe : cutToBytes(base, 255 - int(tail.toUtf8().size())) + tail;
        const QString path = dir.filePath(candidate);
        const QFileInfo target(path);
        // A dangling link does not exist but is still a link, so it counts as taken.
        if (target.exists() || target.isSymLink()) {
            // The same content saved before: no second copy.
            QFile f(path);
            // Only a regular file that is not a link, with the same size and identical bytes, is
            // reused. Any other entry moves on to the next number.
            if (target.isFile() && !target.isSymLink() && target.size() == data.size()
                && f.open(QIODevice::ReadOnly) && f.readAll() == data)
                return path;
            continue;
        }
        // Written to a temporary file and renamed into place: a link planted under the
        // name is replaced, never written through.
        QString error;
        if (!writeFileAtomically(path, data, &error))
            throw MailError(QStringLiteral("Cannot write %1: %2").arg(path, error));
        return path;
    }
    // Reached only when all 10000 names are taken by different content.
    throw MailError(QStringLiteral("Cannot find a free file name for %1").arg(safe));
}

QString mailDateText(const QDateTime &date)
{
    // An invalid date gives an empty text.
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    const QLocale loc = QLocale::system();
    // Only the month name follows the system locale. The order of the fields and the digits are
    // fixed.
    return QStringLiteral("%1 %2 %3")
        .arg(local.toString(QStringLiteral("dd")),
             loc.monthName(local.date().month(), QLocale::ShortFormat),
             local.toString(QStringLiteral("yyyy hh:mm:ss")));
}

} // namespace quillet
