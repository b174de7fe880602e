#include "app/qt_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace quarvel {

QtHttp::QtHttp() : manager_(std::make_unique<QNetworkAccessManager>()) {}

QtHttp::~QtHttp() { cancel(); }

void QtHttp::get(const std::string& url, int timeoutMs, std::function<void(HttpResult)> done) {
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    if (timeoutMs > 0) request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager_->get(request);
    running_.push_back(reply);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [this, reply, done = std::move(done)] { finish(reply, done); });
}

void QtHttp::cancel() {
    std::vector<QNetworkReply*> dropped;
    dropped.swap(running_);
    for (QNetworkReply* reply : dropped) {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
}

void QtHttp::finish(QNetworkReply* reply, const std::function<void(HttpResult)>& done) {
    running_.erase(std::remove(running_.begin(), running_.end(), reply), running_.end());
    reply->deleteLater();

    HttpResult result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (result.ok) result.body = reply->readAll().toStdString();
    // A copy: the callback may cancel or start the next request while this one is being torn down.
    const auto callback = done;
    if (callback) callback(std::move(result));
}

}  // namespace quarvel
