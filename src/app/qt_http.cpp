#include "app/qt_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <utility>

namespace quarvel {

QtHttp::QtHttp() : manager_(std::make_unique<QNetworkAccessManager>()) {}

QtHttp::~QtHttp() {
    // Replies still running die with the manager; none may call back into a caller that is going away.
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) reply->disconnect();
}

AsyncCall QtHttp::get(const std::string& url, int timeoutMs, std::function<void(HttpResult)> done) {
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    if (timeoutMs > 0) request.setTransferTimeout(timeoutMs);
    QPointer<QNetworkReply> reply = manager_->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->disconnect();
        reply->deleteLater();
        HttpResult result;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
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
