/*
 * Runs the open chat server for the tests and talks to it as a plain user. chatServerBuild runs
 * the build script and reports where sbin/bnetd lives, or why it cannot. RealServer copies the
 * stock etc and var trees into its temp folder, points their paths there, merges its option
 * overrides into bnetd.conf at every launch and starts the process on a free loopback port, with a
 * route port 88 above it. Accounts seeded before a start are plain files in var/users.
 * ChatObserver logs on over the line protocol, paces its own lines under the quota, and splits
 * what arrives into lines that waitFor and saw search from a mark on.
 */
#include "realserver/real_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "keyhash/password_hash.h"

namespace quarvel::test {

namespace fs = std::filesystem;

namespace {

// Bounds two separate waits in launch: one for the process to start, then one for the port to
// accept connections.
constexpr int kStartMs = 30000;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Parent folders are made first, and the file is replaced whole.
void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A loopback port nobody listens on, with its route port (+88) free as well.
std::uint16_t freePort() {
    // The probes close when they leave scope, so a returned port is only free at that moment;
    // start retries when another process takes it first. Returns 0 after fifty failed tries.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) continue;
        const quint16 port = probe.serverPort();
        // Ports above 65000 are skipped so that port + 88 stays a valid port, e.g. 65000 gives a
        // route port of 65088.
        if (port > 65000) continue;
        QTcpServer route;
        if (route.listen(QHostAddress::LocalHost, port + 88)) return port;
    }
    return 0;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a `to` that contains `from` is not rewritten
    // again. For example, "a" → "aa" turns "a" into "aa" and stops.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// The script prints the server's prefix on stdout, and its stderr goes straight to the test
// output. A failure or a timeout marks the build broken so the tests fail, while empty output only
// makes them skip.
ChatServerBuild chatServerBuild() {
    const std::string script = std::string(QUARVEL_SOURCE_DIR) + "/scripts/peer_server.sh";
    QProcess build;
    build.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    build.start("bash", {QString::fromStdString(script)});
    // The first build of the server takes minutes; later calls only hash the tarball.
    if (!build.waitForFinished(20 * 60 * 1000) || build.exitCode() != 0)
        return {std::nullopt, "the chat server could not be built (scripts/peer_server.sh failed)", true};
    const std::string out = build.readAllStandardOutput().trimmed().toStdString();
    if (out.empty())
        return {std::nullopt, "no chat server source tarball beside the clone: real-server tests skipped"};
    if (!fs::exists(fs::path(out) / "sbin/bnetd"))
        return {std::nullopt, "the chat server build holds no sbin/bnetd: " + out, true};
    return {fs::path(out), {}, false};
}

// Groups the digest bytes four at a time into little-endian words, e.g. bytes 01 02 03 04 become
// 0x04030201, printed as "04030201".
std::string storedPasswordHash(std::string_view password) {
    const keyhash::Digest d = keyhash::hashPassword(password);
    std::string hex;
    char word[9];
    for (size_t i = 0; i < d.size(); i += 4) {
        // The top byte is widened to 32 bits before the shift by 24, so a byte of 0x80 or more
        // does not shift into an int's sign bit.
        const std::uint32_t w = d[i] | (d[i + 1] << 8) | (d[i + 2] << 16) | (std::uint32_t{d[i + 3]} << 24);
        std::snprintf(word, sizeof word, "%08x", w);
        hex += word;
    }
    return hex;
}

RealServer::RealServer(fs::path prefix) : prefix_(std::move(prefix)) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    const fs::path etc = dir_.path() / "etc";
    const fs::path var = dir_.path() / "var";
    fs::copy(prefix_ / "etc/pvpgn", etc, fs::copy_options::recursive);
    if (fs::exists(prefix_ / "var/pvpgn")) fs::copy(prefix_ / "var/pvpgn", var, fs::copy_options::recursive);
    // The var copy is optional, so these folders are made in any case; the clan scenario writes
    // into var/clans and reads var/users.
    for (const char* sub : {"users", "clans", "teams", "ladders", "reports", "chanlogs", "userlogs", "status",
                            "bnmail", "files", "replays"})
        fs::create_directories(var / sub);
    // Every path of the stock configuration points into the run folder instead.
    for (const auto& entry : fs::recursive_directory_iterator(etc)) {
        if (!entry.is_regular_file()) continue;
        std::string text = readFile(entry.path());
        // Both stock prefixes are rewritten, and only files that changed are written back.
        const std::string moved = replaceAll(replaceAll(text, (prefix_ / "etc/pvpgn").string(), etc.string()),
                                             (prefix_ / "var/pvpgn").string(), var.string());
        if (moved != text) writeFile(entry.path(), moved);
    }
    const std::string v = var.string();
    const std::string e = etc.string();
    options_ = {
        {"track", "0"},
        {"trackaddrs", "\"\""},
        {"allowed_clients", "all"},
        {"allow_bad_version", "true"},
        {"allow_unknown_version", "true"},
        {"new_accounts", "true"},
        {"max_accounts", "0"},
        {"max_concurrent_logins", "0"},
        {"max_conns_per_IP", "0"},
        {"passfail_count", "0"},
        {"kick_old_login", "true"},
        {"localize_by_country", "false"},
        {"shutdown_delay", "1"},
        {"shutdown_decr", "1"},
        {"logfile", "\"" + v + "/bnetd.log\""},
        {"storage_path", "\"file:mode=plain;dir=" + v + "/users;clan=" + v + "/clans;team=" + v +
                             "/teams;default=" + e + "/bnetd_default_user.plain\""},
        {"pidfile", "\"\""},
        {"verify_account_email", "false"},
        {"smtp_server_url", "\"\""},
        {"smtp_ca_cert_store_fetch_interval", "0"},
        {"smtp_ca_cert_store_remote_url", "\"\""},
    };
}

RealServer::~RealServer() { stop(); }

// The file name is lower-cased, while the username inside keeps its case. User ids count up from
// 100 per server, one per call.
void RealServer::seedAccount(const std::string& name, const std::string& password, bool admin) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string file = "\"BNET\\\\acct\\\\username\"=\"" + name + "\"\n" + "\"BNET\\\\acct\\\\userid\"=\"" +
                       std::to_string(nextUserId_++) + "\"\n" + "\"BNET\\\\acct\\\\passhash1\"=\"" +
                       storedPasswordHash(password) + "\"\n" + "\"BNET\\\\auth\\\\botlogin\"=\"true\"\n";
    if (admin) file += "\"BNET\\\\auth\\\\admin\"=\"true\"\n\"BNET\\\\auth\\\\command_groups\"=\"255\"\n";
    writeFile(dir_.path() / "var/users" / lower, file);
}

