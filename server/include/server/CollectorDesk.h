#pragma once

#include "server/Clock.h"
#include "server/Store.h"

#include <optional>
#include <string>
#include <vector>

namespace brindova::server {

// What the collector's view decides: who is logged in, whether a form came from the view itself,
// and the studies it makes. Logins live in the store (by their cookie's hash), so that any server
// process on one database knows them.
class CollectorDesk {
public:
    // How long a login lasts.
    static constexpr std::int64_t loginMs = 12 * 60 * 60 * 1000;

    CollectorDesk(Store& store, Clock clock) : m_store(store), m_clock(std::move(clock)) {}

    // The new login's cookie for the collector's token; none for any other text.
    std::optional<std::string> logIn(const std::string& token);
    bool loggedIn(const std::string& cookie);
    void logOut(const std::string& cookie);

    // The token a form of this login carries, so that a form posted from another site (which
    // cannot read the page) is refused: derived from the cookie, never the cookie itself.
    static std::string formToken(const std::string& cookie);
    static bool formTokenMatches(const std::string& cookie, const std::string& given);

    // Makes a study with `links` links and returns their tokens; throws StoreError for a name
    // taken.
    std::vector<std::string> createStudy(const StudySettings& study, int links);

private:
    Store& m_store;
    Clock m_clock;
};

} // namespace brindova::server
