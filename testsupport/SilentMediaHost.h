#pragma once

#include "window/MediaHost.h"

namespace brindova {

// Stands in for the media players until they arrive: plays nothing, shows a black video
// surface, and never reports the end of the intro video, so only "SKIP" ends the intro.
class SilentMediaHost : public MediaHost {
public:
    MediaPlayers& players() override { return m_players; }
    QWidget* createVideoSurface(QWidget* parent) override;
    void setEndOfStreamHandler(std::function<void()>) override {}

private:
    class SilentPlayers : public MediaPlayers {
    public:
        void openAndPlay(Player, const std::string&) override {}
        void stop(Player) override {}
        void setFileName(Player, const std::string&) override {}
        void setRepeatCount(Player, std::int32_t) override {}
    };

    SilentPlayers m_players;
};

} // namespace brindova
