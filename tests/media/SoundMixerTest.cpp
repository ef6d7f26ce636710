/*
 * Tests of the mixer that pull rendered frames the way the sound output does and compare the left
 * channel with what the clips predict. Each test builds its own mixer with a gain, plays ramp
 * clips on players, sets play counts (0 means loop) and renders. Other tests cover the start
 * observer, saturation, render's return value and the two blocking waits the output thread uses.
 * The waits run on jthreads and report through promises with a deadline, so a missed wake fails
 * the test instead of hanging it.
 */
#include "media/SoundMixer.h"

#include "media/Volume.h"

#include "testsupport/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

namespace brindova {
namespace {

// A clip whose every frame is distinct, so any gap or jump in the mix shows.
std::shared_ptr<const SoundClip> rampClip(const std::string& name, std::size_t frames)
{
    auto clip = std::make_shared<SoundClip>();
    clip->name = name;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Frame n holds 100 + 10n on the left and its negation on the right, so frame 5 is
        // 150/-150; the values stay distinct only while they fit in int16.
        const auto value = static_cast<std::int16_t>(100 + 10 * frame);
        clip->samples.push_back(value);
        clip->samples.push_back(static_cast<std::int16_t>(-value));
    }
    return clip;
}

// The left channel of `frames` frames of the mix, pulled in pieces of `piece` frames as the
// sound output does.
std::vector<std::int16_t> pullLeft(SoundMixer& mixer, std::size_t frames, std::size_t piece = 37)
{
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> buffer(piece * SoundClip::channelCount);
    // Whole pieces are always rendered, and frames past `frames` are dropped, yet the mixer has
    // still advanced past them; 1050 frames in pieces of 37 take 29 renders, or 1073 frames, and
    // 23 are thrown away.
    while (left.size() < frames) {
        mixer.render(buffer.data(), piece);
        for (std::size_t frame = 0; frame < piece && left.size() < frames; ++frame)
            left.push_back(buffer[frame * SoundClip::channelCount]);
    }
    return left;
}

std::vector<std::int16_t> tiled(const SoundClip& clip, std::size_t frames, double gain)
{
    std::vector<std::int16_t> left;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // The modulo wraps the clip index, which models a gapless loop: for a 100-frame clip,
        // frame 1050 reads clip frame 50.
        const auto sample = clip.samples[(frame % clip.frameCount()) * SoundClip::channelCount];
        left.push_back(static_cast<std::int16_t>(std::lround(sample * gain)));
    }
    return left;
}

TEST(SoundMixerTest, RepeatCountZeroLoopsWithoutGapUntilStopped)
{
    SoundMixer mixer(1.0);
    const auto heart = rampClip("heart.mp3", 100);
    mixer.play(Player::mp2, heart);
    mixer.setPlayCount(Player::mp2, 0);

    // 1050 frames is ten and a half passes of the 100-frame clip, so the loop must wrap ten times
    // with no silent frame between passes.
    EXPECT_EQ(pullLeft(mixer, 1050), tiled(*heart, 1050, 1.0));
    EXPECT_TRUE(mixer.isSounding(Player::mp2));

    mixer.stop(Player::mp2);
    EXPECT_FALSE(mixer.isSounding(Player::mp2));
    // Once stopped, the player contributes nothing, so every frame of the mix is zero.
    EXPECT_EQ(pullLeft(mixer, 200), std::vector<std::int16_t>(200, 0));
}

TEST(SoundMixerTest, SoundPlaysOnceAndFallsSilent)
{
    SoundMixer mixer(1.0);
    const auto correct = rampClip("correct.mp3", 100);
    mixer.play(Player::mp, correct);

    auto expected = tiled(*correct, 100, 1.0);
    // One pass of 100 frames, then 200 frames of silence, since a plain play sounds only once.
    expected.resize(300, 0);
    EXPECT_EQ(pullLeft(mixer, 300), expected);
    EXPECT_FALSE(mixer.isSounding(Player::mp));
}

