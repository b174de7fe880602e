// The MediaPlayer port over D-Bus: drives any media player on the session bus through its MPRIS
// interfaces (org.mpris.MediaPlayer2.Player and .TrackList on /org/mpris/MediaPlayer2).
//
// Every call waits at most kCallTimeoutMs for its answer. A player that does not answer in time, or has
// left the bus, is forgotten: the operations do nothing and the queries answer empty until FindWinamp
// finds a player again, so a hung player costs one time-out, never one per operation.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/ports/media_player.h"

namespace quarvel {

class MprisPlayer final : public MediaPlayer {
  public:
    static constexpr int kCallTimeoutMs = 250;
    static constexpr int kLookupTimeoutMs = 1000;  // asking the desktop for its default audio player
    static constexpr const char* kNamePrefix = "org.mpris.MediaPlayer2.";

    // `bus`: the session bus, or a test's own. `xdgMime`: the program that names the desktop's default
    // application for a file type.
    explicit MprisPlayer(QDBusConnection bus, QString xdgMime = QStringLiteral("xdg-mime"));

    // The desktop session's bus, or a connection that is not connected where the session has none. No
    // bus is ever started for the bot (as the bus library would try on an X display).
    [[nodiscard]] static QDBusConnection sessionBus();

    bool FindWinamp(std::string_view preferred) override;
    void TrackPlay() override { playerCall("Play"); }
    void TrackStop() override { playerCall("Stop"); }
    void TrackPause() override { playerCall("Pause"); }
    void TrackNext() override { playerCall("Next"); }
    void TrackPrev() override { playerCall("Previous"); }
    void ToggleRepeat() override;
    void ToggleShuffle() override;
    void SetVolume(double level) override;
    std::optional<double> volume() override;
    void playNum(int n) override;
    void winampJumpToFile(std::string_view text) override;
    SongInfo currentSong() override;
    std::optional<int64_t> positionMicros() override;
    bool startPlayer(std::string_view command) override;

    // The bus name of the player in use; empty when none.
    [[nodiscard]] const QString& service() const { return service_; }

  private:
    // The answer of `method` on the player in use; none when there is no player or it failed.
    std::optional<QDBusMessage> call(const QString& service, const QString& interface, const QString& method,
                                     const QVariantList& args = {});
    void playerCall(const char* method);
    std::optional<QVariant> property(const QString& interface, const QString& name);
    void setProperty(const QString& interface, const QString& name, const QVariant& value);
    // The object paths of the track list; empty without one.
    QList<QDBusObjectPath> tracks();
    void goTo(const QDBusObjectPath& track);
    // The Exec line of the desktop's default audio player, or empty.
    QString defaultPlayerCommand() const;

    QDBusConnection bus_;
    QString xdgMime_;
    QString service_;
};

}  // namespace quarvel
