/*
 * Runs a local HTTP responder for tests. It listens on a localhost port the system picks and reads
 * only the request line of each connection into a Request, which it appends to requests. It then
 * asks the answer function for a Reply and writes that reply after the reply's delay, closing the
 * connection afterwards. The answer and requests members are public and shared by every
 * connection, so a test sets or clears them before each case and reads requests afterwards,
 * directly or through requestsTo, to see what the client sent.
 */
#pragma once
// A small HTTP server on 127.0.0.1 that answers like the map web service (and serves
// map tiles): each request is recorded and answered by a function the test sets. The
// query is read as the real service reads it, '+' included as a blank.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace maptest {

// One recorded request: the decoded path and the query items in the order they arrived, with
// duplicate keys kept.
struct Request {
    QString path;
    QList<QPair<QString, QString>> items; // decoded as a web server decodes a form query

    // Returns the value of the first item with this key, or a null QString when the key is absent;
    // use has() to tell an absent key from an empty value.
    QString value(const QString &key) const
    {
        for (const auto &item : items)
            if (item.first == key)
                return item.second;
        return {};
    }
    bool has(const QString &key) const
    {
        for (const auto &item : items)
            if (item.first == key)
                return true;
        return false;
    }

    // The '+' signs are replaced before percent-decoding, so a raw '+' becomes a blank while an
    // encoded %2B survives as '+'. For example, "a+b%2Bc" becomes "a b+c". The part is taken by
    // value so replace can change it in place.
    static QString decode(QByteArray part)
    {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' ')));
    }
    static Request fromTarget(const QByteArray &target)
    {
        // Splits at the first '?'. For example, "/x?a=1&b" gives path "/x" and the items (a, "1")
        // and (b, null): a pair without '=' gets a null value.
        const int q = target.indexOf('?');
        Request r{decode(target.left(q < 0 ? target.size() : q)), {}};
        if (q >= 0)
            for (const QByteArray &pair : target.mid(q + 1).split('&')) {
                const int eq = pair.indexOf('=');
                r.items.append({decode(pair.left(eq < 0 ? pair.size() : eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1))});
            }
        return r;
    }
};

// By default a reply is a 200 JSON answer sent at once; delayMs is the wait in milliseconds before
// it is written.
struct Reply {
    QByteArray body;
    int delayMs = 0;
    int status = 200;
    QByteArray contentType = "application/json";
};

class FakeMapService : public QObject {
public:
    FakeMapService()
    {
        // Port 0 lets the system choose a free port; origin() reads the chosen port back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since one newConnection signal may stand for
            // several.
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QString serviceUrl() const { return origin() + QStringLiteral("/maps/api"); }

    // The default answer is an empty JSON object for every request.
    std::function<Reply(const Request &)> answer = [](const Request &) { return Reply{"{}"}; };
    QList<Request> requests;

    // Matches on the end of the decoded path, so "directions/json" finds the request whatever the
    // prefix.
    QList<Request> requestsTo(const QString &pathEnd) const
    {
        QList<Request> found;
        for (const Request &r : requests)
            if (r.path.endsWith(pathEnd))
                found << r;
        return found;
    }

    static Reply json(const QJsonObject &o, int delayMs = 0)
    {
        return Reply{QJsonDocument(o).toJson(QJsonDocument::Compact), delayMs};
    }

private:
    void serve(QTcpSocket *socket)
    {
        // The buffer is shared through a pointer so that every readyRead call on this socket
        // appends to the same bytes.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Waits for the end of the headers. Only the request line is parsed, and any body is
            // ignored.
            if (!buffer->contains("\r\n\r\n"))
                return;
            // A request line looks like "GET /path?query HTTP/1.1". If it is malformed, value(1)
            // gives an empty target and so an empty path.
            const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const Request request = Request::fromTarget(line.value(1));
            // The request is recorded before answer runs, so the answer function already sees it
            // in requests.
            requests << request;
            const Reply reply = answer(request);
            // The socket deletes itself on disconnect, so the delayed write checks through
            // QPointer that it still exists and is connected.
            QPointer<QTcpSocket> alive(socket);
            QTimer::singleShot(reply.delayMs, this, [alive, reply] {
                if (!alive || alive->state() != QAbstractSocket::ConnectedState)
                    return;
                // The reason phrase is a fixed "X". The Content-Length together with Connection:
                // close and the disconnect mark the end of the reply for the client.
                alive->write("HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.contentType
                             + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
                             + "\r\nConnection: close\r\n\r\n" + reply.body);
                alive->disconnectFromHost();
            });
        });
    }

    QTcpServer m_server;
};

} // namespace maptest