TEST(SoundMixerTest, NewSoundReplacesThePlayingOneFromItsStart)
{
    SoundMixer mixer(1.0);
    mixer.play(Player::mp, rampClip("correct.mp3", 100));
    // A single piece of 40 renders exactly 40 frames, so the replacement below starts from a known
    // point.
    pullLeft(mixer, 40, 40);
    const auto timeout = rampClip("timeout.mp3", 60);
    mixer.play(Player::mp, timeout);

    auto expected = tiled(*timeout, 60, 1.0);
    // The 60 frames of the new clip, then 20 frames of silence; nothing of the old clip comes
    // back.
    expected.resize(80, 0);
    EXPECT_EQ(pullLeft(mixer, 80, 80), expected);
}

TEST(SoundMixerTest, PlayersSoundTogetherAtMinusSixDecibels)
{
    const double gain = linearGain(playerVolumeCentibels);
    EXPECT_NEAR(gain, 0.501, 0.001);

    SoundMixer mixer(gain);
    const auto heart = rampClip("heart.mp3", 50);
    const auto start = rampClip("start.mp3", 50);
    mixer.play(Player::mp2, heart);
    mixer.play(Player::mp, start);

    const auto left = pullLeft(mixer, 50, 50);
    for (std::size_t frame = 0; frame < 50; ++frame) {
        SCOPED_TRACE(frame);
        // Two identical ramps mixed at the same gain sum to twice one sample times the gain; the
        // tolerance of 1 absorbs rounding.
        EXPECT_NEAR(left[frame], 2 * heart->samples[frame * 2] * gain, 1.0);
    }
}

TEST(SoundMixerTest, LoudMixIsClippedNotWrappedAround)
{
    SoundMixer mixer(1.0);
    auto loud = std::make_shared<SoundClip>();
    // A one-frame clip on two players sums to ±60000, past the int16 range, so the output must
    // saturate instead of wrapping to the opposite sign.
    loud->samples = {30000, -30000};
    mixer.play(Player::mp, loud);
    mixer.play(Player::mp2, loud);
    std::int16_t frame[2];
    mixer.render(frame, 1);
    EXPECT_EQ(frame[0], 32767);
    EXPECT_EQ(frame[1], -32768);
}

TEST(SoundMixerTest, RepeatCountCountsAllPlaysOfTheClip)
{
    SoundMixer mixer(1.0);
    const auto heart = rampClip("heart.mp3", 30);
    // The count is set before the clip is played and still holds: 3 passes of 30 frames give 90
    // frames, then 30 of silence.
    mixer.setPlayCount(Player::mp2, 3);
    mixer.play(Player::mp2, heart);

    auto expected = tiled(*heart, 90, 1.0);
    expected.resize(120, 0);
    EXPECT_EQ(pullLeft(mixer, 120), expected);
}

TEST(SoundMixerTest, StartOfEachOpenedSoundIsReportedOnce)
{
    SoundMixer mixer(1.0);
    std::vector<std::pair<Player, std::string>> starts;
    mixer.setStartObserver([&](Player player, const std::string& name) { starts.emplace_back(player, name); });
    mixer.play(Player::mp2, rampClip("heart.mp3", 30));
    mixer.setPlayCount(Player::mp2, 0);
    // 200 frames run the 30-frame loop more than six times, yet only its first start may be
    // reported.
    pullLeft(mixer, 200);
    mixer.play(Player::mp, rampClip("correct.mp3", 30));
    pullLeft(mixer, 10);

    const std::vector<std::pair<Player, std::string>> expected{{Player::mp2, "heart.mp3"},
                                                               {Player::mp, "correct.mp3"}};
    EXPECT_EQ(starts, expected);
}

TEST(SoundMixerTest, RenderTellsWhetherAnyPlayerSounded)
{
    SoundMixer mixer(1.0);
    std::vector<std::int16_t> buffer(40 * SoundClip::channelCount);
    EXPECT_FALSE(mixer.render(buffer.data(), 40));

    mixer.play(Player::mp, rampClip("correct.mp3", 60));
    EXPECT_TRUE(mixer.render(buffer.data(), 40));
    // The 60-frame clip has 20 frames left for this render, so it still counts as sounding.
    EXPECT_TRUE(mixer.render(buffer.data(), 40)) << "the clip's last 20 frames";
    EXPECT_FALSE(mixer.render(buffer.data(), 40));

    // Playing a null clip silences the player.
    mixer.play(Player::mp, nullptr);
    EXPECT_FALSE(mixer.render(buffer.data(), 40)) << "a null clip is silence";
}

