// The Http port on QNetworkAccessManager.
#pragma once

#include <memory>
#include <vector>

#include "core/ports/http.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace quarvel {

class QtHttp : public Http {
  public:
    QtHttp();
    ~QtHttp() override;
    QtHttp(const QtHttp&) = delete;
    QtHttp& operator=(const QtHttp&) = delete;

    // ok only for a transfer without error and a 2xx status; timeoutMs bounds the time without any bytes
    // moving.
    void get(const std::string& url, int timeoutMs, std::function<void(HttpResult)> done) override;
    void cancel() override;

  private:
    void finish(QNetworkReply* reply, const std::function<void(HttpResult)>& done);

    std::unique_ptr<QNetworkAccessManager> manager_;
    std::vector<QNetworkReply*> running_;  // owned by manager_ until finished or cancelled
};

}  // namespace quarvel
