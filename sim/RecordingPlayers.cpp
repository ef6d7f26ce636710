/*
 * Keeps the state of each media player while recording every call, and forwards the same call to
 * another MediaPlayers when one was given. Each mutator updates the PlayerState first, then
 * records, then passes on. canEndStream and streamEnded let a driver finish a file's playback:
 * only a player still playing an open file can end.
 */
#include "sim/RecordingPlayers.h"

namespace brindova {

RecordingPlayers::RecordingPlayers(RecordedOperations& record, MediaPlayers* passOnTo)
    : m_record(record)
    , m_passOnTo(passOnTo)
{
}

void RecordingPlayers::openAndPlay(Player player, const std::string& fileName)
{
    // stateOf uses at(), so a Player outside the array throws before anything is recorded or
    // forwarded.
    PlayerState& state = stateOf(player);
    state.fileName = fileName;
    state.playing = true;
    m_record.add(RecordedOperations::Kind::Play, static_cast<int>(player), 0, fileName);
    if (m_passOnTo)
        m_passOnTo->openAndPlay(player, fileName);
}

void RecordingPlayers::stop(Player player)
{
    // Stop keeps the file name and only clears playing, which makes canEndStream false.
    stateOf(player).playing = false;
    m_record.add(RecordedOperations::Kind::Stop, static_cast<int>(player));
    if (m_passOnTo)
        m_passOnTo->stop(player);
}

void RecordingPlayers::setFileName(Player player, const std::string& fileName)
{
    PlayerState& state = stateOf(player);
    state.fileName = fileName;
    // The players start a file as soon as it is opened; an empty name releases the file.
    state.playing = !fileName.empty();
    m_record.add(RecordedOperations::Kind::FileName, static_cast<int>(player), 0, fileName);
    if (m_passOnTo)
        m_passOnTo->setFileName(player, fileName);
}

void RecordingPlayers::setRepeatCount(Player player, std::int32_t count)
{
    stateOf(player).repeatCount = count;
    // The repeat count travels in the entry's number field.
    m_record.add(RecordedOperations::Kind::Repeat, static_cast<int>(player), count);
    if (m_passOnTo)
        m_passOnTo->setRepeatCount(player, count);
}

const PlayerState& RecordingPlayers::player(Player player) const
{
    return m_players.at(static_cast<std::size_t>(player));
}

bool RecordingPlayers::canEndStream(Player player) const
{
    const PlayerState& state = this->player(player);
    return state.playing && !state.fileName.empty();
}

void RecordingPlayers::streamEnded(Player player)
{
    // The end of a stream is neither recorded nor forwarded; it only changes the state.
    stateOf(player).playing = false;
}

PlayerState& RecordingPlayers::stateOf(Player player)
{
    return m_players.at(static_cast<std::size_t>(player));
}

} // namespace brindova
