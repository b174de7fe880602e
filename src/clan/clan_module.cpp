/*
 * Ties the clan object's lifetime to the logon: it is created for Warcraft III products and
 * dropped for others and on disconnect. The list and the actions live as long as the module.
 */
#include "clan/clan_module.h"

namespace quarvel {

// actions_ keeps references to war3_ and list_, which are declared earlier and so are built first.
ClanModule::ClanModule(const Deps& d)
    : war3Deps_{d.bnet, d.clock, d.console, d.desktop, d.settings, d.chat, d.autoRank, list_},
      actions_({war3_, list_, d.console, d.desktop, d.settings, d.chat, d.commands}) {}

void ClanModule::ensureClan() {
    if (!war3_) war3_.emplace(war3Deps_);
}

void ClanModule::logonStarted(const Product& product) {
    list_.clear();
    if (product.warcraft3)
        ensureClan();
    else
        war3_.reset();
}

void ClanModule::OnEnterChat(const Product& product) {
    list_.enterChat(product.warcraft3);
    if (!product.warcraft3) return;
    ensureClan();
    war3_->requestClanList();
    war3_->setAcceptInvite(War3Parse::kDecline);
}

bool ClanModule::otherPacket(uint8_t id, Packet& body) { return war3_ && war3_->ParseClanInfo(body, id); }

void ClanModule::disconnected() {
    war3_.reset();
    list_.clear();
}

}  // namespace quarvel
