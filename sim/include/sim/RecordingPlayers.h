#pragma once

#include "core/MediaPlayers.h"
#include "sim/RecordedOperations.h"

#include <array>
#include <cstdint>
#include <string>

namespace brindova {

// What a media player holds: the file it last opened and whether that file still plays.
struct PlayerState {
    std::string fileName;
    bool playing = false;
    std::int32_t repeatCount = 1;  // each file plays once until told otherwise
};

// The substitute for the three media players: keeps what each holds, records every operation in
// order, and passes it on to real players when it is given some.
class RecordingPlayers : public MediaPlayers {
public:
    explicit RecordingPlayers(RecordedOperations& record, MediaPlayers* passOnTo = nullptr);

    void openAndPlay(Player player, const std::string& fileName) override;
    void stop(Player player) override;
    void setFileName(Player player, const std::string& fileName) override;
    void setRepeatCount(Player player, std::int32_t count) override;

    const PlayerState& player(Player player) const;

    // Whether the player has a file open that has been neither stopped nor released, so that
    // it can still play to its end.
    bool canEndStream(Player player) const;
    // The file of the player has played to its end.
    void streamEnded(Player player);

private:
    static constexpr std::size_t playerCount = static_cast<std::size_t>(Player::mp2) + 1;

    PlayerState& stateOf(Player player);

    RecordedOperations& m_record;
    MediaPlayers* m_passOnTo;
    std::array<PlayerState, playerCount> m_players{};
};

} // namespace brindova