// Overridden keys replace the stock line in place, and keys the stock file lacks are appended in
// map (alphabetical) order. The file is rewritten on itself, so on a restart the lines written
// last time are matched again and take the current values.
void RealServer::writeConfig() {
    const fs::path conf = dir_.path() / "etc/bnetd.conf";
    std::istringstream in(readFile(conf));
    std::map<std::string, std::string> left = options_;
    std::string out;
    // Comment lines starting with '#' do not match, because the key must start at a letter, digit
    // or underscore.
    const std::regex keyLine(R"(^\s*([A-Za-z0-9_]+)\s*=.*)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, keyLine)) {
            const auto it = left.find(m[1].str());
            if (it != left.end()) {
                line = it->first + " = " + it->second;
                left.erase(it);
            } else if (options_.count(m[1].str())) {
                continue;  // a key given twice in the stock file keeps our value only
            }
        }
        out += line + "\n";
    }
    for (const auto& [key, value] : left) out += key + " = " + value + "\n";
    writeFile(conf, out);
}

bool RealServer::start() {
    // A port found free may be taken by a parallel test before the server binds it: the server then
    // stops, and a first start tries another port. A restart keeps its port, which clients know.
    const bool keepPort = port_ != 0;
    // Three attempts, each followed by stop, so that a half-started process is ended before the
    // next try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!keepPort) port_ = freePort();
        if (launch()) return true;
        stop();
    }
    return false;
}

