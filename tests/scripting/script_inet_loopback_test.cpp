// "scInet" on the real downloader against a loopback server that sends far more than a script may get.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "app/qt_http.h"
#include "scripting/script_inet.h"

using namespace quarvel;

namespace {

// Answers every request with a body of `total` bytes, written as fast as the client takes them.
struct FloodingPeer {
    static constexpr qint64 kChunk = 256 * 1024;
    QTcpServer server;
    qint64 total = 0;
    qint64 written = 0;
    bool clientClosed = false;

    quint16 listen() {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::disconnected, s, [this] { clientClosed = true; });
            QObject::connect(s, &QTcpSocket::errorOccurred, s, [this] { clientClosed = true; });
            QObject::connect(s, &QTcpSocket::bytesWritten, s, [this, s](qint64) { feed(s); });
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                if (!s->readAll().contains("\r\n\r\n")) return;
                s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(total) + "\r\n\r\n");
                feed(s);
            });
        });
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }
    void feed(QTcpSocket* s) {
        if (s->bytesToWrite() > kChunk || written >= total) return;
        const qint64 n = std::min(kChunk, total - written);
        s->write(QByteArray(static_cast<int>(n), 'x'));
        written += n;
    }
};

}  // namespace

class ScriptInetLoopbackTest : public QObject {
    Q_OBJECT

  private slots:
    // A body past the cap is refused while it arrives: the bot does not hold hundreds of megabytes of a
    // download it is going to throw away.
    void aBodyPastTheCapIsCutOffWhileItArrives() {
        FloodingPeer peer;
        peer.total = 256LL * 1024 * 1024;
        const quint16 port = peer.listen();
        QtHttp http;
        std::vector<std::vector<ScriptValue>> delivered;
        ScriptInet inet(
            http, [] { return std::string("big.txt"); },
            [&](const std::string&, const std::string&, std::vector<ScriptValue> args) {
                delivered.push_back(std::move(args));
            });
        const ScriptValue started = inet.call(
            "OpenURL",
            {ScriptValue::of("http://127.0.0.1:" + std::to_string(port) + "/big"), ScriptValue::of("Done")});
        QVERIFY(started.boolean);
        QTRY_VERIFY_WITH_TIMEOUT(!delivered.empty() || peer.written >= peer.total, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!delivered.empty(), 20000);
        QCOMPARE(delivered[0].at(1).boolean, false);
        QVERIFY2(peer.written < 32LL * 1024 * 1024,
                 qPrintable(QString("the client took %1 bytes").arg(peer.written)));
    }
};

QTEST_GUILESS_MAIN(ScriptInetLoopbackTest)
#include "script_inet_loopback_test.moc"
