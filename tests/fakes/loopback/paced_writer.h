// Writes a fake server's replies to its client, whole or cut into pieces a few milliseconds apart, so the
// client's reassembly meets packets split across arrivals.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <cstddef>
#include <deque>

namespace quarvel::test {

class PacedWriter {
  public:
    PacedWriter();

    void attach(QTcpSocket* socket);
    void detach();

    // 0 writes each reply whole; n > 0 writes it in pieces of n bytes, one write per timer tick.
    void setChunkSize(std::size_t bytes) { chunkSize_ = bytes; }
    void write(const QByteArray& bytes);
    bool idle() const { return pending_.empty(); }

  private:
    void writeNext();

    QPointer<QTcpSocket> socket_;
    std::size_t chunkSize_ = 0;
    std::deque<QByteArray> pending_;
    QTimer timer_;
};

}  // namespace quarvel::test
