/*
 * Runs the bot's connection lifecycle. Connect checks the profile and takes a snapshot of it as a
 * LogonAttempt. With BNLS it opens that socket first, and its connect event then opens the chat
 * socket; otherwise the chat socket opens at once. Through a proxy, the server's IPv4 address is
 * looked up and the SOCKS4 exchange finishes before the logon header goes out. Chat bytes pass
 * through the stream cutter, which hands whole packets to TCPConnection, while BNLS bytes go to
 * AuthCheck; both call back through ConnectionControl. After construction, every socket, timer and
 * logon event reaches the reconnect policy through apply, and every teardown clears the logon
 * state and announces the session's end at most once.
 */
#include "bnet/connection_manager.h"

#include "bnet/hash_files.h"
#include "bnet/upward_call.h"
#include "core/colors.h"

namespace quarvel {
namespace {

using namespace colors;

constexpr const char* kDnsHelp =
    "This is a DNS Error. Cannot translate the hostname to an IP address.  Make sure you are connected to "
    "the "
    "Internet or try using IP addresses instead of hostnames.";

}  // namespace

// auth_ and tcp_ take attempt_ and logon_ by reference, and those members are declared before
// them, so they already exist here; the cutter hands each complete chat packet to tcp_.ParseBNET.
ConnectionManager::ConnectionManager(const Deps& deps)
    : d_(deps),
      auth_(attempt_, logon_, deps.console, deps.bnet, deps.bnls, deps.keys, deps.folder, *this),
      tcp_({attempt_, logon_, deps.chat, deps.console, deps.bnet, deps.keys, auth_, *this, deps.clock,
            deps.desktop, deps.events, deps.session}),
      cutter_([this](std::string_view packet) { tcp_.ParseBNET(packet); }) {
    // Timer1 drives reconnects; its first interval comes from the policy's initial wait, and
    // afterwards apply reloads it only when a step asks for a restart.
    Timer1_ = d_.timers.createTimer("Timer1", [this] { onTimer1(); });
    Timer1_->setInterval(waitMs(reconnect_.wait));
    // Enabled only by awaitLogonAnswer(true); when it fires, onLogonAnswerLate runs after
    // kLogonAnswerMs, which is 30 seconds.
    logonAnswer_ = d_.timers.createTimer("LogonAnswer", [this] { onLogonAnswerLate(); });
    logonAnswer_->setInterval(kLogonAnswerMs);
    // Chat data goes to the SOCKS reply while one is pending, otherwise to the cutter; a close or
    // an error ends the session.
    d_.bnet.setEvents(TransportEvents{
        [this] { onBnetConnected(); },
        [this](std::string_view bytes) { onBnetData(bytes); },
        [this] { onBnetClosed(); },
        [this](int number, std::string description) { onBnetError(number, description); },
    });
    // BNLS bytes go straight to AuthCheck, whose stream buffer is reset at each new BNLS
    // connection.
    d_.bnls.setEvents(TransportEvents{
        [this] { onBnlsConnected(); },
        [this](std::string_view bytes) { auth_.ParseBNLS(bytes); },
        [this] { onBnlsClosed(); },
        [this](int number, std::string description) { onBnlsError(number, description); },
    });
}

// Clearing both transports' events keeps a late socket event from calling into this object after
// it is destroyed.
ConnectionManager::~ConnectionManager() {
    d_.bnet.setEvents({});
    d_.bnls.setEvents({});
}

void ConnectionManager::setTitle(const std::string& title) { d_.desktop.setWindowTitle(title); }

// decideReconnect computes the next state from the current one and the input. The state is stored
// first, the interval is reloaded only on restart, and the timer is left running exactly when the
// new state is armed.
ReconnectStep ConnectionManager::apply(ReconnectInput input) {
    const ReconnectStep step = decideReconnect(reconnect_, input);
    reconnect_ = step.next;
    if (step.restart) Timer1_->setInterval(waitMs(reconnect_.wait));
    Timer1_->setEnabled(reconnect_.armed);
    return step;
}

void ConnectionManager::Connect() {
    // Stop comes first so the timer cannot start another Connect during the teardown;
    // AttemptStarted at the end rearms it only if the checks passed.
    apply(ReconnectInput::Stop);
    d_.console.AddChat("BNET: Disconnected.", Orange);
    d_.console.AddChat("Attempting to connect...", Cyan);
    d_.bnet.close();
    d_.bnls.close();
    resetLogon();  // our own close raises no event, so what the old connection set is cleared here
    endSession();
    setTitle("Quarvel - (Connecting...)");

    // The attempt is built separately and replaces attempt_ only once startAttempt accepts it. A
    // refused attempt therefore leaves attempt() and product() on the previous one and leaves the
    // policy stopped.
    LogonAttempt next = LogonAttempt::from(d_.config, d_.settings);
    if (!startAttempt(next)) return;
    attempt_ = std::move(next);
    sessionOpen_ = true;
    connectStartTick_ = d_.clock.tickCount();

    // With BNLS the chat socket waits for onBnlsConnected to open it; without BNLS it opens here
    // at once.
    if (attempt_.useBnls) {
        d_.console.AddChat("BNLS: Connecting(" + attempt_.bnlsServer + ")...", Cyan);
        d_.bnls.close();
        auth_.resetBnlsStream();
        d_.bnls.connect(attempt_.bnlsServer, bnlsPort_);
    } else {
        startBNCS();
    }
    apply(ReconnectInput::AttemptStarted);
}

// The checks before an attempt, in the order their messages are given; false stops it.
bool ConnectionManager::startAttempt(const LogonAttempt& next) {
    // The hash files are needed only when the version check runs locally, so with BNLS this test
    // is skipped.
    if (!next.useBnls) {
        const HashFileCheck files = checkHashFiles(next.productCode, d_.folder);
        if (!files.knownProduct) {
            d_.console.AddChat("[" + next.productCode + "] Invalid product...", Red);
            return false;
        }
        if (!files.missing.empty()) {
            d_.console.AddChat("The following hash files are missing:", Orange, true);
            d_.console.AddChat(files.joined(), Red, true);
            d_.console.AddChat(
                ". Use BNLS or obtain the required files and place them in the correct folder.", Orange);
            return false;
        }
    }
    const auto refuse = [&](const char* what) {
        d_.console.AddChat(
            std::string("Please enter a ") + what + " Before connecting to prevent IPBan by Battle.net",
            Orange);
        return false;
    };
    if (next.cdkey.empty()) return refuse("CD-Key");
    // A product code of four blanks counts as no product.
    if (next.productCode.empty() || next.productCode == "    ") return refuse("Product");
    if (next.username.empty()) return refuse("Username");
    if (next.password.empty()) return refuse("Password");
    return true;
}

// Out-of-range values fall back to the default: a stored 0, -5 or 70000 gives 1080, while 1081
// stays 1081.
uint16_t ConnectionManager::proxyPort() const {
    const int32_t port = attempt_.proxyPort;
    return port <= 0 || port > 65535 ? kDefaultProxyPort : static_cast<uint16_t>(port);
}

void ConnectionManager::startBNCS() {
    // Raising logon_.session makes chat events still queued from an earlier socket carry a stale
    // number, so they are dropped. That socket's pending proxy lookup and SOCKS wait are dropped
    // as well.
    d_.bnet.close();
    socksPending_ = false;
    proxyLookup_.cancel();
    ++logon_.session;
    if (attempt_.useProxy) {
        // Compares the clamped port with the stored value: a stored 0 becomes 1080 and prints the
        // warning, while a stored 1080 does not.
        if (proxyPort() != attempt_.proxyPort)
            d_.console.AddChat("Proxy port invalid or undefined, defaulting to 1080.", White);
        // SOCKS4 carries only an IPv4 address, so a server name is looked up here first.
        proxyLookup_ = d_.hostLookup.lookupIpv4(attempt_.server, [this](std::optional<Ipv4Address> address) {
            proxyLookup_.release();
            onProxyTarget(address);
        });
        return;
    }
    d_.console.AddChat("BNET: Connecting (" + attempt_.server + ")...", Cyan);
    d_.bnet.connect(attempt_.server, bnetPort_);
}

void ConnectionManager::onProxyTarget(std::optional<Ipv4Address> address) {
    if (!address) {
        d_.console.AddChat("SOCK: Cannot find an IPv4 address for the server '" + attempt_.server +
                               "'; a SOCKS4 proxy needs one.",
                           Orange);
        apply(ReconnectInput::Stop);  // retrying cannot give the name an address
        return;
    }
    // Kept for the SOCKS request, which is built once the proxy connection opens.
    serverAddress_ = *address;
    const uint16_t port = proxyPort();
    d_.console.AddChat("SOCK: Connecting (" + attempt_.proxyHost + ":" + std::to_string(port) + ")...",
                       Yellow);
    d_.bnet.connect(attempt_.proxyHost, port);
}

// Keeps a BNLS reconnect from opening a second chat socket while one is already open or opening.
void ConnectionManager::startBNCSIfIdle() {
    const SocketState s = d_.bnet.state();
    if (s == SocketState::Connected || s == SocketState::Connecting) return;
    startBNCS();
}

void ConnectionManager::onBnlsConnected() {
    // A fresh BNLS connection must not parse leftovers of an earlier one before the chat socket is
    // opened.
    auth_.resetBnlsStream();
    startBNCS();
}

// SOCKS4 connect request: 04 01, port (big-endian), IPv4 address, user id "anonymous", 00.
void ConnectionManager::onBnetConnected() {
    cutter_.reset();  // bytes of an earlier connection must not start this stream
    // Through a proxy the first bytes sent are the SOCKS request; the logon header waits for the
    // grant in onSocksReply.
    if (attempt_.useProxy) {
        // The port goes high byte first: 6112 is 0x17E0, giving 0x17 and then 0xE0.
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
    // Resume lets the reconnect watchdog run again now that the direct chat socket is up.
    apply(ReconnectInput::Resume);
}

void ConnectionManager::onBnetData(std::string_view bytes) {
    // Every arrival, SOCKS reply bytes included, is reported to the policy before it is parsed.
    apply(ReconnectInput::ChatData);
    if (socksPending_) {
        onSocksReply(bytes);
        return;
    }
    feedCutter(bytes);
}

// SOCKS4 reply: 00, status (5A granted, 5B-5D refused), 6 bytes unused.
void ConnectionManager::onSocksReply(std::string_view bytes) {
    // The reply may arrive split, or joined with the first chat bytes, so it is gathered until
    // eight bytes are in. An arrival of 11 bytes gives the 8-byte reply and 3 bytes kept in rest.
    socksReply_ += bytes;
    if (socksReply_.size() < 8) return;
    socksPending_ = false;
    const std::string rest = socksReply_.substr(8);
    const auto status = static_cast<uint8_t>(socksReply_[1]);
    const bool wellFormed = socksReply_[0] == '\0';
    // Cleared before the status is acted on, so a later SOCKS attempt starts from an empty buffer.
    socksReply_.clear();
    if (wellFormed && status == 0x5A) {
        d_.console.AddChat("SOCKS request granted!", Green);
        tcp_.SendHeader();
        tcp_.Send0x50();
        // Chat bytes that came with the grant are cut only after the header and 0x50 have been
        // sent.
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
    // Any refusal or malformed reply ends the session and stops the reconnect timer.
    closeBnet();
    apply(ReconnectInput::Stop);
}

void ConnectionManager::feedCutter(std::string_view bytes) {
    // A Broken outcome drops the whole connection through Disconnect rather than skipping ahead in
    // the stream.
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

// Unplanned losses and the owner's command both end here; the reconnect policy is left as the
// caller set it.
void ConnectionManager::connectionLost() { Disconnect(); }

void ConnectionManager::onBnetError(int number, const std::string& description) {
    d_.console.AddChat("[BNET] Socket error #" + std::to_string(number) + " - " + description, Orange);
    d_.bnet.close();
    // 10053 and 10054 are fed as ChatReset, whose step may report the IP-ban wait. Every other
    // number is a ChatError, and 11004 also gets the DNS hint.
    if (number != 10053 && number != 10054) {
        apply(ReconnectInput::ChatError);
        if (number == 11004) d_.console.AddChat(kDnsHelp, Red);
    } else if (apply(ReconnectInput::ChatReset).ipBanWait) {
        d_.console.AddChat(
            "Error #10053/10054 most likly means you are IPbanned.  Reconnecting in 6 minutes.", White);
    }
    connectionLost();
}

void ConnectionManager::onBnlsClosed() {
    d_.bnls.close();
    // Read first: whether the logon still needs BNLS decides between a silent close and ending the
    // attempt.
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
    // Only with no chat connection up does a BNLS error count toward the reconnect policy.
    apply(ReconnectInput::BnlsError);
}

void ConnectionManager::onTimer1() {
    // Tick advances the policy's countdown; a reconnect answer is ignored while the chat socket is
    // connected.
    const ReconnectStep step = apply(ReconnectInput::Tick);
    if (step.reconnect && d_.bnet.state() != SocketState::Connected) {
        d_.console.AddChat("Attempting to Reconnect....", Orange);
        Connect();
    }
}

void ConnectionManager::awaitLogonAnswer(bool waiting) {
    logonAnswer_->setEnabled(false);  // a new step starts its own count
    // With waiting false the timer stays off.
    logonAnswer_->setEnabled(waiting);
}

// A server at its logon limit may answer nothing at all.
void ConnectionManager::onLogonAnswerLate() {
    // Disabled first so one unanswered step fires this only once; if the socket is already gone,
    // another path has ended the attempt.
    logonAnswer_->setEnabled(false);
    if (d_.bnet.state() != SocketState::Connected) return;
    d_.console.AddChat("BNET: No answer to the logon within " + std::to_string(kLogonAnswerMs / 1000) +
                           " seconds; disconnecting.",
                       Orange);
    // Disconnect leaves the reconnect policy alone, so LogonUnanswered is applied after it to set
    // the next wait.
    Disconnect();
    apply(ReconnectInput::LogonUnanswered);
}

void ConnectionManager::KeyInUse() {
    d_.console.AddChat(">> Next attempt in 10 minutes...", Yellow);
    // On a key-in-use refusal this follows disableReconnect, so this input is the last one the
    // policy sees.
    apply(ReconnectInput::KeyInUse);
}

void ConnectionManager::resetLogon() {
    // Connect, Disconnect and closeBnet all come through here, so each one raises the session
    // number and clears the chat flags.
    ++logon_.session;
    socksPending_ = false;
    proxyLookup_.cancel();
    // Whatever is still buffered, or still to be cut from the arrival being parsed, belongs to the old
    // session.
    cutter_.reset();
    auth_.resetBnlsStream();
    tcp_.freeNls();
    logonAnswer_->setEnabled(false);
    // Cleared so the chat state does not report a logged-on chat for a closed connection.
    d_.chat.JustLoggedOn = false;
    d_.chat.ChatReady = false;
}

void ConnectionManager::endSession() {
    // Connect, Disconnect and closeBnet may all run for one attempt. The flag makes sessionEnded
    // fire once per attempt, and not at all before the first.
    if (!sessionOpen_) return;
    sessionOpen_ = false;
    callUpward(d_.console, [this] { d_.session.sessionEnded(); });
}

// Unlike closeBnet, this also closes BNLS and marks the window disconnected; neither one touches
// the reconnect policy.
void ConnectionManager::Disconnect() {
    d_.bnet.close();
    d_.bnls.close();
    resetLogon();
    setTitle("Quarvel  - (Disconnected)");
    endSession();
}

void ConnectionManager::DisconnectByCommand() {
    // Stop comes first so nothing reconnects after the owner's command.
    apply(ReconnectInput::Stop);
    d_.console.AddChat("BNET: Disconnected. (Command)", Orange);
    connectionLost();
    setTitle("Quarvel  - (Disconnected)");
}

void ConnectionManager::everyMinute() { tcp_.SendKeepAlive(); }

void ConnectionManager::closeBnls() { d_.bnls.close(); }

// BNLS stays open and the window title is not changed.
void ConnectionManager::closeBnet() {
    d_.bnet.close();
    resetLogon();
    endSession();
}

}  // namespace quarvel
