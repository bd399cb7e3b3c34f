// GMime (glib) comes before any Qt header: Qt's "signals" keyword clashes with glib.
#include <gmime/gmime.h>

#include "mimemessage.h"

#include "pop3client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

namespace quillet {

namespace {

void initGMime()
{
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    (void)done;
}

QString fromUtf8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

QString listText(InternetAddressList *list)
{
    if (!list || internet_address_list_length(list) == 0)
        return {};
    char *s = internet_address_list_to_string(list, nullptr, FALSE);
    const QString text = fromUtf8(s);
    g_free(s);
    return text;
}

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

MailPart partOf(GMimeObject *obj)
{
    MailPart p;
    GMimeContentType *type = g_mime_object_get_content_type(obj);
    char *mime = type ? g_mime_content_type_get_mime_type(type) : nullptr;
    p.contentType = fromUtf8(mime);
    g_free(mime);
    GMimePart *part = GMIME_PART(obj);
    const char *name = g_mime_part_get_filename(part);
    if (name || g_mime_part_is_attachment(part) || !GMIME_IS_TEXT_PART(obj)) {
        p.kind = MailPart::Attachment;
        p.fileName = fromUtf8(name);
        p.data = contentOf(part);
    } else {
        p.kind = MailPart::Text;
        char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(obj));
        p.text = fromUtf8(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        g_free(text);
    }
    return p;
}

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
    QString out = text;
    bool quoted = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == QLatin1Char('"') && (i == 0 || out[i - 1] != QLatin1Char('\\')))
            quoted = !quoted;
        else if (!quoted && out[i] == QLatin1Char(';'))
            out[i] = QLatin1Char(',');
    }
    return out.toUtf8();
}

void addList(GMimeMessage *msg, GMimeAddressType type, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    InternetAddressList *parsed = internet_address_list_parse(nullptr, listForParser(text).constData());
    if (!parsed)
        throw MailError(QStringLiteral("Invalid address list: %1").arg(text));
    internet_address_list_append(g_mime_message_get_addresses(msg, type), parsed);
    g_object_unref(parsed);
}

} // namespace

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
    m.from = listText(g_mime_message_get_from(msg));
    m.to = listText(g_mime_message_get_to(msg));
    m.cc = listText(g_mime_message_get_cc(msg));
    m.replyTo = listText(g_mime_message_get_reply_to(msg));
    m.subject = fromUtf8(g_mime_message_get_subject(msg));
    if (GDateTime *d = g_mime_message_get_date(msg))
        m.date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(d), QTimeZone::utc());

    GMimeObject *top = g_mime_message_get_mime_part(msg);
    if (top && GMIME_IS_TEXT_PART(top) && !g_mime_part_is_attachment(GMIME_PART(top))
        && !g_mime_part_get_filename(GMIME_PART(top))) {
        m.body = partOf(top).text;
    } else {
        collectParts(top, m.parts);
    }
    g_object_unref(msg);
    return m;
}

QByteArray MailMessage::build() const
{
    initGMime();
    GMimeMessage *msg = g_mime_message_new(TRUE);
    QByteArray out;
    try {
        addList(msg, GMIME_ADDRESS_TYPE_FROM, from);
        addList(msg, GMIME_ADDRESS_TYPE_REPLY_TO, replyTo.isEmpty() ? from : replyTo);
        addList(msg, GMIME_ADDRESS_TYPE_TO, to);
        addList(msg, GMIME_ADDRESS_TYPE_CC, cc);
        g_mime_message_set_subject(msg, subject.toUtf8().constData(), "utf-8");
        GDateTime *now = g_date_time_new_now_local();
        g_mime_message_set_date(msg, now);
        g_date_time_unref(now);

        GMimeTextPart *text = g_mime_text_part_new_with_subtype("plain");
        g_mime_text_part_set_text(text, body.toUtf8().constData());
        GMimeMultipart *mixed = nullptr;
        for (const MailPart &p : parts) {
            if (!mixed) {
                mixed = g_mime_multipart_new_with_subtype("mixed");
                g_mime_multipart_add(mixed, GMIME_OBJECT(text));
            }
            GMimeObject *obj = nullptr;
            if (p.kind == MailPart::Text) {
                const QString sub = p.contentType.section(QLatin1Char('/'), 1);
                GMimeTextPart *t = g_mime_text_part_new_with_subtype(
                    sub.isEmpty() ? "plain" : sub.toUtf8().constData());
                g_mime_text_part_set_text(t, p.text.toUtf8().constData());
                obj = GMIME_OBJECT(t);
            } else {
                QByteArray data = p.data;
                if (!p.sourcePath.isEmpty()) {
                    QFile f(p.sourcePath);
                    if (!f.open(QIODevice::ReadOnly))
                        throw MailError(QStringLiteral("Cannot read the attachment %1: %2")
                                            .arg(p.sourcePath, f.errorString()));
                    data = f.readAll();
                }
                GMimePart *att = g_mime_part_new_with_type("application", "octet-stream");
                GMimeStream *s = g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size()));
                GMimeDataWrapper *w = g_mime_data_wrapper_new_with_stream(s, GMIME_CONTENT_ENCODING_DEFAULT);
                g_mime_part_set_content(att, w);
                g_object_unref(w);
                g_object_unref(s);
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
    out.removeAll(QString());
    return out;
}

QString safeAttachmentName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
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
    return clean;
}

QString saveAttachment(const QString &folder, const QString &name, const QByteArray &data)
{
    const QString safe = safeAttachmentName(name);
    const QFileInfo fi(safe);
    const QString base = fi.completeBaseName().isEmpty() ? safe : fi.completeBaseName();
    const QString suffix = fi.completeBaseName().isEmpty() || fi.suffix().isEmpty()
                               ? QString() : QLatin1Char('.') + fi.suffix();
    QDir dir(folder);
    for (int i = 0; i < 10000; ++i) {
        const QString candidate = i == 0 ? safe : QStringLiteral("%1 (%2)%3").arg(base).arg(i).arg(suffix);
        const QString path = dir.filePath(candidate);
        QFile f(path);
        // NewOnly: an existing file (or a link planted there) is never written through.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (f.write(data) != data.size() || !f.flush()) {
                const QString err = f.errorString();
                f.close();
                f.remove();
                throw MailError(QStringLiteral("Cannot write %1: %2").arg(path, err));
            }
            return path;
        }
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            throw MailError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
    }
    throw MailError(QStringLiteral("Cannot find a free file name for %1").arg(safe));
}

QString mailDateText(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    const QLocale loc = QLocale::system();
    return QStringLiteral("%1 %2 %3")
        .arg(local.toString(QStringLiteral("dd")),
             loc.monthName(local.date().month(), QLocale::ShortFormat),
             local.toString(QStringLiteral("yyyy hh:mm:ss")));
}

} // namespace quillet
