#pragma once
// What the benchmarks of whole headless games share: the player they play with and a sink for the
// trace, so that only its making is measured.
#include "core/GameState.h"
#include "testsupport/TestPlayer.h"

#include <streambuf>

namespace brindova {

// Answers right but loses every third round at its last step, so that games hold wins and losses.
inline TestPlayer::Habits answeringPlayer()
{
    TestPlayer::Habits habits;
    habits.choose = [](const GameState& state) {
        return state.roundNo % 3 == 0 ? RoundAnswer::WrongAtLastStep : RoundAnswer::Right;
    };
    return habits;
}

// Swallows the trace.
class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

} // namespace brindova
