#include "bnet/connection_manager.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstring>

#include "bnet/hash_files.h"
#include "core/colors.h"

namespace quarvel {
namespace {

using namespace colors;

constexpr const char* kDnsHelp =
    "This is a DNS Error. Cannot translate the hostname to an IP address.  Make sure you are connected to "
    "the "
    "Internet or try using IP addresses instead of hostnames.";

}  // namespace

void numericIpv4(const std::string& host, std::function<void(Ipv4Address)> done) {
    in_addr numeric{};
    if (inet_pton(AF_INET, host.c_str(), &numeric) != 1) return done(std::nullopt);
    std::array<uint8_t, 4> out{};
    std::memcpy(out.data(), &numeric.s_addr, 4);
    done(out);
}

ConnectionManager::ConnectionManager(const Deps& deps)
    : d_(deps),
      auth_(logon_, deps.settings, deps.config, deps.console, deps.packets, deps.keys, deps.folder, *this),
      tcp_(logon_, deps.chat, deps.console, deps.packets, deps.keys, auth_, *this, deps.clock, deps.desktop,
           deps.bnet),
      cutter_([this](std::string_view packet) { tcp_.ParseBNET(packet); }) {
    Timer1_ = d_.timers.createTimer("Timer1", [this] { onTimer1(); });
    Timer1_->setInterval(10000);
    tcp_.hooks().rearmWatchdog = [this] {
        Timer1_->setInterval(20000);
        Timer1_->setEnabled(true);
    };
    d_.bnet.setEvents(TransportEvents{
        [this] { onBnetConnected(); },
        [this](std::string_view bytes) { onBnetData(bytes); },
        [this] { onBnetClosed(); },
        [this](int number, std::string description) { onBnetError(number, description); },
    });
    d_.bnls.setEvents(TransportEvents{
        [this] { onBnlsConnected(); },
        [this](std::string_view bytes) { auth_.ParseBNLS(bytes); },
        [this] { onBnlsClosed(); },
        [this](int number, std::string description) { onBnlsError(number, description); },
    });
}

ConnectionManager::~ConnectionManager() {
    d_.bnet.setEvents({});
    d_.bnls.setEvents({});
}

void ConnectionManager::setTitle(const std::string& title) { d_.desktop.setWindowTitle(title); }

void ConnectionManager::Connect() {
    Timer1_->setEnabled(false);
    d_.console.AddChat("BNET: Disconnected.", Orange);
    d_.console.AddChat("Attempting to connect...", Cyan);
    d_.bnet.close();
    d_.bnls.close();
    resetLogon();  // our own close raises no event, so what the old connection set is cleared here
    setTitle("Quarvel - (Connecting...)");

    const BotConfig& c = d_.config;
    if (!c.usebnls) {
        const HashFileCheck files = checkHashFiles(c.product, d_.folder);
        if (!files.knownProduct) {
            d_.console.AddChat("[" + c.product + "] Invalid product...", Red);
            return;
        }
        if (!files.missing.empty()) {
            d_.console.AddChat("The following hash files are missing:", Orange, true);
            d_.console.AddChat(files.joined(), Red, true);
            d_.console.AddChat(
                ". Use BNLS or obtain the required files and place them in the correct folder.", Orange);
            return;
        }
    }
    const auto refuse = [&](const char* what) {
        d_.console.AddChat(
            std::string("Please enter a ") + what + " Before connecting to prevent IPBan by Battle.net",
            Orange);
    };
    if (c.cdkey.empty()) return refuse("CD-Key");
    if (c.product.empty() || c.product == "    ") return refuse("Product");
    if (c.username.empty()) return refuse("Username");
    if (c.password.empty()) return refuse("Password");
    logon_.varCDkey = c.cdkey;
    logon_.varCDkey2 = c.expkey;
    logon_.varProduct = c.product;
    logon_.varUser = c.username;
    logon_.varPass = c.password;
    logon_.varServer = c.server;
    logon_.varHome = c.home;
    logon_.varProxy = d_.settings.Proxy;

    logon_.Spoof = c.plug;
    d_.config.Spoof = c.plug;
    connectStartTick_ = d_.clock.tickCount();

    if (c.usebnls) {
        d_.console.AddChat("BNLS: Connecting(" + d_.settings.BNLSServer + ")...", Cyan);
        d_.bnls.close();
        auth_.resetBnlsStream();
        d_.bnls.connect(d_.settings.BNLSServer, bnlsPort_);
    } else if (!startBNCS()) {
        return;
    }
    Timer1_->setInterval(20000);
    Timer1_->setEnabled(true);
}

bool ConnectionManager::startBNCS() {
    d_.bnet.close();
    socksPending_ = false;
    const unsigned attempt = ++attempt_;
    if (proxyMode()) {
        if (d_.settings.ProxyPort <= 0 || d_.settings.ProxyPort > 65535) {
            d_.settings.ProxyPort = 1080;
            d_.console.AddChat("Proxy port invalid or undefined, defaulting to 1080.", White);
        }
        // SOCKS4 carries only an IPv4 address, so a server name is looked up here first.
        resolving_ = true;
        resolveFailedNow_ = false;
        resolve_(logon_.varServer, [this, attempt](Ipv4Address address) { onProxyTarget(attempt, address); });
        resolving_ = false;
        return !resolveFailedNow_;
    }
    d_.console.AddChat("BNET: Connecting (" + logon_.varServer + ")...", Cyan);
    d_.bnet.connect(logon_.varServer, bnetPort_);
    return true;
}

void ConnectionManager::onProxyTarget(unsigned attempt, Ipv4Address address) {
    if (attempt != attempt_) return;  // the attempt was given up meanwhile
    if (!address) {
        d_.console.AddChat("SOCK: Cannot find an IPv4 address for the server '" + logon_.varServer +
                               "'; a SOCKS4 proxy needs one.",
                           Orange);
        Timer1_->setEnabled(false);
        if (resolving_) resolveFailedNow_ = true;
        return;
    }
    serverAddress_ = *address;
    const std::string port = std::to_string(d_.settings.ProxyPort);
    d_.console.AddChat("SOCK: Connecting (" + logon_.varProxy + ":" + port + ")...", Yellow);
    d_.bnet.connect(logon_.varProxy, static_cast<uint16_t>(d_.settings.ProxyPort));
}

void ConnectionManager::startBNCSIfIdle() {
    const SocketState s = d_.bnet.state();
    if (s == SocketState::Connected || s == SocketState::Connecting) return;
    startBNCS();
}

void ConnectionManager::onBnlsConnected() {
    auth_.resetBnlsStream();
    startBNCS();
}

// SOCKS4 connect request: 04 01, port (big-endian), IPv4 address, user id "anonymous", 00.
void ConnectionManager::onBnetConnected() {
    cutter_.reset();  // bytes of an earlier connection must not start this stream
    if (hooks_.clearViews) hooks_.clearViews();
    if (proxyMode()) {
        std::string request{'\x04', '\x01', static_cast<char>(kBnetPort >> 8),
                            static_cast<char>(kBnetPort & 0xFF)};
        for (uint8_t b : serverAddress_) request += static_cast<char>(b);
        request += "anonymous";
        request += '\0';
        d_.bnet.send(request);
        socksPending_ = true;
        socksReply_.clear();
        d_.console.AddChat("SOCK: Connected!", Yellow);
        return;
    }
    d_.console.AddChat("BNET: Connected!", Green);
    tcp_.SendHeader();
    tcp_.Send0x50();
    Timer1_->setEnabled(true);
}

void ConnectionManager::onBnetData(std::string_view bytes) {
    ipBanned_ = false;
    quickRetried_ = false;
    if (socksPending_) {
        onSocksReply(bytes);
        return;
    }
    feedCutter(bytes);
}

// SOCKS4 reply: 00, status (5A granted, 5B-5D refused), 6 bytes unused.
void ConnectionManager::onSocksReply(std::string_view bytes) {
    socksReply_ += bytes;
    if (socksReply_.size() < 8) return;
    socksPending_ = false;
    const std::string rest = socksReply_.substr(8);
    const auto status = static_cast<uint8_t>(socksReply_[1]);
    const bool wellFormed = socksReply_[0] == '\0';
    socksReply_.clear();
    if (wellFormed && status == 0x5A) {
        d_.console.AddChat("SOCKS request granted!", Green);
        tcp_.SendHeader();
        tcp_.Send0x50();
        if (!rest.empty()) feedCutter(rest);
        return;
    }
    if (wellFormed && status == 0x5C) {
        d_.console.AddChat(
            "SOCKS request rejected because SOCKS server could not IDENT the client (not a public server?).",
            Orange);
    } else if (wellFormed && status == 0x5D) {
        d_.console.AddChat(
            "SOCKS request rejected Because the client program and the IDENT report different IDs (why are "
            "you "
            "running a IDENT server?).",
            Orange);
    } else {
        d_.console.AddChat("SOCKS request rejected or failed.", Orange);
    }
    d_.bnet.close();
    Timer1_->setEnabled(false);
}

void ConnectionManager::feedCutter(std::string_view bytes) {
    if (cutter_.feed(bytes) == CutOutcome::Broken) {
        d_.console.AddChat("Error: Invalid Battle.Net packet received, ignoring...", Orange);
        connectionLost();
    }
}

void ConnectionManager::onBnetClosed() {
    d_.console.AddChat("BNET: Disconnected.", Orange);
    setTitle("Quarvel - (Disconnected)");
    connectionLost();
}

void ConnectionManager::connectionLost() {
    if (hooks_.dropClan) hooks_.dropClan();
    Disconnect();
    if (hooks_.clearViews) hooks_.clearViews();
    if (hooks_.emptyRoster) hooks_.emptyRoster();
}

void ConnectionManager::onBnetError(int number, const std::string& description) {
    d_.console.AddChat("[BNET] Socket error #" + std::to_string(number) + " - " + description, Orange);
    d_.bnet.close();
    if (number != 10053 && number != 10054) {
        // One quick retry; a refusing server is not hammered several times a second.
        Timer1_->setInterval(quickRetried_ ? 30000 : 300);
        quickRetried_ = true;
        if (number == 11004) d_.console.AddChat(kDnsHelp, Red);
    } else if (ipBanned_) {
        d_.console.AddChat(
            "Error #10053/10054 most likly means you are IPbanned.  Reconnecting in 6 minutes.", White);
        reconnectWaitTicks_ = 6;
        Timer1_->setInterval(60000);
    } else {
        ipBanned_ = true;
        Timer1_->setInterval(1000);
    }
    Timer1_->setEnabled(true);
    connectionLost();
}

void ConnectionManager::onBnlsClosed() {
    d_.bnls.close();
    const bool logonWaits = auth_.awaitingVersionCheck();
    // BNLS servers drop idle clients; that is normal once the version check is done.
    if (d_.bnet.state() == SocketState::Connected && !logonWaits) return;
    d_.console.AddChat("BNLS:  Closed", Orange);
    if (logonWaits) Disconnect();  // the logon cannot finish; the watchdog starts a new attempt
}

void ConnectionManager::onBnlsError(int number, const std::string& description) {
    d_.console.AddChat("[BNLS] Connection error #:" + std::to_string(number) + " " + description, Orange);
    if (number == 11004) d_.console.AddChat(kDnsHelp, Red);
    d_.bnls.close();
    if (d_.bnet.state() == SocketState::Connected) return;  // the chat connection keeps its own watchdog
    // One immediate new attempt; a BNLS server that keeps failing is not hammered ten times a second.
    Timer1_->setInterval(quickRetried_ ? 30000 : 100);
    quickRetried_ = true;
    Timer1_->setEnabled(true);
}

void ConnectionManager::onTimer1() {
    if (Timer1_->interval() == 60000 && reconnectWaitTicks_ > 0) {
        --reconnectWaitTicks_;
        return;
    }
    if (d_.bnet.state() != SocketState::Connected) {
        d_.console.AddChat("Attempting to Reconnect....", Orange);
        Connect();
    }
    if (Timer1_->interval() == 300) Timer1_->setInterval(30000);
}

void ConnectionManager::KeyInUse() {
    d_.console.AddChat(">> Next attempt in 10 minutes...", Yellow);
    reconnectWaitTicks_ = 9;
    Timer1_->setInterval(60000);
    Timer1_->setEnabled(true);
}

void ConnectionManager::resetLogon() {
    ++attempt_;
    socksPending_ = false;
    tcp_.freeNls();
    d_.chat.JustLoggedOn = false;
    d_.chat.ChatReady = false;
}

void ConnectionManager::Disconnect() {
    d_.bnet.close();
    d_.bnls.close();
    resetLogon();
    setTitle("Quarvel  - (Disconnected)");
    if (hooks_.setChannelLabel) hooks_.setChannelLabel("Quarvel");
}

void ConnectionManager::DisconnectByCommand() {
    Timer1_->setEnabled(false);
    d_.console.AddChat("BNET: Disconnected. (Command)", Orange);
    connectionLost();
    setTitle("Quarvel  - (Disconnected)");
}

void ConnectionManager::closeBnls() { d_.bnls.close(); }

void ConnectionManager::closeBnet() { d_.bnet.close(); }

}  // namespace quarvel