bool RealServer::launch() {
    // Set on every launch so the config always names the current port and its route port.
    setOption("servaddrs", "\"127.0.0.1:" + std::to_string(port_) + "\"");
    setOption("w3routeaddr", "\"127.0.0.1:" + std::to_string(port_ + 88) + "\"");
    writeConfig();
    process_.setWorkingDirectory(QString::fromStdString(dir_.path().string()));
    process_.start(QString::fromStdString((prefix_ / "sbin/bnetd").string()),
                   {"-f", "-c", QString::fromStdString((dir_.path() / "etc/bnetd.conf").string())});
    if (!process_.waitForStarted(kStartMs)) return false;
    const bool answers = QTest::qWaitFor(
        [this] {
            // A process that has exited ends the wait at once; running() below then turns that
            // into false.
            if (process_.state() != QProcess::Running) return true;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port_);
            return probe.waitForConnected(200);
        },
        kStartMs);
    QTest::qWait(100);  // a server that could not bind its ports is gone by now
    return answers && running();
}

void RealServer::stop() {
    // Doing nothing when not running lets the destructor call this after an explicit stop.
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    // A polite stop gets 15 s, then a kill gets 5 s.
    if (!process_.waitForFinished(15000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool RealServer::restart() {
    stop();
    return start();
}

std::string RealServer::log() const {
    std::string text = readFile(dir_.path() / "var/bnetd.log");
    constexpr size_t kTail = 4000;
    // Only the last 4000 characters are kept, enough for a failure message.
    return text.size() > kTail ? text.substr(text.size() - kTail) : text;
}

ChatObserver::ChatObserver() {
    // The clock measures the send times that say keeps in sent_.
    clock_.start();
    QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { onReadyRead(); });
}

bool ChatObserver::logOn(std::uint16_t port, const std::string& name, const std::string& password) {
    // Logging on again clears the transcript and the mark, so earlier lines never satisfy waitFor.
    lines_.clear();
    pending_.clear();
    from_ = 0;
    socket_.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([this] { return connected(); }, 10000)) return false;
    socket_.write("\x03");  // the line-based bot protocol
    socket_.write(QByteArray::fromStdString(name + "\r\n" + password + "\r\n"));
    // Success means the server has named the user, i.e. the logon went through.
    return waitFor("2010 NAME ");
}

void ChatObserver::say(const std::string& line) {
    // The server drops a user's lines from five units within five seconds on (a unit per 40 characters;
    // a command may be counted twice, as a command and as the text it sends): keep below that so the
    // observer never loses its own line.
    constexpr qint64 kWindowMs = 6000;
    constexpr int kBudget = 4;
    // Quota units: one per started block of 40 characters, doubled for a command. "/join Quarvel
    // Test" is 18 characters, so 1 unit, doubled to 2; two joins within 6 s spend all 4 units, and
    // a third waits until the first is older than 6 s.
    const int units = std::max<int>(1, static_cast<int>((line.size() + 39) / 40));
    const int cost = line.starts_with('/') ? 2 * units : units;
    const auto spent = [&] {
        while (!sent_.empty() && clock_.elapsed() - sent_.front().first > kWindowMs) sent_.pop_front();
        int units = 0;
        for (const auto& s : sent_) units += s.second;
        return units;
    };
    if (spent() + cost > kBudget)
        (void)QTest::qWaitFor([&] { return spent() + cost <= kBudget; }, 2 * kWindowMs);
    sent_.emplace_back(clock_.elapsed(), cost);
    socket_.write(QByteArray::fromStdString(line + "\r\n"));
}

void ChatObserver::onReadyRead() {
    pending_ += socket_.readAll().toStdString();
    // A read may end mid-line; the unfinished part stays in pending_ until the next read completes
    // it, and a trailing CR is dropped.
    for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
        std::string line = pending_.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pending_.erase(0, end + 1);
        lines_.push_back(std::move(line));
    }
}

bool ChatObserver::waitFor(std::string_view fragment, int ms) {
    const auto found = [&] {
        for (size_t i = from_; i < lines_.size(); ++i)
            if (lines_[i].find(fragment) != std::string::npos) return true;
        return false;
    };
    // Checking first returns at once for a line that already arrived, without running the event
    // loop.
    return found() || QTest::qWaitFor(found, ms);
}

// Like waitFor, but without waiting, and also counting only lines after the mark.
bool ChatObserver::saw(std::string_view fragment) const {
    for (size_t i = from_; i < lines_.size(); ++i)
        if (lines_[i].find(fragment) != std::string::npos) return true;
    return false;
}

// Holds every line since logOn, whatever the mark.
std::string ChatObserver::transcript() const {
    std::string all;
    for (const auto& line : lines_) all += line + "\n";
    return all;
}

}  // namespace quarvel::test
