/*
 * Serves a fake MPRIS media player as a D-Bus virtual object. Every message on the object path
 * reaches handleMessage, which counts it under the object's lock. It then answers Properties Get
 * from the held State, applies Properties Set and the Player and TrackList methods to that State
 * while logging each call, or replies with an error. FakeMprisService gives each fake its own
 * named bus connection and its own thread, so the fake can answer while the test thread is blocked
 * in the bot's synchronous calls. Tests read and change the same State through state() and
 * change(), which take the same mutex.
 */
#include "fake_mpris_service.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>

namespace quarvel::test {

namespace {
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackList = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}  // namespace

// Builds the Metadata dictionary. The id goes out as an object path, and the artist as a
// one-element list, left out when empty. The length is in microseconds, e.g. 165000000 is 165 s,
// or 2:45.
QVariantMap FakeMprisObject::metadata(const FakeTrack& track) const {
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(track.id)));
    if (!track.artist.isEmpty()) map.insert(QStringLiteral("xesam:artist"), QStringList{track.artist});
    map.insert(QStringLiteral("xesam:title"), track.title);
    map.insert(QStringLiteral("mpris:length"), track.lengthMicros);
    return map;
}

QVariant FakeMprisObject::property(const QString& interface, const QString& name) const {
    // Tracks is offered only while hasTrackList is set. Otherwise the call falls through and,
    // since the interface is not the Player one, returns an invalid QVariant that handleMessage
    // turns into InvalidArgs.
    if (interface == kTrackList && state_.hasTrackList && name == QStringLiteral("Tracks")) {
        QList<QDBusObjectPath> ids;
        for (const FakeTrack& t : state_.tracks) ids.append(QDBusObjectPath(t.id));
        return QVariant::fromValue(ids);
    }
    if (interface != kPlayer) return {};
    if (name == QStringLiteral("PlaybackStatus")) return state_.status;
    if (name == QStringLiteral("LoopStatus")) return state_.loop;
    if (name == QStringLiteral("Shuffle")) return state_.shuffle;
    if (name == QStringLiteral("Volume")) return state_.volume;
    if (name == QStringLiteral("Position")) return state_.position;
    // With no tracks, Metadata is an empty map; otherwise at() needs current to be a valid index
    // into tracks.
    if (name == QStringLiteral("Metadata"))
        return state_.tracks.isEmpty() ? QVariantMap() : metadata(state_.tracks.at(state_.current));
    return {};
}

bool FakeMprisObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // The lock spans the whole call, so a test reading state() never sees a half-applied change,
    // and received_ counts every message, answered or not.
    QMutexLocker hold(&lock_);
    ++received_;
    if (silent_) return true;  // taken, never answered
    const QString interface = message.interface();
    const QString member = message.member();
    const QVariantList args = message.arguments();
    QDBusMessage reply = message.createReply();
    if (interface == kProperties && member == QStringLiteral("Get") && args.size() == 2) {
        const QVariant value = property(args[0].toString(), args[1].toString());
        // An unknown interface or property comes back invalid, and the caller gets a D-Bus
        // InvalidArgs error instead of an empty value.
        if (!value.isValid()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                     QStringLiteral("no such property")));
            return true;
        }
        // Properties.Get returns a variant, so the value is wrapped in QDBusVariant before it goes
        // into the reply.
        reply << QVariant::fromValue(QDBusVariant(value));
    } else if (interface == kProperties && member == QStringLiteral("Set") && args.size() == 3) {
        const QString name = args[1].toString();
        // The new value arrives wrapped in a D-Bus variant and is unwrapped first. An unknown
        // property name is still logged in calls but changes nothing.
        const QVariant value = qvariant_cast<QDBusVariant>(args[2]).variant();
        // value.toString() yields the texts tests compare against, such as "Set Shuffle true".
        state_.calls << QStringLiteral("Set %1 %2").arg(name, value.toString());
        if (name == QStringLiteral("LoopStatus")) state_.loop = value.toString();
        if (name == QStringLiteral("Shuffle")) state_.shuffle = value.toBool();
        if (name == QStringLiteral("Volume")) state_.volume = value.toDouble();
    } else if (interface == kPlayer) {
        // Every Player method is logged, including Next and Previous, which change no state here;
        // only Play, Stop and Pause set PlaybackStatus. Each gets an empty reply.
        state_.calls << member;
        if (member == QStringLiteral("Play")) state_.status = QStringLiteral("Playing");
        if (member == QStringLiteral("Stop")) state_.status = QStringLiteral("Stopped");
        if (member == QStringLiteral("Pause")) state_.status = QStringLiteral("Paused");
    } else if (interface == kTrackList && state_.hasTrackList && member == QStringLiteral("GoTo")) {
        // GoTo sets current to the track with that id; an id not in the list is logged but leaves
        // current unchanged.
        const QString id = qvariant_cast<QDBusObjectPath>(args.value(0)).path();
        state_.calls << QStringLiteral("GoTo ") + id;
        for (int i = 0; i < state_.tracks.size(); ++i)
            if (state_.tracks[i].id == id) state_.current = i;
    } else if (interface == kTrackList && state_.hasTrackList &&
               member == QStringLiteral("GetTracksMetadata")) {
        // Maps follow the order of the requested ids; unknown ids are skipped, and a track id
        // listed twice in tracks would add one map per match.
        const auto ids = qdbus_cast<QList<QDBusObjectPath>>(args.value(0));
        QList<QVariantMap> maps;
        for (const QDBusObjectPath& id : ids)
            for (const FakeTrack& t : state_.tracks)
                if (t.id == id.path()) maps.append(metadata(t));
        reply << QVariant::fromValue(maps);
    } else {
        // Anything else gets UnknownMethod, including TrackList calls while hasTrackList is off.
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                 QStringLiteral("no such method")));
        return true;
    }
    connection.send(reply);
    return true;
}

FakeMprisService::FakeMprisService(const QString& busAddress, const QString& name, bool silent)
    : connectionName_(QStringLiteral("fake-player-") + name),
      object_(std::make_unique<FakeMprisObject>(silent)) {
    // GetTracksMetadata replies with a QList<QVariantMap>, which needs this registration to be
    // marshalled.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    // The thread runs and owns the object before the object is registered, so messages are handled
    // there rather than on the test's thread.
    thread_.start();
    object_->moveToThread(&thread_);
    // The connection name is unique per fake, so several fakes on one bus each hold their own
    // connection and bus name.
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName_);
    bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), object_.get());
    bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + name);
}

FakeMprisService::~FakeMprisService() {
    // Disconnecting first stops messages from reaching the object before its thread ends. After
    // the wait, object_ is destroyed ahead of thread_, since members die in reverse order.
    QDBusConnection::disconnectFromBus(connectionName_);
    thread_.quit();
    thread_.wait();
}

}  // namespace quarvel::test
