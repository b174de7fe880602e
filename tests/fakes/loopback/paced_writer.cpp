#include "fakes/loopback/paced_writer.h"

namespace quarvel::test {

namespace {
// Long enough for the client's event loop to read one piece before the next is written.
constexpr int kPieceGapMs = 15;
}  // namespace

PacedWriter::PacedWriter() {
    timer_.setInterval(kPieceGapMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { writeNext(); });
}

void PacedWriter::attach(QTcpSocket* socket) {
    detach();
    socket_ = socket;
}

void PacedWriter::detach() {
    timer_.stop();
    pending_.clear();
    socket_ = nullptr;
}

void PacedWriter::write(const QByteArray& bytes) {
    if (!socket_ || bytes.isEmpty()) return;
    // Whole replies still queue behind pieces already waiting, so the order on the wire never changes.
    if (chunkSize_ == 0 && pending_.empty()) {
        socket_->write(bytes);
        return;
    }
    const auto step = static_cast<qsizetype>(chunkSize_ == 0 ? bytes.size() : chunkSize_);
    for (qsizetype at = 0; at < bytes.size(); at += step) pending_.push_back(bytes.mid(at, step));
    if (!timer_.isActive()) timer_.start();
}

void PacedWriter::writeNext() {
    if (!socket_ || pending_.empty()) {
        timer_.stop();
        return;
    }
    socket_->write(pending_.front());
    socket_->flush();
    pending_.pop_front();
    if (pending_.empty()) timer_.stop();
}

}  // namespace quarvel::test
