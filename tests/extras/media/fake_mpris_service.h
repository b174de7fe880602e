// A media player on a test's own session bus, answering the MPRIS calls the bot makes from a thread of
// its own (the bot's calls block until answered). A silent one never answers at all.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <memory>

namespace quarvel::test {

struct FakeTrack {
    QString id;  // object path
    QString artist;
    QString title;
    qlonglong lengthMicros = 0;
};

class FakeMprisObject final : public QDBusVirtualObject {
  public:
    // What the player holds; read and changed under `lock`.
    struct State {
        QString status = QStringLiteral("Stopped");
        QString loop = QStringLiteral("None");
        bool shuffle = false;
        double volume = 0.8;
        qlonglong position = 0;
        QList<FakeTrack> tracks;
        int current = 0;
        bool hasTrackList = true;
        QStringList calls;  // "Play", "GoTo /t/2", "Set Volume 0.5", ...
    };

    explicit FakeMprisObject(bool silent) : silent_(silent) {}

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    State state() const {
        QMutexLocker hold(&lock_);
        return state_;
    }
    template <typename Change>
    void change(Change&& c) {
        QMutexLocker hold(&lock_);
        c(state_);
    }
    int received() const {
        QMutexLocker hold(&lock_);
        return received_;
    }

  private:
    QVariant property(const QString& interface, const QString& name) const;
    QVariantMap metadata(const FakeTrack& track) const;

    const bool silent_;
    mutable QMutex lock_;
    State state_;
    int received_ = 0;
};

// A player under a bus name of its own ("org.mpris.MediaPlayer2." + name), served by its own thread.
class FakeMprisService {
  public:
    FakeMprisService(const QString& busAddress, const QString& name, bool silent = false);
    ~FakeMprisService();

    FakeMprisObject& player() { return *object_; }

  private:
    QString connectionName_;
    QThread thread_;
    std::unique_ptr<FakeMprisObject> object_;
};

}  // namespace quarvel::test
