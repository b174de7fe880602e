// The clan object on fakes: a connected in-memory chat socket, the real user database and rank system for
// clan auto-ranking, and the clan list model.
#pragma once

#include <string>
#include <vector>

#include "../bnet/connection_harness.h"
#include "../users/users_harness.h"
#include "clan/clan_module.h"
#include "core/colors.h"
#include "fakes/bytes.h"
#include "users/ranks_module.h"

namespace quarvel::test {

inline const Product& productCoded(std::string_view code) {
    for (const Product& p : kProducts)
        if (p.code == code) return p;
    throw std::logic_error("no product " + std::string(code));
}

inline Line line(const std::string& text, Color color) { return Line{{text, color}}; }

struct ClanHarness : UsersHarness {
    static constexpr uint32_t kTick = 0x01020304;

    FakeTransport bnet;
    RanksModule ranks{settings, chat, console, folder, db, safelist};
    struct NoCommands : CommandParser {
        void ParseCommand(const std::string& text, const std::string& speaker, bool console) override {
            parsed.push_back(text + "|" + speaker + "|" + (console ? "console" : "chat"));
        }
        std::string maskSecrets(const std::string& text) const override { return text; }
        std::vector<std::string> parsed;
    } commands;
    ClanModule clan{{bnet, clock, console, desktop, settings, chat, ranks.clan(), commands}};

    ClanHarness() {
        bnet.setState(SocketState::Connected);
        clock.setTick(kTick);
        clan.logonStarted(productCoded("W3XP"));
    }

    War3Parse& war3() { return *clan.war3(); }
    // One received clan packet; whether the clan object handled it.
    bool receive(uint8_t id, const std::string& body) {
        Packet p(body);
        return clan.otherPacket(id, p);
    }
    // The packets sent since the last call.
    std::vector<Bytes> sent() {
        std::vector<Bytes> out = asBytes(bnet.sent());
        bnet.clearSent();
        return out;
    }
    const std::vector<ClanListItem>& members() const { return clan.list().items(); }
};

// A member as 0x7D lists it and 0x7F reports it.
inline std::string member(std::string_view name, uint8_t rank, uint8_t status,
                          std::string_view location = "") {
    return nt(name) + static_cast<char>(rank) + static_cast<char>(status) + nt(location);
}

inline std::string memberList(const std::vector<std::string>& members) {
    std::string body = dword(7) + static_cast<char>(members.size());
    for (const std::string& m : members) body += m;
    return body;
}

}  // namespace quarvel::test
