#pragma once

#include "core/GameEvents.h"
#include "sim/RecordedOperation.h"

#include <string>
#include <string_view>

namespace brindova {

// Sees everything a simulated game does, in the order it happens.
class SimulationObserver {
public:
    virtual ~SimulationObserver() = default;

    // An event about to be delivered to the game.
    virtual void onEvent(Event event) = 0;
    // An operation on the window, the players or the random source (a reseed).
    virtual void onOperation(const RecordedOperation& operation) = 0;
    // The result coder made `code` from `text`.
    virtual void onMakeCode(const std::string& text, const std::string& code) = 0;
};

} // namespace brindova
