/*
 * Handles the collector's sign-in and study creation while storing only hashes of every secret it
 * hands out. `logIn` checks a presented key against the stored key hash, then issues a new cookie
 * from `newToken` whose hash is stored with an expiry; `loggedIn` and `logOut` look up or remove
 * that hash. Form tokens are derived from the cookie, so they need no storage. `createStudy`
 * returns plain link tokens once and stores only their hashes.
 */
#include "server/CollectorDesk.h"

#include "server/Secrets.h"

namespace brindova::server {

namespace {

// Lowercase hex, two digits per byte, high half first: byte 0x3c gives "3c".
std::string hex(const TokenHash& hash)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : hash) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace

std::optional<std::string> CollectorDesk::logIn(const std::string& token)
{
    const std::optional<TokenHash> expected = m_store.collectorTokenHash();
    // Without a stored key hash nobody can log in, and an empty key is refused before any hashing.
    if (!expected || token.empty() || !sameHash(*expected, hashToken(token)))
        return std::nullopt;
    std::string cookie = newToken();
    // The plain cookie goes only to the caller; its hash is kept until loginMs after now.
    m_store.addCollectorLogin(hashToken(cookie), m_clock() + loginMs);
    return cookie;
}

bool CollectorDesk::loggedIn(const std::string& cookie)
{
    return !cookie.empty() && m_store.collectorLoginValid(hashToken(cookie), m_clock());
}

void CollectorDesk::logOut(const std::string& cookie)
{
    if (!cookie.empty())
        m_store.removeCollectorLogin(hashToken(cookie));
}

std::string CollectorDesk::formToken(const std::string& cookie)
{
    // The "form:" prefix keeps this value apart from the cookie's own stored hash, and it stays
    // the same for the whole login.
    return hex(hashToken("form:" + cookie));
}

bool CollectorDesk::formTokenMatches(const std::string& cookie, const std::string& given)
{
    // Both hashed again, so that the comparison takes the same time wherever they differ.
    return !cookie.empty() && sameHash(hashToken(formToken(cookie)), hashToken(given));
}

// With zero or negative `links` the study is created with no hashes and an empty list is returned.
std::vector<std::string> CollectorDesk::createStudy(const StudySettings& study, int links)
{
    std::vector<std::string> tokens;
    std::vector<TokenHash> hashes;
    for (int i = 0; i < links; ++i) {
        tokens.push_back(newToken());
        hashes.push_back(hashToken(tokens.back()));
    }
    m_store.createStudy(study, hashes);
    return tokens;
}

} // namespace brindova::server
