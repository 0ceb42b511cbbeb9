#pragma once
// A tiny HTTP server on 127.0.0.1 for tests of downloads.
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A tiny HTTP server on 127.0.0.1 that answers every request from a table of paths. It runs on
// the test's thread: the download only finishes when its event processing lets the server work.
class TestServer : public QObject {
public:
  struct Answer {
    QByteArray head; // status line and headers, without the empty line
    QByteArray body;
    bool dropAfterBody = false; // close the connection although more was announced
  };
  QMap<QByteArray, Answer> answers;
  QList<QByteArray> requests;

  TestServer() {
    server.listen(QHostAddress::LocalHost);
    connect(&server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *s = server.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { Serve(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  QString Url(const char *path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
  }

private:
  QTcpServer server;
  QHash<QTcpSocket *, QByteArray> pending;

  void Serve(QTcpSocket *s) {
    QByteArray &buffer = pending[s];
    buffer += s->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
      return;
    const QByteArray request = buffer.left(end);
    buffer.clear();
    requests.append(request);
    const QByteArray path = request.split(' ').value(1);
    const Answer a = answers.value(path, Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0", {}});
    s->write(a.head + "\r\nConnection: close\r\n\r\n" + a.body);
    s->flush();
    if (a.dropAfterBody)
      QTimer::singleShot(20, s, [s] { s->abort(); });
    else
      s->disconnectFromHost();
  }
};
