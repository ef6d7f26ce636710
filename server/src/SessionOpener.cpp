/*
 * Opens a game session from a link token. It draws a fresh id and seed, then asks the store to
 * open the session against the token's SHA-256 hash under the opening limits. It passes back the
 * id, seed and completion URL only when the store answers Opened. Two helpers map each Opening
 * outcome to a short name and to a message for the player.
 */
#include "server/SessionOpener.h"

#include "server/Secrets.h"

namespace brindova::server {

SessionOpener::SessionOpener(Store& store, OpeningLimits limits, Clock clock)
    : m_store(store), m_limits(limits), m_clock(std::move(clock))
{
}

SessionOpener::Answer SessionOpener::open(const Request& request)
{
    // The id, seed and opening time are made before the store is asked, so on a refusal they are
    // simply dropped.
    NewSession session{newSessionId(), newSeed(), m_clock(), request.participant};
    const OpenedSession opened = m_store.openSession(hashToken(request.linkToken), session, request.address, m_limits);
    Answer answer;
    answer.outcome = opened.outcome;
    if (opened.outcome == Opening::Opened) {
        answer.sessionId = session.id;
        answer.seed = session.seed;
        answer.completionUrl = opened.completionUrl;
    }
    return answer;
}

const char* openingName(Opening outcome)
{
    switch (outcome) {
    case Opening::Opened: return "opened";
    case Opening::UnknownLink: return "unknown-link";
    case Opening::LinkUsedUp: return "link-used-up";
    case Opening::TooManyForLink: return "too-many-for-link";
    case Opening::TooManyFromAddress: return "too-many-from-address";
    }
    // Reached only with a value outside the listed cases, which is then named like an unknown
    // link.
    return "unknown-link";
}

const char* openingMessage(Opening outcome)
{
    switch (outcome) {
    case Opening::Opened: return "";
    case Opening::UnknownLink: return "Такой ссылки на игру нет. Проверьте ссылку, которую вам прислали.";
    case Opening::LinkUsedUp: return "По этой ссылке уже сыграли: новую игру по ней начать нельзя.";
    // Both rate limits give the player the same message.
    case Opening::TooManyForLink:
    case Opening::TooManyFromAddress: return "Слишком много попыток начать игру. Попробуйте ещё раз через минуту.";
    }
    // Reached only with a value outside the listed cases; such a value gets no message.
    return "";
}

} // namespace brindova::server
