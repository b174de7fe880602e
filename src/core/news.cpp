#include "core/news.h"

#include "core/colors.h"

namespace quarvel {

void News::getNewsFromInet() {
    request_.cancel();
    console_.AddChat("Attempting to download news...", colors::White);
    fetch(settings_.NewsServer1, [this](std::string first) {
        if (!first.empty()) {
            show(first);
            return;
        }
        console_.AddChat("Unable to contact Quarvel news server 1.", colors::Red);
        fetch(settings_.NewsServer2, [this](std::string second) { show(second); });
    });
}

void News::fetch(const std::string& server, std::function<void(std::string)> done) {
    if (server.empty()) {  // no address counts as a server that cannot be reached
        done({});
        return;
    }
    const std::string url = server + (server.back() == '/' ? "" : "/") + "news.txt";
    // The handle is replaced before the answer is handed on, so the second request it may start is kept.
    request_ = http_.get(url, kTimeoutMs, kMaxNewsBytes, [this, done = std::move(done)](HttpResult r) {
        request_.release();
        done(r.ok ? std::move(r.body) : std::string{});
    });
}

void News::show(const std::string& news) {
    if (news.empty()) {
        console_.AddChat("Unable to contact either Quarvel news server.", colors::Red);
        return;
    }
    console_.AddChat("News: \r\n" + news, colors::Yellow);
}

}  // namespace quarvel
