// The news text shown at start-up and from the menu, fetched from two servers in turn.
#pragma once

#include <cstddef>

#include "core/bot_settings.h"
#include "core/console.h"
#include "core/ports/async_call.h"
#include "core/ports/http.h"

namespace quarvel {

class News {
  public:
    static constexpr int kTimeoutMs = 5000;
    static constexpr size_t kMaxNewsBytes = 1 << 20;  // the news is a few lines; never hold more

    News(Http& http, Console& console, const BotSettings& settings)
        : http_(http), console_(console), settings_(settings) {}

    // Starts the download, dropping one still running; the console lines follow as the answers arrive.
    void getNewsFromInet();

  private:
    void fetch(const std::string& server, std::function<void(std::string)> done);
    void show(const std::string& news);

    Http& http_;
    Console& console_;
    const BotSettings& settings_;
    AsyncCall request_;  // the download in flight; gone with this object
};

}  // namespace quarvel
