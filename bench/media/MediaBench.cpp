// Measures the players against a PulseAudio sink whose monitor is recorded:
//   - sound onset delay: from the open-and-play call to the first audible sample of the sound;
//   - heartbeat loop gap: how far each beat of the endless heartbeat lies from one cycle after
//     the one before (0.9 s);
//   - start-up time to the first shown frame of the intro;
// for the game's players and, for comparison, for QMediaPlayer playing the same files.
// Prints figures only. Run it through bench/media/run-media-bench, which sets up the sink.
//
//   bench_media MONITOR_SOURCE MEDIA_FOLDER [TRIALS [SOUND_BUFFER_MS [--only-game|--all [HEART_CYCLES]]]]

#include "SinkRecorder.h"

#include "testsupport/CountingClip.h"

#include "media/IntroVideoPlayer.h"
#include "media/SoundMixer.h"
#include "media/SoundOutput.h"
#include "media/GameMediaHost.h"
#include "media/SoundClip.h"
#include "media/VideoSurface.h"
#include "media/Volume.h"

#include <QApplication>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <time.h>

namespace brindova::bench {
namespace {

using namespace std::chrono_literals;
using test::countingClip;

constexpr double heartCycle = 0.9;
constexpr std::int16_t audible = 655; // 2 % of full scale

void runEventsFor(std::chrono::milliseconds duration)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The first audible sample at or after `from` (wall-clock seconds), within `within` seconds.
std::optional<double> onsetAfter(const SinkRecorder& recording, double from, double within)
{
    const auto& samples = recording.samples();
    const std::size_t begin = recording.indexAt(from);
    const std::size_t end = recording.indexAt(from + within);
    for (std::size_t index = begin; index < end; ++index) {
        if (std::abs(samples[index]) > audible)
            return recording.timeOf(index);
    }
    return std::nullopt;
}

struct Figures {
    std::vector<double> values;
    void add(double value) { values.push_back(value); }
    double median() const
    {
        auto sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? NAN : sorted[sorted.size() / 2];
    }
    double worst() const { return values.empty() ? NAN : *std::max_element(values.begin(), values.end()); }
    double best() const { return values.empty() ? NAN : *std::min_element(values.begin(), values.end()); }
};

// What the measurements play on: the game's players, or QMediaPlayer for comparison.
class SoundPlayers {
public:
    virtual ~SoundPlayers() = default;
    virtual void openAndPlay(Player player, const std::string& name) = 0;
    virtual void setRepeatCount(Player player, int count) = 0;
    virtual void stop(Player player) = 0;
};

class GamePlayers final : public SoundPlayers {
public:
    explicit GamePlayers(MediaPlayers& players) : m_players(players) {}
    void openAndPlay(Player player, const std::string& name) override { m_players.openAndPlay(player, name); }
    void setRepeatCount(Player player, int count) override { m_players.setRepeatCount(player, count); }
    void stop(Player player) override { m_players.stop(player); }

private:
    MediaPlayers& m_players;
};

class QMediaPlayerPlayers final : public SoundPlayers {
public:
    explicit QMediaPlayerPlayers(std::string folder) : m_folder(std::move(folder))
    {
        for (auto* output : {&m_mpOutput, &m_mp2Output})
            output->setVolume(static_cast<float>(linearGain(playerVolumeCentibels)));
        m_mp.setAudioOutput(&m_mpOutput);
        m_mp2.setAudioOutput(&m_mp2Output);
    }
    void openAndPlay(Player player, const std::string& name) override
    {
        QMediaPlayer& target = of(player);
        target.setSource(QUrl::fromLocalFile(QString::fromStdString(m_folder + "/" + name)));
        target.play();
    }
    void setRepeatCount(Player player, int count) override
    {
        of(player).setLoops(count == 0 ? QMediaPlayer::Infinite : count);
    }
    void stop(Player player) override { of(player).stop(); }

private:
    QMediaPlayer& of(Player player) { return player == Player::mp2 ? m_mp2 : m_mp; }

