#pragma once

// A web service on 127.0.0.1 that answers as MusicBrainz does, with answers written by hand in
// the test; SONORELO_MUSICBRAINZ points the lookup at it.
#include <QElapsedTimer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <vector>

namespace fakemusicbrainz {

// One request as the server received it.
struct Request {
    QByteArray line;  // "GET /ws/2/discid/... HTTP/1.1"
    QByteArray userAgent;
    qint64 arrivedMs = 0;
};

// A web service on 127.0.0.1 giving every request the answer set last, or none at all.
class FakeService : public QObject {
  public:
    int status = 200;
    QByteArray body;
    bool silent = false;  // takes requests and never answers them
    // While redirectsLeft is above 0, each request is answered with redirectStatus and this
    // Location instead; "{n}" in it becomes the number of requests received so far, so that each
    // redirect can lead somewhere new.
    int redirectsLeft = 0;
    int redirectStatus = 302;
    QByteArray location;
    std::vector<Request> requests;
    int openConnections = 0;

    FakeService() {
        clock_.start();
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) take(socket);
        });
    }
    QString address() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }

  private:
    QTcpServer server_;
    QElapsedTimer clock_;

    void take(QTcpSocket* socket) {
        ++openConnections;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --openConnections;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray& received = pending_[socket];
            received += socket->readAll();
            if (!received.contains("\r\n\r\n")) return;
            Request request;
            const QList<QByteArray> lines = received.split('\n');
            request.line = lines.first().trimmed();
            for (const QByteArray& line : lines) {
                if (line.toLower().startsWith("user-agent:"))
                    request.userAgent = line.mid(11).trimmed();
            }
            request.arrivedMs = clock_.elapsed();
            requests.push_back(request);
            pending_.remove(socket);
            if (silent) return;
            QByteArray headers;
            int answered = status;
            if (redirectsLeft > 0) {
                --redirectsLeft;
                answered = redirectStatus;
                headers = "Location: " +
                          QByteArray(location).replace("{n}", QByteArray::number(requests.size())) +
                          "\r\n";
            }
            socket->write("HTTP/1.1 " + QByteArray::number(answered) + " Resposta\r\n" + headers +
                          "Content-Type: application/json; charset=utf-8\r\n" +
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\n" +
                          "Connection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
    QHash<QTcpSocket*, QByteArray> pending_;
};

}  // namespace fakemusicbrainz
