#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace desktop {

// What the desktop's media controls may ask of the program. The program answers with its own
// commands, so a media key does exactly what the menu item does.
struct MediaCommands {
    std::function<void()> raise;
    std::function<void()> quit;
    std::function<void()> play;
    std::function<void()> pause;
    std::function<void()> stop;
    std::function<void()> next;
    std::function<void()> previous;
    std::function<void(const QString& address)> openUri;
    std::function<void(int volume)> setVolume; // 0 to 100
};

// The program on the session bus as an MPRIS 2 media player: org.mpris.MediaPlayer2 and its
// Player interface at /org/mpris/MediaPlayer2, under the name org.mpris.MediaPlayer2.vevedovodo.
// Requests from the bus run on a later turn of the event loop, never inside the bus's call: the
// caller gets its answer at once, and a command that ends the program (quit) ends it cleanly.
class MprisService : public QObject {
    Q_OBJECT
public:
    static inline const QString BusName = QStringLiteral("org.mpris.MediaPlayer2.vevedovodo");
    static inline const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

    explicit MprisService(MediaCommands commands, QObject* parent = nullptr);
    ~MprisService() override;

    // Registers the object and asks for the name without waiting for the bus's answer. False
    // without a bus: the program then runs without the interface.
    bool publish(QDBusConnection bus);
    // Stops answering: the program is ending.
    void withdraw();

    // What the media controls show; each change is announced with PropertiesChanged.
    void setPlaybackStatus(const QString& status);
    void setTrack(const QString& title, const QString& url);
    void setVolume(int volume);

    QString playbackStatus() const { return status_; }
    QVariantMap metadata() const;
    double volume() const { return volume_ / 100.0; }

    // What the adaptors ask for.
    void request(std::function<void()> MediaCommands::*command);
    void requestOpenUri(const QString& address);
    void requestVolume(double volume);

private:
    void announce(const QString& interface, const QVariantMap& changed);

    MediaCommands commands_;
    QDBusConnection bus_{QString()};
    bool published_ = false;
    QString status_ = QStringLiteral("Stopped");
    QString title_;
    QString url_;
    quint64 track_ = 0;
    int volume_ = 50;
};

} // namespace desktop
