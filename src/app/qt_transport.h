// The Transport port on QTcpSocket, reporting failures with the classic socket error numbers.
#pragma once

#include <memory>

#include "core/ports/transport.h"

class QTcpSocket;
class QTimer;

namespace quarvel {

class QtTransport : public Transport {
  public:
    static constexpr int kConnectTimeoutMs = 20000;

    explicit QtTransport(int connectTimeoutMs = kConnectTimeoutMs);
    ~QtTransport() override;
    QtTransport(const QtTransport&) = delete;
    QtTransport& operator=(const QtTransport&) = delete;

    void setEvents(TransportEvents events) override;
    void connect(const std::string& host, uint16_t port) override;
    void send(std::string_view bytes) override;
    void close() override;
    [[nodiscard]] SocketState state() const override;

  private:
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError(int qtError);
    void onConnectTimeout();
    void reportError(int number, const char* description);
    // Runs an event now, or on the next pass of the event loop when raised from inside a call to this port.
    void raise(std::function<void()> event);
    void dropSocket();
    // Qt reports a reset by the peer as an orderly close; a duplicate of the descriptor lets us ask the
    // kernel which of the two it was before the connection is gone.
    void watchPeer();
    [[nodiscard]] bool resetByPeer() const;
    void releasePeerWatch();

    TransportEvents events_;
    std::unique_ptr<QTcpSocket> socket_;
    std::unique_ptr<QTimer> connectTimer_;
    int connectTimeoutMs_;
    int inCall_ = 0;         // depth of calls into this port
    unsigned session_ = 0;   // bumped by connect() and close(); stale queued events are dropped
    bool dropping_ = false;  // our own abort() is running: its signals are not events
    bool finished_ = false;  // this session already reported its close or error
    bool failed_ = false;
    int peerWatchFd_ = -1;
};

}  // namespace quarvel
