/*
 * Drives a desktop media player over D-Bus through the MPRIS interfaces. FindWinamp picks one
 * player's bus name and keeps it in service_. Every later operation goes through call(), which
 * blocks for up to kCallTimeoutMs. call() clears service_ when the reply shows the player gone or
 * hung, so later calls do nothing until a player is found again. Properties are read and written
 * with the standard Properties Get and Set calls. toBytes and fromBytes convert text between the
 * bot's one-byte encoding and Qt strings. startPlayer launches a player from a given command or
 * from the desktop's default audio/mpeg handler.
 */
#include "app/mpris_player.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

#include "core/text.h"
#include "extras/media/exec_line.h"

namespace quarvel {
namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackList = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Errors that say the player is gone or hung, as against one that only lacks what was asked.
bool playerLost(const QDBusMessage& reply) {
    // Any error not in this list, e.g. a property the player lacks, leaves service_ in place.
    static const QStringList kLost = {
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
        QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
    };
    return kLost.contains(reply.errorName());
}

std::string toBytes(const QString& text) { return utf8ToCp1252(text.toStdString()); }
QString fromBytes(std::string_view bytes) { return QString::fromStdString(toDisplayUtf8(bytes)); }

// xesam:artist is a list of names; some players send one text.
QString artistOf(const QVariantMap& metadata) {
    const QVariant artist = metadata.value(QStringLiteral("xesam:artist"));
    // A single string is returned as it is. A list is joined, e.g. ["A", "B"] gives "A, B".
    if (artist.metaType() == QMetaType::fromType<QString>()) return artist.toString();
    return qdbus_cast<QStringList>(artist).join(QStringLiteral(", "));
}

QString titleOf(const QVariantMap& metadata) {
    return metadata.value(QStringLiteral("xesam:title")).toString();
}

QDBusObjectPath trackIdOf(const QVariantMap& metadata) {
    // A missing trackid gives an empty path, which currentSong checks for.
    return qdbus_cast<QDBusObjectPath>(metadata.value(QStringLiteral("mpris:trackid")));
}

// The [Desktop Entry] group's Exec line of a desktop file.
QString execLineOf(const QString& desktopFile) {
    QFile file(desktopFile);
    // An unreadable file gives an empty Exec line, which startPlayer cannot split.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header switches inEntry. Only Exec= lines inside [Desktop Entry] count, and
        // the first one is returned with its five-character "Exec=" removed.
        if (line.startsWith('['))
            inEntry = line == QStringLiteral("[Desktop Entry]");
        else if (inEntry && line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    }
    return {};
}

}  // namespace

