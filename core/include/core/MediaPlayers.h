#pragma once

#include "Controls.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

// The files the game plays: the sounds on mp and mp2, and the intro on MediaPlayer1.
inline constexpr std::string_view startSound = "start.mp3";      // the intro opens
inline constexpr std::string_view heartSound = "heart.mp3";      // under the whole game, looping
inline constexpr std::string_view correctSound = "correct.mp3";  // a right answer
inline constexpr std::string_view incorrectSound = "incorrect.mp3";
inline constexpr std::string_view timeoutSound = "timeout.mp3";  // the game's time is up
inline constexpr std::string_view introVideo = "intro.avi";

// Every sound, in the order a game first needs them: the players decode them once, ahead.
inline constexpr std::array<std::string_view, 5> gameSounds{startSound, heartSound, correctSound, incorrectSound, timeoutSound};

} // namespace brindova
