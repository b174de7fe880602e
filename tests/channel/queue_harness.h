// The outgoing queue on the virtual clock, sending into a recorded chat connection that may enforce a
// server's line quota and answer drops with error events a moment later, as a server does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../core/console_harness.h"
#include "bnet/chat_connection.h"
#include "channel/outgoing_queue.h"
#include "core/products.h"
#include "fakes/server_quota.h"

namespace quarvel::test {

struct RecordedChat : ChatConnection {
    struct Sent {
        uint32_t at;
        std::string line;
        bool operator==(const Sent&) const = default;
    };
    explicit RecordedChat(const Clock& c) : clock(c) {}

    void Send(std::string_view line) override {
        sent.push_back({clock.tickCount(), std::string(line)});
        if (!server || closed) return;
        const ServerQuota::Result r = server->receive(uint64_t{clock.tickCount()} + serverClockOffset, line);
        switch (r.verdict) {
            case ServerQuota::Verdict::Accepted:
                accepted.emplace_back(line);
                break;
            case ServerQuota::Verdict::Disconnect:
                closed = true;
                break;
            default:
                errors.push_back(r.error);
                if (answerDuringSend)
                    answerDuringSend(r.error);
                else
                    pendingErrors.push_back(r.error);
                break;
        }
    }
    const Product& product() const override { return productOf(productCode); }

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Sent& s : sent) out.push_back(s.line);
        return out;
    }
    std::vector<uint32_t> times() const {
        std::vector<uint32_t> out;
        for (const Sent& s : sent) out.push_back(s.at);
        return out;
    }

    const Clock& clock;
    std::string productCode = "RATS";
    std::vector<Sent> sent;
    // With a server: what it let through, the error texts it answered, whether it hung up.
    std::optional<ServerQuota> server;
    uint64_t serverClockOffset = 0;
    std::vector<std::string> accepted;
    std::vector<std::string> errors;
    std::vector<std::string> pendingErrors;
    bool closed = false;
    // Set: an error event reaches the bot while the line is still being sent.
    std::function<void(const std::string&)> answerDuringSend;
};

struct RecordedScripts : ScriptSwitch {
    void setScriptingOn(bool on) override { calls.push_back(on); }
    std::vector<bool> calls;
};

struct QueueHarness : ConsoleHarness {
    ChatState chat;
    BotConfig config;
    IniFiles ini{folder};
    RecordedScripts scripts;
    RecordedChat net{clock};
    std::vector<uint32_t> randomAsked;
    uint32_t randomValue = 500;
    OutgoingQueue queue{
        {net, chat, console, clock, clock, settings, config, ini, scripts, [this](uint32_t max) {
             randomAsked.push_back(max);
             return randomValue;
         }}};

    QueueHarness() {
        chat.ChatReady = true;
        chat.BotName = "QuarvelBot";
    }

    // Moves time on in small steps; the server's error events arrive after the step that caused them.
    void run(uint64_t ms, uint64_t step = 10) {
        for (uint64_t done = 0; done < ms; done += step) {
            clock.advance(std::min(step, ms - done));
            deliverErrors();
        }
    }
    void deliverErrors() {
        while (!net.pendingErrors.empty()) {
            const std::string text = net.pendingErrors.front();
            net.pendingErrors.erase(net.pendingErrors.begin());
            queue.onServerError(text);
        }
    }
    std::vector<Line> shown() const { return view.linesWithoutStamps(); }
    std::vector<std::string> queued() const {
        std::vector<std::string> out;
        for (const QueueSlot& s : queue.lineSlots())
            if (s.priority != 0) out.push_back(s.text);
        return out;
    }
    std::vector<std::string> bans() const {
        std::vector<std::string> out;
        for (const std::string& b : queue.banSlots())
            if (!b.empty()) out.push_back(b);
        return out;
    }
};

inline std::string repeated(char c, size_t n) { return std::string(n, c); }

}  // namespace quarvel::test
