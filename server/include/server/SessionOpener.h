#pragma once

#include "server/Clock.h"
#include "server/Store.h"

#include <cstdint>
#include <string>

namespace brindova::server {

// Opens a game's session on a study link: the link must be known, have runs left and not have
// opened too many this minute, nor the player's address.
class SessionOpener {
public:
    struct Request {
        std::string linkToken;
        ParticipantIds participant;
        std::string address;
    };
    struct Answer {
        Opening outcome = Opening::UnknownLink;
        std::string sessionId;
        std::uint64_t seed = 0;
        std::string completionUrl;
    };

    SessionOpener(Store& store, OpeningLimits limits, Clock clock);

    // Throws StoreFull when nothing can be written now.
    Answer open(const Request& request);

private:
    Store& m_store;
    OpeningLimits m_limits;
    Clock m_clock;
};

// The outcome's machine name ("link-used-up") and, for a refusal, the Russian message the page
// shows in place of a game.
const char* openingName(Opening outcome);
const char* openingMessage(Opening outcome);

} // namespace brindova::server
