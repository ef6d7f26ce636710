// The mix as the sound stream's thread asks for it: requests of any length, on a thread that asks
// for real-time priority and so must not wait on the heap.
#include "media/SoundMixer.h"
#include "testsupport/HeapAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brindova {
namespace {

// A clip whose every sample is distinct within a pass, so a frame mixed twice or skipped shows.
std::shared_ptr<const SoundClip> numberedClip(const std::string& name, std::size_t frames, int step)
{
    auto clip = std::make_shared<SoundClip>();
    clip->name = name;
    for (std::size_t i = 0; i < frames * SoundClip::channelCount; ++i)
        clip->samples.push_back(static_cast<std::int16_t>((static_cast<int>(i) * step) % 30000 - 15000));
    return clip;
}

// One voice looping, one playing twice and one once, pulled in requests of `request` frames.
std::vector<std::int16_t> mixInRequestsOf(std::size_t request, std::size_t frames)
{
    SoundMixer mixer(0.5);
    mixer.play(Player::mp2, numberedClip("heart.mp3", 7001, 3));
    mixer.setPlayCount(Player::mp2, 0);
    mixer.play(Player::mp, numberedClip("correct.mp3", 2999, 7));
    mixer.setPlayCount(Player::mp, 2);
    mixer.play(Player::MediaPlayer1, numberedClip("start.mp3", 50, 11));
    std::vector<std::int16_t> mix(frames * SoundClip::channelCount);
    for (std::size_t done = 0; done < frames; done += request)
        mixer.render(mix.data() + done * SoundClip::channelCount, std::min(request, frames - done));
    return mix;
}

// See issue 22: a request is mixed in pieces, in a buffer made once.
TEST(SoundMixerRequestTest, RequestsLongerThanAPieceMixAsShortOnesDo)
{
    const std::size_t frames = 3 * 44100;
    const std::vector<std::int16_t> inSmallRequests = mixInRequestsOf(441, frames);
    for (const std::size_t request : {1u, 2047u, 2048u, 2049u, 4410u, 44100u, 3u * 44100u}) {
        SCOPED_TRACE("request of " + std::to_string(request) + " frames");
        EXPECT_EQ(mixInRequestsOf(request, frames), inSmallRequests);
    }
}

// See issue 22: the sound stream's thread asks for real-time priority, and a heap allocation
// can make it wait on a lock the game's other threads hold.
TEST(SoundMixerRequestTest, RenderingAllocatesNothingEvenWhenClipsStartAndAreObserved)
{
    for (const bool observed : {false, true}) {
        SCOPED_TRACE(observed ? "with a start observer" : "without a start observer");
        SoundMixer mixer(0.5);
        const auto heart = numberedClip("heart.mp3", 44100, 3);
        const auto intro = numberedClip("an intro sound with a long name.mp3", 4410, 7);
        // Where each name told lies: the clip's own name, not a copy of it.
        std::vector<std::pair<Player, const char*>> heard;
        heard.reserve(16);
        if (observed)
            mixer.setStartObserver([&heard](Player player, const std::string& name) {
                if (heard.size() < heard.capacity())
                    heard.emplace_back(player, name.data());
            });
        mixer.play(Player::mp2, heart);
        mixer.setPlayCount(Player::mp2, 0);
        mixer.play(Player::mp, intro);
        std::vector<std::int16_t> out(8192 * SoundClip::channelCount);

        const std::uint64_t before = test::heapAllocations();
        for (const std::size_t request : {882u, 8192u, 441u, 8192u})
            mixer.render(out.data(), request);
        EXPECT_EQ(test::heapAllocations() - before, 0u);
        if (observed) {
            const std::vector<std::pair<Player, const char*>> expected{{Player::mp, intro->name.data()},
                                                                       {Player::mp2, heart->name.data()}};
            EXPECT_EQ(heard, expected);
        }
    }
}

} // namespace
} // namespace brindova
