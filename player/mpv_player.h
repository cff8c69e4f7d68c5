#pragma once

#include "player/player_control.h"

namespace player {

// The real player on libmpv.
class MpvPlayer : public PlayerControl {
    Q_OBJECT
public:
    explicit MpvPlayer(QWidget* parent);
    ~MpvPlayer() override;

    void setURL(const QString& url) override;
    QString URL() const override;
    PlayerControls& controls() override;
    void setFullScreen(bool on) override;
    bool fullScreen() const override;

private:
    class Controls final : public PlayerControls {
    public:
        void play() override {}
        void pause() override {}
    };
    Controls controls_;
    QString url_;
};

} // namespace player
