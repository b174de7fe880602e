/*
 * Exercises the Qt-backed timers, TCP transport and HTTP client against real loopback sockets,
 * checking only what their callbacks report and when. EventLog turns transport callbacks into an
 * ordered list of strings, Peer and HttpPeer play the far end with a QTcpServer, and unusedPort
 * supplies a port with no listener for refusals. Every result arrives asynchronously, so each test
 * starts an action, spins the event loop with QTRY_* (which retries up to its default 5-second
 * limit), and ends with a short qWait to show that no late extra callback arrives.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/qt_http.h"
#include "app/qt_timers.h"
#include "app/qt_transport.h"

using namespace quarvel;

namespace {

// What a transport reported, in order: "connected", "data:<bytes>", "closed", "error:<number> <text>".
struct EventLog {
    // Holds at most one "data" entry per run of consecutive data callbacks, so the expected
    // sequence does not depend on how TCP splits the stream.
    std::vector<std::string> events;
    std::string data;  // data events joined, since TCP may cut them anywhere

    // The lambdas capture this, so the EventLog must stay at the same address for as long as the
    // transport may call them.
    TransportEvents handlers() {
        TransportEvents e;
        e.connected = [this] { events.push_back("connected"); };
        e.data = [this](std::string_view bytes) {
            // Example: chunks "hello\0world" then "bye" give one "data" entry and a 14-byte data
            // string, while a data callback after "closed" would start a new entry.
            if (events.empty() || events.back() != "data") events.push_back("data");
            data += bytes;
        };
        e.closed = [this] { events.push_back("closed"); };
        e.error = [this](int number, std::string text) {
            events.push_back("error:" + std::to_string(number) + " " + text);
        };
        return e;
    }
};

// A port on 127.0.0.1 that nobody listens on.
quint16 unusedPort() {
    // Binds an ephemeral loopback port and returns its number; the probe closes when the function
    // returns, leaving that port without a listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

struct Peer {
    QTcpServer server;
    QTcpSocket* socket = nullptr;

    // Returns the ephemeral port the OS assigned on 127.0.0.1.
    quint16 listen() {
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }
    bool accept() {
        // Blocks for up to 5000 ms for the client's connection unless one is already queued; the
        // accepted socket is a child of server and is destroyed with it.
        if (!server.hasPendingConnections() && !server.waitForNewConnection(5000)) return false;
        socket = server.nextPendingConnection();
        return socket != nullptr;
    }
};

// Answers every request with one fixed HTTP response, or never when `response` is empty.
struct HttpPeer {
    QTcpServer server;
    QByteArray response;
    int requests = 0;

    quint16 listen() {
        // Each readAll drains whatever has arrived, and a request is counted once a chunk holds
        // the blank line that ends the headers. With an empty response the connection stays open,
        // so the client can only end the request through its own time limit or a cancel.
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                if (!s->readAll().contains("\r\n\r\n")) return;
                ++requests;
                if (response.isEmpty()) return;
                s->write(response);
                // disconnectFromHost closes only after the written response has been sent, so the
                // client gets the full reply followed by an orderly close.
                s->disconnectFromHost();
            });
        });
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }
};

// Example: httpResponse("200 OK", "x") gives "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection:
// close\r\n\r\nx".
QByteArray httpResponse(const char* status, const QByteArray& body) {
    return QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

class QtPortsTest : public QObject {
    Q_OBJECT

  private slots:
    // Covers three rules. An enabled timer with interval 0 stays silent, a new interval on a
    // disabled timer does not start it, and setting interval 0 on an enabled timer stops it.
    void timerTicksOnlyWhileEnabledWithAnInterval() {
        QtTimers timers;
        int ticks = 0;
        std::unique_ptr<Timer> t = timers.createTimer("sectimer", [&] { ++ticks; });
        QVERIFY(!t->enabled());
        QCOMPARE(t->interval(), 0u);

        t->setEnabled(true);  // interval 0: stopped, not a busy loop
        QTest::qWait(30);
        QCOMPARE(ticks, 0);

        t->setInterval(5);
        // With a 5 ms interval, at least two ticks must arrive within QTRY's wait once the timer
        // is both enabled and has an interval.
        QTRY_VERIFY(ticks >= 2);

        t->setEnabled(false);
        const int stoppedAt = ticks;
        QTest::qWait(30);
        QCOMPARE(ticks, stoppedAt);

        t->setInterval(5);  // a disabled timer stays quiet after a new interval
        QTest::qWait(30);
        QCOMPARE(ticks, stoppedAt);
        QCOMPARE(t->interval(), 5u);

        t->setEnabled(true);
        t->setInterval(0);
        QTest::qWait(30);
        QCOMPARE(ticks, stoppedAt);
    }

    void destroyingATimerStopsIt() {
        QtTimers timers;
        int ticks = 0;
        std::unique_ptr<Timer> t = timers.createTimer("a", [&] { ++ticks; });
        t->setInterval(5);
        t->setEnabled(true);
        t.reset();
        QTest::qWait(30);
        QCOMPARE(ticks, 0);

        // A tick handler may destroy its own timer, as a one-shot does.
        std::unique_ptr<Timer> once;
        int onceTicks = 0;
        once = timers.createTimer("once", [&] {
            ++onceTicks;
            // Resetting the unique_ptr from inside the callback destroys the timer while its tick
            // is being delivered; onceTicks staying at 1 shows that no further tick fires.
            once.reset();
        });
        once->setInterval(5);
        once->setEnabled(true);
        QTRY_VERIFY(!once);
        QTest::qWait(30);
        QCOMPARE(onceTicks, 1);
    }

    void transportTalksBothWaysAndReportsThePeerClosing() {
        Peer peer;
        const quint16 port = peer.listen();
        QtTransport transport;
        EventLog log;
        transport.setEvents(log.handlers());
        QCOMPARE(transport.state(), SocketState::Closed);

        transport.connect("127.0.0.1", port);
        QVERIFY(log.events.empty());  // never from inside the call
        QTRY_COMPARE(log.events, std::vector<std::string>({"connected"}));
        QCOMPARE(transport.state(), SocketState::Connected);
        QVERIFY(peer.accept());

        // The length constructor keeps the embedded zero byte, which a C-string constructor would
        // treat as the end of the string.
        transport.send(std::string("\xFF\x0E\x00\x05", 4));
        QTRY_COMPARE(peer.socket->bytesAvailable(), qint64{4});
        QCOMPARE(peer.socket->readAll(), QByteArray("\xFF\x0E\x00\x05", 4));

        // Two writes followed by an orderly close must appear as one data run and then closed,
        // with every byte intact, including the zero.
        peer.socket->write(QByteArray("hello\0world", 11));
        peer.socket->write("bye");
        peer.socket->disconnectFromHost();
        QTRY_COMPARE(log.events, std::vector<std::string>({"connected", "data", "closed"}));
        QCOMPARE(log.data, std::string("hello\0worldbye", 14));
        QCOMPARE(transport.state(), SocketState::Closed);
        QTest::qWait(20);
        QCOMPARE(log.events.size(), size_t{3});  // no error after the close
    }

    void aResetByThePeerIsAnErrorNotAClose() {
        Peer peer;
        const quint16 port = peer.listen();
        QtTransport transport;
        EventLog log;
        transport.setEvents(log.handlers());
        transport.connect("127.0.0.1", port);
        QTRY_COMPARE(log.events, std::vector<std::string>({"connected"}));
        QVERIFY(peer.accept());
        // Closing with a zero linger time sends a reset instead of an orderly close.
        const linger abortive{1, 0};
        QCOMPARE(setsockopt(static_cast<int>(peer.socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                            &abortive, sizeof abortive),
                 0);
        // Only the last event is checked, because the written byte may or may not be reported
        // before the reset.
        peer.socket->write("x");
        peer.socket->flush();
        peer.socket->close();
        QTRY_COMPARE(log.events.back(), std::string("error:10054 Connection is reset by remote side"));
        // A reset leaves the transport in Error, whereas the orderly close in the previous test
        // ends in Closed.
        QCOMPARE(transport.state(), SocketState::Error);
    }

    // Each row gives a host and port whose connect must fail, plus the single event string it must
    // produce; port 0 fails the same way as a refused port.
    void failedConnects_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("event");
        QTest::newRow("refused") << "127.0.0.1" << int(unusedPort())
                                 << "error:10061 Connection is forcefully rejected";
        QTest::newRow("port 0") << "127.0.0.1" << 0 << "error:10061 Connection is forcefully rejected";
        QTest::newRow("empty host") << "" << 6112
                                    << "error:11004 Valid name, no data record of requested type";
    }
    void failedConnects() {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, event);
        QtTransport transport;
        EventLog log;
        transport.setEvents(log.handlers());
        transport.connect(host.toStdString(), static_cast<uint16_t>(port));
        // Even failures known at once, such as an empty host, must be reported later from the
        // event loop and never during connect.
        QVERIFY(log.events.empty());
        QTRY_COMPARE(log.events, std::vector<std::string>({event.toStdString()}));
        QCOMPARE(transport.state(), SocketState::Error);
        transport.send("ignored");  // nothing to send on, and no crash

        // close moves an Error transport to Closed without raising a closed event, which the final
        // size check of 1 confirms.
        transport.close();
        QCOMPARE(transport.state(), SocketState::Closed);
        QTest::qWait(20);
        QCOMPARE(log.events.size(), size_t{1});
    }

    void connectTimeOutIsError10060() {
        // A listener whose accept queue is full drops further handshakes, so a connect to it hangs.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0);
        QVERIFY(::listen(fd, 0) == 0);
        QVERIFY(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0);
        const quint16 port = ntohs(addr.sin_port);
        std::vector<std::unique_ptr<QTcpSocket>> fillers;
        for (int i = 0; i < 3; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        // The wait lets the filler handshakes complete before the transport tries, so the queue is
        // already full when it does.
        QTest::qWait(50);

        // The constructor argument is far below QTRY's 5-second limit, so the timeout error has to
        // come from the transport and not from the test giving up.
        QtTransport transport(200);
        EventLog log;
        transport.setEvents(log.handlers());
        transport.connect("127.0.0.1", port);
        QTRY_COMPARE(log.events, std::vector<std::string>({"error:10060 Connection timed out"}));
        QCOMPARE(transport.state(), SocketState::Error);
        QTest::qWait(50);
        // No further event, such as a late connected, may follow the timeout.
        QCOMPARE(log.events.size(), size_t{1});
        ::close(fd);
    }

    void ourOwnCloseRaisesNoEvent() {
        Peer peer;
        const quint16 port = peer.listen();
        QtTransport transport;
        EventLog log;
        transport.setEvents(log.handlers());
        transport.connect("127.0.0.1", port);
        QTRY_COMPARE(log.events.size(), size_t{1});
        QVERIFY(peer.accept());
        QSignalSpy peerGone(peer.socket, &QTcpSocket::disconnected);

        // Data sent just before close still reaches the peer and the peer sees the disconnect, yet
        // our own handlers get nothing after connected.
        transport.send("last words");
        transport.close();
        QCOMPARE(transport.state(), SocketState::Closed);
        QTRY_COMPARE(peerGone.count(), 1);
        QCOMPARE(peer.socket->readAll(), QByteArray("last words"));
        QTest::qWait(20);
        QCOMPARE(log.events, std::vector<std::string>({"connected"}));

        // Closing while connecting drops the pending connect too.
        transport.connect("127.0.0.1", unusedPort());
        transport.close();
        // The 20 ms wait gives a refusal from the unused port time to arrive, so a missing event
        // shows that close dropped the pending attempt.
        QTest::qWait(20);
        QCOMPARE(log.events, std::vector<std::string>({"connected"}));
    }

    void reconnectFromInsideAnEventIsSafe() {
        Peer peer;
        const quint16 port = peer.listen();
        QtTransport transport;
        EventLog log;
        TransportEvents events = log.handlers();
        // Replaces the error handler so the first error starts a new connect from inside the
        // callback; the size check keeps later errors from reconnecting again.
        events.error = [&](int number, std::string) {
            log.events.push_back("error:" + std::to_string(number));
            if (log.events.size() == 1) transport.connect("127.0.0.1", port);
        };
        transport.setEvents(events);
        transport.connect("127.0.0.1", unusedPort());
        // The nested connect must work: the refusal is followed by connected from the new attempt.
        QTRY_COMPARE(log.events, std::vector<std::string>({"error:10061", "connected"}));
    }

    // Only a 2xx status gives ok together with the body. Error statuses and a reply that is not
    // HTTP give not ok and an empty body, even when the server sent one.
    void httpGetAnswers_data() {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("200 with news")
            << httpResponse("200 OK", "News\r\nline") << true << QByteArray("News\r\nline");
        QTest::newRow("200 empty") << httpResponse("200 OK", "") << true << QByteArray();
        QTest::newRow("404") << httpResponse("404 Not Found", "missing") << false << QByteArray();
        QTest::newRow("500") << httpResponse("500 Oops", "x") << false << QByteArray();
        QTest::newRow("garbage") << QByteArray("not http at all\r\n\r\n") << false << QByteArray();
    }
    void httpGetAnswers() {
        QFETCH(QByteArray, response);
        QFETCH(bool, ok);
        QFETCH(QByteArray, body);
        HttpPeer peer;
        peer.response = response;
        const quint16 port = peer.listen();
        QtHttp http;
        std::vector<HttpResult> results;
        // The handle must stay alive until the answer arrives, because destroying it cancels the
        // request; the second argument is the time limit, as the 50 in the failures test shows.
        const AsyncCall call = http.get("http://127.0.0.1:" + std::to_string(port) + "/news.txt", 5000,
                                        1 << 20, [&](HttpResult r) { results.push_back(std::move(r)); });
        QTRY_COMPARE(results.size(), size_t{1});
        QCOMPARE(results[0].ok, ok);
        QCOMPARE(QByteArray::fromStdString(results[0].body), body);
        // The callback must run exactly once per request.
        QTest::qWait(20);
        QCOMPARE(results.size(), size_t{1});
    }

    void httpFailuresAndCancel() {
        QtHttp http;
        std::vector<HttpResult> results;
        auto collect = [&](HttpResult r) { results.push_back(std::move(r)); };

        AsyncCall refused =
            http.get("http://127.0.0.1:" + std::to_string(unusedPort()) + "/", 5000, 1 << 20, collect);
        QTRY_COMPARE(results.size(), size_t{1});
        QVERIFY(!results[0].ok);

        HttpPeer silent;  // takes the request, never answers
        const std::string url = "http://127.0.0.1:" + std::to_string(silent.listen()) + "/news.txt";
        // The 50 ms limit is what ends the wait on a server that never answers.
        AsyncCall timedOut = http.get(url, 50, 1 << 20, collect);
        QTRY_COMPARE(results.size(), size_t{2});
        QVERIFY(!results[1].ok);

        // Cancelling one request leaves the other running: it still times out and answers.
        AsyncCall cancelled = http.get(url, 5000, 1 << 20, collect);
        AsyncCall other = http.get(url, 100, 1 << 20, collect);
        // Waiting until the server has seen all three requests (timedOut, cancelled, other)
        // ensures the cancel hits a request that was already sent.
        QTRY_COMPARE(silent.requests, 3);
        cancelled.cancel();
        // Only other reports, after its 100 ms limit; the 50 ms wait afterwards shows that the
        // cancelled request stays silent.
        QTRY_COMPARE(results.size(), size_t{3});
        QVERIFY(!results[2].ok);
        QTest::qWait(50);
        QCOMPARE(results.size(), size_t{3});
        {
            AsyncCall dropped = http.get(url, 50, 1 << 20, collect);  // destroying the handle cancels it
        }
        // 150 ms is three times the dropped request's 50 ms limit, so any callback from it would
        // have arrived by now.
        QTest::qWait(150);
        QCOMPARE(results.size(), size_t{3});
    }
};

// Runs with a QCoreApplication, since timers and sockets need only the event loop and no GUI.
QTEST_GUILESS_MAIN(QtPortsTest)
#include "qt_ports_test.moc"
