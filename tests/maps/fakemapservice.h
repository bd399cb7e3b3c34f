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
#include <QUrlQuery>

#include <functional>

namespace maptest {

struct Request {
    QString path;
    QUrlQuery query;
    QString value(const QString &key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
};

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
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QString serviceUrl() const { return origin() + QStringLiteral("/maps/api"); }

    std::function<Reply(const Request &)> answer = [](const Request &) { return Reply{"{}"}; };
    QList<Request> requests;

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
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QUrl url = QUrl::fromEncoded(line.value(1));
            Request request{url.path(), QUrlQuery(url.query(QUrl::FullyEncoded).replace(u'+', QStringLiteral("%20")))};
            requests << request;
            const Reply reply = answer(request);
            QPointer<QTcpSocket> alive(socket);
            QTimer::singleShot(reply.delayMs, this, [alive, reply] {
                if (!alive || alive->state() != QAbstractSocket::ConnectedState)
                    return;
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
