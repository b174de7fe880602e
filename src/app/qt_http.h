// The Http port on QNetworkAccessManager.
#pragma once

#include <memory>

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
    [[nodiscard]] AsyncCall get(const std::string& url, int timeoutMs, size_t maxBytes,
                                std::function<void(HttpResult)> done) override;

  private:
    std::unique_ptr<QNetworkAccessManager> manager_;
};

}  // namespace quarvel