    std::string m_folder;
    QMediaPlayer m_mp;
    QMediaPlayer m_mp2;
    QAudioOutput m_mpOutput;
    QAudioOutput m_mp2Output;
};

// The game's players also tell when a sound's first piece went to the server and how long the
// server said it would take to be heard: the onset by the server's own account, which does not
// depend on how the null sink hands its monitor the sound.
struct ServerAccount {
    std::vector<std::pair<double, double>> starts; // wall-clock time, latency in seconds
};

void measureOnsets(SoundPlayers& players, SinkRecorder& recording, int trials, const char* label,
                   ServerAccount* account = nullptr)
{
    std::map<std::string, Figures> delays;
    int missed = 0;
    std::vector<std::pair<std::string, double>> calls;
    for (int trial = 0; trial < trials; ++trial) {
        for (const std::string name : {"start.mp3", "correct.mp3", "incorrect.mp3"}) {
            // A pause of a varying length, so the calls do not fall into step with the sink.
            runEventsFor(std::chrono::milliseconds(1300 + (trial * 37) % 200));
            calls.emplace_back(name, wallClock());
            players.openAndPlay(Player::mp, name);
        }
    }
    runEventsFor(1500ms);
    for (std::size_t call = 0; call < calls.size(); ++call) {
        const auto& [name, called] = calls[call];
        if (const auto onset = onsetAfter(recording, called - 0.02, 1.0)) {
            delays[name].add((*onset - called) * 1000);
        } else {
            ++missed;
            std::printf("%-14s missed: play %zu of %zu, %s\n", label, call + 1, calls.size(), name.c_str());
        }
    }
    Figures all;
    for (const auto& [name, figures] : delays) {
        std::printf("%-14s onset %-14s median %6.1f ms  best %6.1f ms  worst %6.1f ms  (%zu plays)\n",
                    label, name.c_str(), figures.median(), figures.best(), figures.worst(),
                    figures.values.size());
        for (double value : figures.values)
            all.add(value);
    }
    std::printf("%-14s onset all sounds     median %6.1f ms  worst %6.1f ms  missed first plays: %d of %zu"
                "  (recorded from the sink's monitor)\n",
                label, all.median(), all.worst(), missed, calls.size());
    if (account && account->starts.size() >= calls.size()) {
        Figures served;
        const auto first = account->starts.end() - static_cast<std::ptrdiff_t>(calls.size());
        for (std::size_t i = 0; i < calls.size(); ++i)
            served.add(((first + static_cast<std::ptrdiff_t>(i))->first
                        + (first + static_cast<std::ptrdiff_t>(i))->second - calls[i].second) * 1000);
        std::printf("%-14s onset all sounds     median %6.1f ms  best %6.1f ms  worst %6.1f ms"
                    "  (sent to the server + its reported latency)\n",
                    label, served.median(), served.best(), served.worst());
    }
}

void measureHeartLoop(SoundPlayers& players, SinkRecorder& recording, int cycles, const char* label)
{
    const double started = wallClock();
    players.openAndPlay(Player::mp2, "heart.mp3");
    players.setRepeatCount(Player::mp2, 0);
    runEventsFor(std::chrono::milliseconds(static_cast<int>((cycles + 0.5) * heartCycle * 1000)));
    players.stop(Player::mp2);
    runEventsFor(500ms);

    std::vector<double> beats;
    double from = started - 0.02;
    while (const auto beat = onsetAfter(recording, from, 3.0)) {
        beats.push_back(*beat);
        from = *beat + 0.6; // past the second thump of the cycle
        if (beats.size() > static_cast<std::size_t>(cycles) + 2)
            break;
    }
    Figures gaps;
    for (std::size_t i = 1; i < beats.size(); ++i) {
        gaps.add((beats[i] - beats[i - 1] - heartCycle) * 1000);
        if (std::abs(gaps.values.back()) > 1.0)
            std::printf("%-14s heartbeat loop %zu off by %.2f ms\n", label, i, gaps.values.back());
    }
    const auto audible = std::count_if(gaps.values.begin(), gaps.values.end(),
                                       [](double gap) { return std::abs(gap) > 1.0; });
    std::printf("%-14s heartbeat loop: %zu beats in %.1f s; gap at the loop point median %6.2f ms, "
                "smallest %6.2f ms, largest %6.2f ms; %td of %zu loops off by more than 1 ms\n",
                label, beats.size(), cycles * heartCycle, gaps.median(), gaps.best(), gaps.worst(),
                audible, gaps.values.size());
}

// Plays clips of 0.1 s after rests on a mixer at full scale, and finds each one frame by frame
// in the recording: frames lost at the start, frames lost in all, and holes in the middle (other
// samples between the clip's first and last frame heard). The clips are found in the order they
// were played, each after the one before, so a recording whose time drifts from the wall clock
// under load still finds them.
void measureWholeness(SoundMixer& mixer, SinkRecorder& recording, int plays)
{
    constexpr std::size_t frames = 4410;
    constexpr std::int16_t bases[] = {1000, 6000, 11000, 16000, 21000};
    const auto baseOf = [&](int play) { return bases[static_cast<std::size_t>(play) % std::size(bases)]; };
    const double firstCall = wallClock();
    for (int play = 0; play < plays; ++play) {
        runEventsFor(std::chrono::milliseconds(1300 + (play * 37) % 200));
        mixer.play(Player::mp, countingClip(baseOf(play), frames));
    }
    runEventsFor(1500ms);
    const auto& samples = recording.samples();
    const auto inClip = [&](std::int16_t sample, int play) {
        return sample >= baseOf(play) && sample < baseOf(play) + static_cast<int>(frames);
    };
    int startLost = 0;
    int withHoles = 0;
    int missed = 0;
    std::size_t worstStart = 0;
    std::size_t lostInAll = 0;
    std::size_t largestHole = 0;
    std::size_t cursor = recording.indexAt(firstCall - 0.5);
    for (int play = 0; play < plays; ++play) {
        // From the end of the clip before up to the first frame of the clip after.
        std::size_t end = cursor;
        while (end < samples.size() && !(play + 1 < plays && inClip(samples[end], play + 1)))
            ++end;
        std::size_t heard = 0;
        std::size_t firstOffset = frames;
        std::size_t lastIndex = 0;
        std::size_t hole = 0;
        std::size_t holeFrames = 0;
        for (std::size_t index = cursor; index < end; ++index) {
            if (inClip(samples[index], play)) {
                if (heard > 0)
                    holeFrames = std::max(holeFrames, hole);
                firstOffset = std::min(firstOffset, static_cast<std::size_t>(samples[index] - baseOf(play)));
                hole = 0;
                ++heard;
                lastIndex = index;
            } else if (heard > 0) {
                ++hole;
            }
        }
        if (heard == 0) {
            ++missed;
            continue;
        }
        cursor = lastIndex + 1;
        startLost += firstOffset > 0;
        worstStart = std::max(worstStart, firstOffset);
        lostInAll += frames - std::min(frames, heard);
        withHoles += holeFrames > 0;
        largestHole = std::max(largestHole, holeFrames);
    }
    std::printf("sound output   whole sounds: %d plays of 4410 frames after a rest, %d missed; start lost in "
                "%d (worst %zu frames); %zu frames lost in all; a hole in the middle in %d (largest %zu frames)\n",
                plays, missed, startLost, worstStart, lostInAll, withHoles, largestHole);
}

// Processor time of this process (all its threads) over `duration`, in percent of one core.
double processorUse(std::chrono::milliseconds duration)
{
    const auto used = [] {
        timespec time{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
    };
    const double before = used();
    std::this_thread::sleep_for(duration);
    return (used() - before) / std::chrono::duration<double>(duration).count() * 100;
}

} // namespace
} // namespace brindova::bench

int main(int argc, char** argv)
{
    using namespace brindova;
    using namespace brindova::bench;
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MONITOR_SOURCE MEDIA_FOLDER [TRIALS [SOUND_BUFFER_MS "
                             "[--only-game|--all [HEART_CYCLES]]]]\n", argv[0]);
        return 2;
    }
    const std::string monitor = argv[1];
    const std::string folder = argv[2];
    const int trials = argc > 3 ? std::atoi(argv[3]) : 10;
    const std::chrono::milliseconds soundBuffer(argc > 4 ? std::atoi(argv[4])
                                                         : SoundOutput::defaultBufferLength.count());
    const bool onlyGame = argc > 5 && std::string(argv[5]) == "--only-game";
    const int heartCycles = argc > 6 ? std::atoi(argv[6]) : 10;

    QApplication application(argc, argv);
    std::ostringstream warnings;
    const double beforeHost = sinceStart.nsecsElapsed() / 1e6;
    GameMediaHost host(MediaFileLocator({folder}), warnings, soundBuffer);
    std::printf("sound buffer %lld ms\n", static_cast<long long>(soundBuffer.count()));
    const double afterHost = sinceStart.nsecsElapsed() / 1e6;

    QWidget window;
    window.setFixedSize(743, 617);
    QWidget* surface = host.createVideoSurface(&window);
    surface->setGeometry(0, 0, 743, 575);
    double firstFrame = NAN;
    host.video().surface()->setFirstFrameObserver([&] { firstFrame = sinceStart.nsecsElapsed() / 1e6; });
    window.show();
    const double opened = sinceStart.nsecsElapsed() / 1e6;
    host.players().openAndPlay(Player::MediaPlayer1, "intro.avi");
    QElapsedTimer waiting;
    waiting.start();
    while (std::isnan(firstFrame) && waiting.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    host.players().stop(Player::MediaPlayer1);
    host.players().setFileName(Player::MediaPlayer1, "");
    std::printf("start-up: application %.1f ms, players made and five sounds decoded in %.1f ms, "
                "first intro frame shown %.1f ms after start (%.1f ms after the open call)\n",
                beforeHost, afterHost - beforeHost, firstFrame, firstFrame - opened);

    SinkRecorder recording(monitor);
    if (!recording.start()) {
        std::fprintf(stderr, "cannot record %s with parec\n", monitor.c_str());
        return 1;
    }
    runEventsFor(1000ms);
    {
        GamePlayers players(host.players());
        ServerAccount account;
        std::mutex accountLock;
        host.mixer().setStartObserver([&](Player player, const std::string&) {
            if (player != Player::mp)
                return;
            const std::lock_guard lock(accountLock);
            account.starts.emplace_back(wallClock(), host.soundOutput().latency().count() / 1e6);
        });
        measureOnsets(players, recording, trials, "game players", &account);
        measureHeartLoop(players, recording, heartCycles, "game players");
    }
    {
        // At full scale, so that every frame can be found in the recording.
        SoundMixer mixer(1.0);
        SoundOutput output(mixer, warnings, soundBuffer);
        measureWholeness(mixer, recording, trials * 3);
        mixer.play(Player::mp2, countingClip(1000, 4410));
        mixer.setPlayCount(Player::mp2, 0);
        const double playing = processorUse(5s);
        mixer.stop(Player::mp2);
        std::this_thread::sleep_for(1s);
        const double resting = processorUse(10s);
        std::printf("sound output   processor time of the bench: %.2f %% of a core while a sound loops, "
                    "%.3f %% at rest\n", playing, resting);
    }
    if (!onlyGame) {
        QMediaPlayerPlayers players(folder);
        measureOnsets(players, recording, trials, "QMediaPlayer");
        measureHeartLoop(players, recording, heartCycles, "QMediaPlayer");
    }
    recording.stop();
    if (!warnings.str().empty())
        std::cerr << warnings.str();
    return 0;
}
