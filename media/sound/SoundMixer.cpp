/*
 * Mixes up to three voices, each a shared clip with a read position and a pass count, into 16-bit
 * stereo on demand. Game threads change voices through play, stop and setPlayCount under the
 * mutex, while the output thread calls render, which sums every voice into a 32-bit buffer piece
 * by piece, scales by the gain and clamps. play wakes threads blocked in waitForSound or
 * waitForPlay through one condition variable. The start observer is copied out under the lock and
 * called after it is released.
 */
#include "media/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace brindova {

// The mix buffer is sized once for the largest piece, so render needs no allocation.
SoundMixer::SoundMixer(double gain) : m_gain(gain), m_mix(pieceFrames * SoundClip::channelCount) {}

void SoundMixer::play(Player player, std::shared_ptr<const SoundClip> clip)
{
    {
        const std::lock_guard lock(m_mutex);
        Voice& target = voice(player);
        // A clip with no frames is stored as null: it counts as silence and as no play, and
        // mixVoice never meets a zero-length clip, which would loop without advancing.
        target.clip = (clip && clip->frameCount() > 0) ? std::move(clip) : nullptr;
        target.position = 0;
        target.passesDone = 0;
        if (target.clip)
            ++m_plays;
    }
    // Notified after the lock is released, so a woken waiter can take the mutex at once.
    m_soundStarted.notify_all();
}

void SoundMixer::stop(Player player)
{
    const std::lock_guard lock(m_mutex);
    voice(player).clip = nullptr;
}

void SoundMixer::setPlayCount(Player player, std::int32_t count)
{
    const std::lock_guard lock(m_mutex);
    // A negative count becomes 0, which plays without end.
    voice(player).playCount = std::max(count, 0);
}

bool SoundMixer::isSounding(Player player) const
{
    const std::lock_guard lock(m_mutex);
    return m_voices.at(static_cast<std::size_t>(player)).clip != nullptr;
}

bool SoundMixer::anySounding() const
{
    // Reads the voices unlocked; both callers already hold the mutex.
    return std::any_of(m_voices.begin(), m_voices.end(), [](const Voice& each) { return each.clip != nullptr; });
}

bool SoundMixer::waitForSound(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    // Counted with the lock held until the wait lets go of it, so a thread that finds a player
    // sounding is never seen.
    ++m_sleepers;
    const bool sounding = m_soundStarted.wait(lock, stop, [this] { return anySounding(); });
    --m_sleepers;
    // A stop reports false even when a sound also started.
    return sounding && !stop.stop_requested();
}

std::size_t SoundMixer::sleepers() const
{
    const std::lock_guard lock(m_mutex);
    return m_sleepers;
}

std::uint64_t SoundMixer::plays() const
{
    const std::lock_guard lock(m_mutex);
    return m_plays;
}

bool SoundMixer::waitForPlay(std::stop_token stop, std::uint64_t plays)
{
    std::unique_lock lock(m_mutex);
    ++m_sleepers;
    // Compares with a count the caller read earlier, so a play made in between still ends the wait
    // at once.
    const bool played = m_soundStarted.wait(lock, stop, [this, plays] { return m_plays > plays; });
    --m_sleepers;
    return played && !stop.stop_requested();
}

void SoundMixer::setStartObserver(StartObserver observer)
{
    // Built outside the lock; a render still calling the old observer keeps its own reference
    // alive.
    auto shared = observer ? std::make_shared<const StartObserver>(std::move(observer)) : nullptr;
    const std::lock_guard lock(m_mutex);
    m_startObserver = std::move(shared);
}

void SoundMixer::mixVoice(Voice& voice, std::int32_t* mix, std::size_t frameCount)
{
    std::size_t done = 0;
    while (voice.clip && done < frameCount) {
        const SoundClip& clip = *voice.clip;
        // Stops at the clip's end: a request of 2048 frames with 500 left mixes 500, wraps to
        // frame 0 and goes on with the next pass in the same loop.
        const std::size_t frames = std::min(frameCount - done, clip.frameCount() - voice.position);
        const std::int16_t* from = clip.samples.data() + voice.position * SoundClip::channelCount;
        std::int32_t* to = mix + done * SoundClip::channelCount;
        for (std::size_t i = 0; i < frames * SoundClip::channelCount; ++i)
            to[i] += from[i];
        done += frames;
        voice.position += frames;
        if (voice.position == clip.frameCount()) {
            voice.position = 0;
            ++voice.passesDone;
            // With a play count of 3 the clip drops after its third pass; with 0 it never drops.
            if (voice.playCount != 0 && voice.passesDone >= voice.playCount)
                voice.clip = nullptr;
        }
    }
}

void SoundMixer::renderPiece(std::int16_t* out, std::size_t frameCount)
{
    const std::size_t samples = frameCount * SoundClip::channelCount;
    std::fill_n(m_mix.begin(), samples, 0);
    for (Voice& each : m_voices)
        mixVoice(each, m_mix.data(), frameCount);
    for (std::size_t i = 0; i < samples; ++i) {
        // Three voices at 30000 sum to 90000; at gain 0.5 that is 45000, clamped to 32767.
        const double scaled = std::round(m_mix[i] * m_gain);
        out[i] = static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
    }
}

bool SoundMixer::render(std::int16_t* out, std::size_t frameCount)
{
    // The clips whose first frame goes into this request, held until the observer has been told
    // of them, since a new play may replace them meanwhile. Filled only when the observer is set.
    std::array<std::shared_ptr<const SoundClip>, voiceCount> started;
    std::shared_ptr<const StartObserver> observer;
    bool sounded = false;
    {
        const std::lock_guard lock(m_mutex);
        // Taken before mixing, so a clip that ends within this request still counts as sounding.
        sounded = anySounding();
        for (std::size_t index = 0; index < voiceCount; ++index) {
            const Voice& each = m_voices[index];
            // Position 0 with no pass done means no frame of this clip has been mixed yet.
            if (m_startObserver && each.clip && each.position == 0 && each.passesDone == 0) {
                started[index] = each.clip;
                observer = m_startObserver;
            }
        }
        for (std::size_t done = 0; done < frameCount;) {
            const std::size_t frames = std::min(frameCount - done, pieceFrames);
            renderPiece(out + done * SoundClip::channelCount, frames);
            done += frames;
        }
    }
    if (observer) {
        for (std::size_t index = 0; index < voiceCount; ++index) {
            if (started[index])
                (*observer)(static_cast<Player>(index), started[index]->name);
        }
    }
    return sounded;
}

} // namespace brindova
