/*
 * Test doubles for the desktop and HTTP ports. The desktop records each prompt or question and
 * queues its answer callback for the test to call. The HTTP fake queues each GET until answer()
 * resolves the oldest one. Each GET returns an AsyncCall that removes its request by id and counts
 * the removal in cancels.
 */
#include "fakes/fake_desktop.h"

namespace quarvel::test {

void FakeDesktop::inputBox(const std::string& prompt, const std::string&, const std::string&,
                           std::function<void(std::optional<std::string>)> answer) {
    // prompts is shared with yesNoBox, so its indices line up with pendingInputs only when no
    // question was asked in between.
    prompts.push_back(prompt);
    pendingInputs.push_back(std::move(answer));
}

void FakeDesktop::yesNoBox(const std::string& question, const std::string& title,
                           std::function<void(bool)> answer) {
    prompts.push_back(question);
    questionTitles.push_back(title);
    pendingQuestions.push_back(std::move(answer));
}

AsyncCall FakeHttp::get(const std::string& url, int timeoutMs, size_t maxBytes,
                        std::function<void(HttpResult)> done) {
    requested.push_back(url);
    // Ids start at 1 and rise with each call, so a handle still finds its own request after older
    // ones were answered and the vector shifted.
    const int id = ++nextId_;
    pending.push_back(Request{url, timeoutMs, maxBytes, std::move(done), id});
    // The handle holds a weak_ptr to self_, not this, so once the fake is destroyed lock() fails
    // and the handle does nothing.
    return AsyncCall([weak = std::weak_ptr<FakeHttp*>(self_), id] {
        const auto self = weak.lock();
        if (!self) return;
        auto& p = (*self)->pending;
        // An answered request is already gone from pending, so cancelling it finds nothing and
        // leaves cancels unchanged.
        for (auto it = p.begin(); it != p.end(); ++it) {
            if (it->id != id) continue;
            p.erase(it);
            ++(*self)->cancels;
            return;
        }
    });
}

void FakeHttp::answer(HttpResult result) {
    if (pending.empty()) return;
    // The callback is moved out and its entry erased before the call, so a callback that starts a
    // new get() finds its request queued behind the others.
    auto done = std::move(pending.front().done);
    pending.erase(pending.begin());
    done(std::move(result));
}

}  // namespace quarvel::test
