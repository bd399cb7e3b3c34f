#include "smtpsender.h"

#include "pop3client.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace quillet {

namespace {

// Read cursor over the message: data stays owned by the caller of send, and offset counts the
// bytes already handed to curl.
struct Upload {
    const QByteArray *data;
    qsizetype offset = 0;
};

// curl's read callback: it copies at most size*nitems bytes from the cursor and advances it, and
// returning 0 once offset reaches the end tells curl the upload is over. E.g. 1000 bytes with a
// 16384-byte buffer go in one call, and the next call returns 0.
size_t readChunk(char *buffer, size_t size, size_t nitems, void *userdata)
{
    auto *u = static_cast<Upload *>(userdata);
    const qsizetype left = u->data->size() - u->offset;
    const qsizetype n = qMin<qsizetype>(left, qsizetype(size * nitems));
    if (n > 0) {
        std::memcpy(buffer, u->data->constData() + u->offset, size_t(n));
        u->offset += n;
    }
    return size_t(n);
}

void initCurl()
{
    // A function-local static is initialised exactly once, even when first calls run concurrently,
    // so curl_global_init is not repeated.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

} // namespace

void SmtpSender::send(const QString &from, const QStringList &recipients, const QByteArray &raw) const
{
    initCurl();
    if (recipients.isEmpty())
        throw MailError(QStringLiteral("No recipient address"));
    // The handle and, below, the recipient list are released by their deleters on every exit path,
    // including the throws after the transfer.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw MailError(QStringLiteral("Cannot start the mail transfer"));
    CURL *c = curl.get();

    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"), host)
                               .arg(port).toUtf8();
    const QByteArray fromAddr = "<" + from.toUtf8() + ">";
    const QByteArray user = userName.toUtf8();
    const QByteArray pass = password.toUtf8();
    const QByteArray ca = caFile.toUtf8();
    // curl writes its detailed message here on failure, so the buffer must stay alive until
    // curl_easy_perform returns.
    char errbuf[CURL_ERROR_SIZE] = {0};

    curl_slist *rcpt = nullptr;
    for (const QString &r : recipients)
        rcpt = curl_slist_append(rcpt, ("<" + r.toUtf8() + ">").constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptGuard(rcpt, curl_slist_free_all);

    Upload upload{&raw};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, fromAddr.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(raw.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    // A server that stops answering ends the send after the time-out, not never.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The transfer aborts when under 1 byte/s flows for this many seconds: 30000 ms gives 30 s,
    // and anything under 1000 ms still gives 1 s.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(qMax(1, timeoutMs / 1000)));
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without implicit TLS, STARTTLS is attempted and the session stays plain if the server does
    // not offer it.
    if (!implicitTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!caFile.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    if (authenticate) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
    }
    // Blocks until the whole message is sent or an error or time-out ends the transfer.
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        long response = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response);
        // Prefers curl's detailed buffer text over the generic code text; a server reply code such
        // as 550 is appended when one was received.
        QString text = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc));
        if (response > 0)
            text += QStringLiteral(" (server answer %1)").arg(response);
        throw MailError(QStringLiteral("Sending mail through %1 failed: %2").arg(host, text));
    }
}

} // namespace quillet
