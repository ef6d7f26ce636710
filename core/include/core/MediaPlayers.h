#pragma once

#include "Controls.h"

#include <cstdint>
#include <string>

namespace brindova {

// The three media players. Files are named bare; the players find them beside the game.
// Hiding MediaPlayer1 is a window operation; its end of stream arrives as an event of the core.
class MediaPlayers {
public:
    virtual ~MediaPlayers() = default;

    // Plays at once, replacing whatever the player was playing; does not wait for the end.
    virtual void openAndPlay(Player player, const std::string& fileName) = 0;
    virtual void stop(Player player) = 0;
    // Only "" is ever set: it releases the loaded file.
    virtual void setFileName(Player player, const std::string& fileName) = 0;
    // 0 repeats the file without end until it is stopped.
    virtual void setRepeatCount(Player player, std::int32_t count) = 0;
};

} // namespace brindova
