/*
 * Sizes the sound buffer. Each underrun doubles it up to cap, unless it already grew within
 * settle. check halves it back toward base after a calm spell with no underrun.
 */
#include "media/SoundBufferPolicy.h"

#include <algorithm>

namespace brindova {

SoundBufferPolicy::SoundBufferPolicy(Clock::time_point now, Settings settings)
    : m_settings(settings), m_length(settings.base), m_calmSpell(settings.calmSpell), m_calmSince(now)
{
}

std::optional<SoundBufferPolicy::Length> SoundBufferPolicy::underrun(Clock::time_point now)
{
    // An underrun soon after a shrink doubles the calm spell needed before the next shrink, up to
    // longestCalmSpell. For example, a spell of 2 s becomes 4 s.
    if (m_shrunkAt && now - *m_shrunkAt < m_calmSpell)
        m_calmSpell = std::min(2 * m_calmSpell, m_settings.longestCalmSpell);
    m_shrunkAt.reset();
    m_calmSince = now;
    if (m_grownAt && now - *m_grownAt < m_settings.settle)
        return std::nullopt;
    if (m_length >= m_settings.cap)
        return std::nullopt;
    m_length = std::min(2 * m_length, m_settings.cap);
    m_grownAt = now;
    return m_length;
}

std::optional<SoundBufferPolicy::Length> SoundBufferPolicy::check(Clock::time_point now)
{
    if (m_length <= m_settings.base || now - m_calmSince < m_calmSpell)
        return std::nullopt;
    m_length = std::max(m_length / 2, m_settings.base);
    m_calmSince = now;
    m_shrunkAt = now;
    // Once the buffer is back at base, the calm spell returns to its starting length.
    if (m_length == m_settings.base)
        m_calmSpell = m_settings.calmSpell;
    return m_length;
}

} // namespace brindova
