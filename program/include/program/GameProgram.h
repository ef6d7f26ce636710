#pragma once

#include "window/Form1.h"

#include <functional>

namespace brindova {

class FigureStore;
class MediaHost;
class RandomSource;
class ResultCoderFactory;
class TimeOfDay;
class TimerBank;

// What a run of the game is made of besides the window and the core.
struct GameParts {
    TimerBank& timers;
    MediaHost& media;
    const FigureStore& pictures;
    ResultCoderFactory& resultCoders;
    TimeOfDay& timeOfDay;
    RandomSource& randomSource;
    // How the window hands each event to the game: straight, unless a study records it.
    Form1::EventPassage passage = {};
};

// Plays the one game of a run in the window, on the running QApplication: the window is made
// and loaded, shown, and the events flow until the player closes it (status 0) or an error ends
// the game with its message (a failure status). `whenShown` runs once the window is on screen.
int playGame(const GameParts& parts, const std::function<void(Form1&)>& whenShown = {});

} // namespace brindova
