#include "app/qt_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace quarvel {

QtHttp::QtHttp() : manager_(std::make_unique<QNetworkAccessManager>()) {}

QtHttp::~QtHttp() {
    // Replies still running die with the manager; none may call back into a caller that is going away.
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) reply->disconnect();
}

AsyncCall QtHttp::get(const std::string& url, int timeoutMs, size_t maxBytes,
                      std::function<void(HttpResult)> done) {
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    if (timeoutMs > 0) request.setTransferTimeout(timeoutMs);
    QPointer<QNetworkReply> reply = manager_->get(request);
    // A body past the cap is not read to its end: the reply holds at most one byte more than the cap and is
    // aborted as soon as its announced or received length is too long.
    reply->setReadBufferSize(static_cast<qint64>(std::min<uint64_t>(maxBytes, INT64_MAX - 1)) + 1);
    auto tooLong = std::make_shared<bool>(false);
    const auto check = [reply, maxBytes, tooLong](qint64 length) {
        if (*tooLong || length < 0 || static_cast<uint64_t>(length) <= maxBytes) return;
        *tooLong = true;
        reply->abort();  // emits finished
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, check] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) check(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [check](qint64 received, qint64) { check(received); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, tooLong, done = std::move(done)] {
        reply->disconnect();
        reply->deleteLater();
        HttpResult result;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.ok = !*tooLong && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        if (result.ok) result.body = reply->readAll().toStdString();
        // A copy: the callback may drop its handle or start the next request while this reply is torn down.
        const auto callback = done;
        if (callback) callback(std::move(result));
    });
    return AsyncCall([reply] {
        if (!reply) return;  // finished and deleted, or its manager is gone
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    });
}

}  // namespace quarvel