MprisPlayer::MprisPlayer(QDBusConnection bus, QString xdgMime)
    : bus_(std::move(bus)), xdgMime_(std::move(xdgMime)) {
    // The list-of-maps type is registered so that qdbus_cast can read the reply of
    // GetTracksMetadata.
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

QDBusConnection MprisPlayer::sessionBus() {
    // If neither address works, the connection is a named one that was never connected.
    // isConnected() is then false, so every call returns nullopt.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return QDBusConnection::sessionBus();
    // The bus library's other place for it: a socket in the session's runtime folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    if (!runtime.isEmpty() && QFileInfo(socket).exists())
        return QDBusConnection::connectToBus(QStringLiteral("unix:path=") + socket,
                                             QStringLiteral("quarvel-session"));
    return QDBusConnection(QStringLiteral("quarvel-no-session-bus"));
}

std::optional<QDBusMessage> MprisPlayer::call(const QString& service, const QString& interface,
                                              const QString& method, const QVariantList& args) {
    // An empty service (no player chosen) or a disconnected bus returns nullopt without sending
    // anything.
    if (service.isEmpty() || !bus_.isConnected()) return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(service, kPath, interface, method);
    message.setArguments(args);
    QDBusMessage reply = bus_.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return reply;
    // Only a failure of the current player clears it. The probes in FindWinamp run while service_
    // is empty, so they never clear anything.
    if (service == service_ && playerLost(reply)) service_.clear();
    return std::nullopt;
}

void MprisPlayer::playerCall(const char* method) {
    (void)call(service_, kPlayer, QString::fromLatin1(method));
}

std::optional<QVariant> MprisPlayer::property(const QString& interface, const QString& name) {
    const auto reply = call(service_, kProperties, QStringLiteral("Get"), {interface, name});
    if (!reply || reply->arguments().isEmpty()) return std::nullopt;
    // The first argument of the Get reply is a variant wrapped in QDBusVariant, and it is
    // unwrapped here.
    return qvariant_cast<QDBusVariant>(reply->arguments().constFirst()).variant();
}

void MprisPlayer::setProperty(const QString& interface, const QString& name, const QVariant& value) {
    (void)call(service_, kProperties, QStringLiteral("Set"),
               {interface, name, QVariant::fromValue(QDBusVariant(value))});
}

bool MprisPlayer::FindWinamp(std::string_view preferred) {
    // Cleared first, so any early return leaves no player chosen.
    service_.clear();
    if (!bus_.isConnected()) return false;
    QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    const QDBusMessage names = bus_.call(list, QDBus::Block, kCallTimeoutMs);
    if (names.type() != QDBusMessage::ReplyMessage || names.arguments().isEmpty()) return false;
    // Only bus names starting with kNamePrefix are kept. Sorting gives a fixed order of probes.
    QStringList players = names.arguments().constFirst().toStringList().filter(QRegularExpression(
        QStringLiteral("^") + QRegularExpression::escape(QString::fromLatin1(kNamePrefix))));
    players.sort();
    // The preferred player first; then the first one playing wins, else the first that answers.
    const QString wanted = QString::fromLatin1(kNamePrefix) + fromBytes(preferred);
    // The preferred name is tried first, and only if it is on the bus.
    if (!preferred.empty() && players.removeOne(wanted)) players.prepend(wanted);
    QString firstAnswering;
    for (const QString& name : players) {
        const auto status =
            call(name, kProperties, QStringLiteral("Get"), {kPlayer, QStringLiteral("PlaybackStatus")});
        if (!status) continue;  // gone or hung: not this one
        if (firstAnswering.isEmpty()) firstAnswering = name;
        const QString state =
            status->arguments().isEmpty()
                ? QString()
                : qvariant_cast<QDBusVariant>(status->arguments().constFirst()).variant().toString();
        // The preferred player is taken as soon as it answers, even when it is not playing. Any
        // other player is taken only if it is Playing. If none qualifies, the first one that
        // answered is used.
        if ((!preferred.empty() && name == wanted) || state == QStringLiteral("Playing")) {
            service_ = name;
            return true;
        }
    }
    service_ = firstAnswering;
    return !service_.isEmpty();
}

void MprisPlayer::ToggleRepeat() {
    const auto loop = property(kPlayer, QStringLiteral("LoopStatus"));
    if (!loop) return;
    // "None" becomes "Playlist". Any other loop state, such as "Track", becomes "None".
    const bool off = loop->toString() == QStringLiteral("None");
    setProperty(kPlayer, QStringLiteral("LoopStatus"),
                off ? QStringLiteral("Playlist") : QStringLiteral("None"));
}

void MprisPlayer::ToggleShuffle() {
    const auto shuffle = property(kPlayer, QStringLiteral("Shuffle"));
    if (shuffle) setProperty(kPlayer, QStringLiteral("Shuffle"), !shuffle->toBool());
}

void MprisPlayer::SetVolume(double level) {
    // Out-of-range levels are clamped, e.g. 1.5 is sent as 1.0.
    setProperty(kPlayer, QStringLiteral("Volume"), std::clamp(level, 0.0, 1.0));
}

std::optional<double> MprisPlayer::volume() {
    const auto level = property(kPlayer, QStringLiteral("Volume"));
    if (!level) return std::nullopt;
    bool ok = false;
    const double value = level->toDouble(&ok);
    // A value that is not numeric gives nullopt rather than 0.
    return ok ? std::optional(value) : std::nullopt;
}

QList<QDBusObjectPath> MprisPlayer::tracks() {
    const auto list = property(kTrackList, QStringLiteral("Tracks"));
    return list ? qdbus_cast<QList<QDBusObjectPath>>(*list) : QList<QDBusObjectPath>();
}

void MprisPlayer::goTo(const QDBusObjectPath& track) {
    // If GoTo fails, nothing is played.
    if (!call(service_, kTrackList, QStringLiteral("GoTo"), {QVariant::fromValue(track)})) return;
    TrackPlay();
}

void MprisPlayer::playNum(int n) {
    const QList<QDBusObjectPath> list = tracks();
    // n counts from 1: n=1 is the first track. Values out of range are ignored.
    if (n >= 1 && n <= list.size()) goTo(list.at(n - 1));
}

void MprisPlayer::winampJumpToFile(std::string_view text) {
    const QList<QDBusObjectPath> list = tracks();
    if (list.isEmpty()) return;
    const auto reply =
        call(service_, kTrackList, QStringLiteral("GetTracksMetadata"), {QVariant::fromValue(list)});
    if (!reply || reply->arguments().isEmpty()) return;
    const QString wanted = fromBytes(text);
    // Tracks are checked in list order. The first one whose title or artist contains the text,
    // ignoring case, is played.
    for (const QVariantMap& track : qdbus_cast<QList<QVariantMap>>(reply->arguments().constFirst())) {
        if (titleOf(track).contains(wanted, Qt::CaseInsensitive) ||
            artistOf(track).contains(wanted, Qt::CaseInsensitive)) {
            goTo(trackIdOf(track));
            return;
        }
    }
}

SongInfo MprisPlayer::currentSong() {
    const auto metadata = property(kPlayer, QStringLiteral("Metadata"));
    // With no metadata, an empty SongInfo is returned.
    if (!metadata) return {};
    const QVariantMap map = qdbus_cast<QVariantMap>(*metadata);
    SongInfo song{toBytes(artistOf(map)), toBytes(titleOf(map)), std::nullopt, std::nullopt};
    const QVariant length = map.value(QStringLiteral("mpris:length"));
    // lengthMicros stays unset when the player sends no length.
    if (length.isValid()) song.lengthMicros = length.toLongLong();
    const QDBusObjectPath id = trackIdOf(map);
    if (!id.path().isEmpty()) {
        // Finding trackIndex costs a second Tracks call. The index counts from 0 and stays unset
        // when the id is not in the list.
        const qsizetype at = tracks().indexOf(id);
        if (at >= 0) song.trackIndex = static_cast<size_t>(at);
    }
    return song;
}

std::optional<int64_t> MprisPlayer::positionMicros() {
    const auto position = property(kPlayer, QStringLiteral("Position"));
    if (!position) return std::nullopt;
    return position->toLongLong();
}

QString MprisPlayer::defaultPlayerCommand() const {
    QProcess query;
    query.start(xdgMime_, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("audio/mpeg")});
    // On a timeout or failure the query is killed and briefly waited for, so it is not left
    // running.
    if (!query.waitForFinished(kLookupTimeoutMs) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0) {
        query.kill();
        query.waitForFinished(kCallTimeoutMs);
        return {};
    }
    const QString entry = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    // The reply must be a bare desktop-file name. Anything containing '/' is rejected.
    if (entry.isEmpty() || entry.contains('/')) return {};
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
    return file.isEmpty() ? QString() : execLineOf(file);
}

bool MprisPlayer::startPlayer(std::string_view command) {
    // An empty command means the default player's Exec line. A given command is turned from the
    // bot's bytes into UTF-8 first.
    const std::string line = command.empty() ? defaultPlayerCommand().toStdString() : toDisplayUtf8(command);
    const auto words = splitExecLine(line);
    // A line that splitExecLine cannot split starts nothing.
    if (!words) return false;
    QStringList arguments;
    for (size_t i = 1; i < words->size(); ++i) arguments.append(QString::fromStdString((*words)[i]));
    // The first word is the program and the rest are its arguments. startDetached lets the player
    // run on independently of the bot.
    return QProcess::startDetached(QString::fromStdString(words->front()), arguments);
}

}  // namespace quarvel
