/*
 * Resolves a host name to its first IPv4 address without blocking. Each request gets its own
 * QObject context, parented to the lookup object, and a Request shared by the answer lambda and
 * the cancel handle. Once the answer has run, cancelling does nothing. Cancelling before the
 * answer deletes the context, and that drops the pending callback.
 */
#include "app/qt_host_lookup.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace quarvel {

namespace {

// Takes the first address that converts to IPv4, so a host with only IPv6 addresses gives nullopt.
std::optional<Ipv4Address> firstIpv4(const QList<QHostAddress>& addresses) {
    for (const QHostAddress& address : addresses) {
        bool ok = false;
        const quint32 v4 = address.toIPv4Address(&ok);
        if (ok)
            return Ipv4Address{static_cast<uint8_t>(v4 >> 24), static_cast<uint8_t>(v4 >> 16),
                               static_cast<uint8_t>(v4 >> 8), static_cast<uint8_t>(v4)};
    }
    return std::nullopt;
}

struct Request {
    QPointer<QObject> context;
    int id = -1;
    bool answered = false;
};

}  // namespace

AsyncCall QtHostLookup::lookupIpv4(const std::string& host, Done done) {
    auto request = std::make_shared<Request>();
    request->context = new QObject(this);
    // Marks the request answered before calling done, so a cancel made from inside done is a
    // no-op.
    auto answer = [request, done = std::move(done)](std::optional<Ipv4Address> address) {
        request->answered = true;
        request->context->deleteLater();
        done(address);
    };
    const QString name = QString::fromStdString(host);
    QHostAddress literal;
    if (literal.setAddress(name) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
        // A dotted address needs no name service (nor its reverse look-up), but still answers later.
        QTimer::singleShot(0, request->context, [answer, literal] { answer(firstIpv4({literal})); });
    } else {
        request->id = QHostInfo::lookupHost(
            name, request->context, [answer](const QHostInfo& info) { answer(firstIpv4(info.addresses())); });
    }
    // Also a no-op once the context is gone, for example after the lookup object that owns it was
    // destroyed. Deleting the context stops the queued timer or name-service callback from
    // running.
    return AsyncCall([request] {
        if (request->answered || !request->context) return;
        if (request->id >= 0) QHostInfo::abortHostLookup(request->id);
        delete request->context.data();
    });
}

}  // namespace quarvel