// The sound output's thread rests in waitForSound; a play from another thread must wake it,
// and so must the request to stop. Should a wait never end, the test fails rather than hangs:
// leaving the test stops the waiting thread.
TEST(SoundMixerTest, WaitForSoundEndsOnPlayOrOnStop)
{
    using namespace std::chrono_literals;
    constexpr auto deadlock = 10s;
    SoundMixer mixer(1.0);
    const auto waitOnThread = [&mixer](std::promise<bool>& result) {
        return std::jthread([&mixer, &result](std::stop_token stop) { result.set_value(mixer.waitForSound(stop)); });
    };

    std::promise<bool> byPlay;
    auto wokenByPlay = byPlay.get_future();
    const std::jthread playWaiter = waitOnThread(byPlay);
    // Asleep, so that only the play can wake it.
    ASSERT_TRUE(test::eventually("the waiting thread asleep", [&] { return mixer.sleepers() == 1; }, deadlock));
    mixer.play(Player::mp2, rampClip("heart.mp3", 30));
    ASSERT_EQ(wokenByPlay.wait_for(deadlock), std::future_status::ready);
    EXPECT_TRUE(wokenByPlay.get());
    // An empty stop token can never be stopped, so this only returns because mp2 is still
    // sounding.
    EXPECT_TRUE(mixer.waitForSound({})) << "returns at once while a player sounds";
    std::stop_source closing;
    closing.request_stop();
    EXPECT_FALSE(mixer.waitForSound(closing.get_token())) << "a stop wins over a sounding player";

    // With nothing sounding, only the jthread's stop request below can end the second wait.
    mixer.stop(Player::mp2);
    std::promise<bool> byStop;
    auto wokenByStop = byStop.get_future();
    std::jthread stopWaiter = waitOnThread(byStop);
    stopWaiter.request_stop();
    ASSERT_EQ(wokenByStop.wait_for(deadlock), std::future_status::ready);
    EXPECT_FALSE(wokenByStop.get());
}

// The sound output that lost its server waits in waitForPlay for a new sound: a clip still
// looping from before must not wake it, a new play and a stop must.
TEST(SoundMixerTest, WaitForPlayWaitsForANewPlayNotForOneStillSounding)
{
    using namespace std::chrono_literals;
    constexpr auto deadlock = 10s;
    SoundMixer mixer(1.0);
    mixer.play(Player::mp2, rampClip("heart.mp3", 30));
    mixer.setPlayCount(Player::mp2, 0);
    mixer.play(Player::mp, nullptr);
    // Only the clip play counts, which is why plays() is 1 here.
    const std::uint64_t before = mixer.plays();
    EXPECT_EQ(before, 1u) << "silencing a player is no play";

    std::promise<bool> result;
    auto woken = result.get_future();
    const std::jthread waiter(
        [&mixer, &result, before](std::stop_token stop) { result.set_value(mixer.waitForPlay(stop, before)); });
    // Asleep while the clip loops: it found no new play.
    ASSERT_TRUE(test::eventually("the waiting thread asleep", [&] { return mixer.sleepers() == 1; }, deadlock))
        << "the looping clip does not count";
    // A zero-length wait only checks that the looping clip has not already ended the wait.
    EXPECT_EQ(woken.wait_for(0ms), std::future_status::timeout) << "the looping clip does not count";
    mixer.play(Player::mp, rampClip("correct.mp3", 30));
    ASSERT_EQ(woken.wait_for(deadlock), std::future_status::ready);
    EXPECT_TRUE(woken.get());

    // `before` is now one play behind, so the wait returns at once.
    EXPECT_TRUE(mixer.waitForPlay({}, before)) << "returns at once for a play already made";
    std::stop_source closing;
    closing.request_stop();
    // Passing the current count means no new play exists, so the requested stop alone ends the
    // wait.
    EXPECT_FALSE(mixer.waitForPlay(closing.get_token(), mixer.plays())) << "a stop ends the wait";
}

} // namespace
} // namespace brindova
