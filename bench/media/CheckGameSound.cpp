// Checks a recorded game against the trace of its player calls:
//   - every sound the trace says was played is in the recording where the call put it: the
//     start of the decoded file (at the players' volume) is matched against the recording, so
//     it is found under the heartbeat too. A null sink hands its monitor the sound in blocks of
//     its latency, so the recording places a sound only to within some tens of milliseconds;
//   - how long after its call each sound was heard, from the trace: the moment its first piece
//     went to the sound server plus the stream's latency the server reported then;
//   - the heartbeat: every 0.9 s cycle from its start to its stop follows the one before without
//     a gap, and none follows the stop; the shortest and longest cycle as recorded (a cycle that
//     an underrun delays is longer by the silence it left);
//   - the underruns the trace reports, and those after the stream's buffer first grew (for a
//     stream that does not grow, after the first underrun).
//
//   check_game_sound TRACE RECORDING.raw MEDIA_FOLDER
//
// Exit status 0 when every sound was found in its place and heard within 50 ms of its call, and
// the heartbeat never missed a beat; 1 otherwise.

#include "media/Mp3Decoder.h"
#include "media/SoundLibrary.h"
#include "media/Volume.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace brindova;

constexpr double sampleRate = 44100;
constexpr double onsetLimit = 0.050;

struct Call {
    double time;
    std::string player;
    std::string event;
    std::string file;
    // For "sounds": how long the server said it would take to be heard.
    double heardIn = 0;
    // What follows the event, as written.
    std::string note;
};

std::vector<Call> readTrace(const std::string& path)
{
    std::vector<Call> calls;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tag;
        Call call;
        if (!(words >> tag >> call.time >> call.player >> call.event) || tag != "brindova-media")
            continue;
        std::string rest;
        std::getline(words, rest);
        call.note = rest;
        const auto open = rest.find('"');
        const auto close = rest.rfind('"');
        if (open != std::string::npos && close > open)
            call.file = rest.substr(open + 1, close - open - 1);
        const auto note = rest.find("heard-in ");
        if (note != std::string::npos)
            call.heardIn = std::stod(rest.substr(note + 9)) / 1000;
        calls.push_back(call);
    }
    return calls;
}

struct Recording {
    std::vector<float> samples;
    double start = 0;

    double timeOf(std::size_t index) const { return start + double(index) / sampleRate; }
    std::size_t indexAt(double time) const
    {
        const double index = (time - start) * sampleRate;
        return index <= 0 ? 0 : std::min(samples.size(), static_cast<std::size_t>(index));
    }
};

Recording readRecording(const std::string& path)
{
    Recording recording;
    std::ifstream(path + ".start") >> recording.start;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    recording.samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < recording.samples.size(); ++i) {
        std::int16_t sample;
        std::copy_n(bytes.data() + 2 * i, 2, reinterpret_cast<char*>(&sample));
        recording.samples[i] = sample;
    }
    return recording;
}

// The first `length` samples of a sound as the players play it: the left channel at -6 dB.
std::vector<float> soundStart(const std::string& folder, const std::string& name, std::size_t length)
{
    const SoundClip clip = decodeMp3(folder + "/" + name, SoundLibrary::longestSound);
    const double gain = linearGain(playerVolumeCentibels);
    std::vector<float> start;
    for (std::size_t frame = 0; frame < std::min(length, clip.frameCount()); ++frame)
        start.push_back(static_cast<float>(clip.samples[frame * 2] * gain));
    return start;
}

struct Match {
    std::size_t index;
    double time;
    double score; // the normalised correlation of recording and sound, 1 at best
};

// Where in [from, to) the sound's start fits the recording: the earliest lag that fits about as
// well as the best one, since a sound that repeats itself (the wrong-answer buzz beats every
// 0.18 s) fits again further on. Sounds playing at the same time lower the score but hardly move
// the lag, so 0.5 already means "found".
std::optional<Match> bestMatch(const Recording& recording, const std::vector<float>& pattern,
                               double from, double to)
{
    const std::size_t begin = recording.indexAt(from);
    const std::size_t end = recording.indexAt(to);
    double energy = 0;
    for (float value : pattern)
        energy += double(value) * value;
    std::vector<Match> fits;
    for (std::size_t lag = begin; lag < end && lag + pattern.size() <= recording.samples.size(); ++lag) {
        double product = 0;
        double heard = 0;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            product += double(recording.samples[lag + i]) * pattern[i];
            heard += double(recording.samples[lag + i]) * recording.samples[lag + i];
        }
        fits.push_back({lag, recording.timeOf(lag), heard > 0 ? product / std::sqrt(heard * energy) : 0});
    }
    if (fits.empty())
        return std::nullopt;
    const double best = std::max_element(fits.begin(), fits.end(), [](const Match& a, const Match& b) {
                            return a.score < b.score;
                        })->score;
    const double enough = std::max(0.5, best - 0.1);
    for (std::size_t i = 0; i < fits.size(); ++i) {
        // The top of the earliest peak that fits well enough.
        if (fits[i].score >= enough) {
            while (i + 1 < fits.size() && fits[i + 1].score > fits[i].score)
                ++i;
            return fits[i];
        }
    }
    return *std::max_element(fits.begin(), fits.end(),
                             [](const Match& a, const Match& b) { return a.score < b.score; });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s TRACE RECORDING.raw MEDIA_FOLDER\n", argv[0]);
        return 2;
    }
    const auto calls = readTrace(argv[1]);
    const Recording recording = readRecording(argv[2]);
    const std::string folder = argv[3];
    if (calls.empty() || recording.samples.empty()) {
        std::fprintf(stderr, "no trace or no recording\n");
        return 1;
    }
    const double origin = calls.front().time;
    bool allFound = true;
    std::map<std::string, std::vector<float>> starts;
    std::vector<double> onsets;

    Recording alone = recording;
    // The heartbeat: from its open to its stop every 0.9 s cycle must be where the last one
    // ended, and after the stop it must be gone.
    const auto heartOpen = std::find_if(calls.begin(), calls.end(), [](const Call& c) {
        return c.player == "mp2" && c.event == "openAndPlay";
    });
    const auto heartStop = std::find_if(calls.begin(), calls.end(), [](const Call& c) {
        return c.player == "mp2" && c.event == "stop";
    });
    if (heartOpen != calls.end() && heartStop != calls.end()) {
        // The first 0.1 s of a cycle: its first thump.
        const auto beatStart = soundStart(folder, "heart.mp3", 4410);
        const auto first = bestMatch(recording, beatStart, heartOpen->time - 0.06, heartOpen->time + 0.3);
        const auto cycle = soundStart(folder, "heart.mp3", 39690);
        int cycles = 0;
        std::vector<std::size_t> beats;
        std::vector<double> gaps;
        std::vector<double> cycleLengths;
        double worstScore = 1;
        double beatTime = first ? first->time : heartOpen->time;
        if (first && first->score >= 0.5)
            beats.push_back(first->index);
        while (beatTime + 2 * 0.9 < heartStop->time) {
            const double expected = beatTime + 0.9;
            auto beat = bestMatch(recording, beatStart, expected - 0.010, expected + 0.010);
            if (!beat || beat->score < 0.5) {
                // Not where the loop puts it: find it again (a loaded machine may leave a silence
                // of a second or more), and count the difference as a gap.
                beat = bestMatch(recording, beatStart, expected - 0.010, expected + 2.0);
                if (!beat || beat->score < 0.5)
                    break;
            }
            ++cycles;
            if (std::abs(beat->time - expected) > 0.001)
                gaps.push_back((beat->time - expected) * 1000);
            worstScore = std::min(worstScore, beat->score);
            if (!beats.empty())
                cycleLengths.push_back(double(beat->index - beats.back()) / sampleRate * 1000);
            beatTime = beat->time;
            beats.push_back(beat->index);
        }
        const int expectedCycles = static_cast<int>((heartStop->time - heartOpen->time) / 0.9) - 1;
        std::printf("heartbeat: %d cycles followed one another from %.2f s to %.2f s (%d expected), "
                    "weakest match %.2f; gaps at the loop point: %zu",
                    cycles, heartOpen->time - origin, heartStop->time - origin, expectedCycles,
                    worstScore, gaps.size());
        for (double gap : gaps)
            std::printf(" %.1f ms", gap);
        std::printf("\n");
        if (!cycleLengths.empty()) {
            const auto [shortest, longest] = std::minmax_element(cycleLengths.begin(), cycleLengths.end());
            std::printf("heartbeat cycles as recorded: %zu, from %.1f to %.1f ms\n", cycleLengths.size(),
                        *shortest, *longest);
        }
        if (!gaps.empty() || cycles < expectedCycles - 1)
            allFound = false;
        // The heartbeat taken out of the recording, so the other sounds stand alone: whole
        // cycles from each beat found, and the last one as far as the stop.
        if (!beats.empty())
            beats.push_back(beats.back() + cycle.size());
        const std::size_t stopIndex = recording.indexAt(heartStop->time);
        for (const std::size_t beat : beats) {
            for (std::size_t i = 0; i < cycle.size() && beat + i < std::min(stopIndex, recording.samples.size()); ++i)
                alone.samples[beat + i] -= cycle[i];
        }
        const auto residueStart = bestMatch(recording, beatStart, heartStop->time + 0.5,
                                            heartStop->time + 3.0);
        std::printf("heartbeat after its stop: best match %.2f (a beat would match above 0.5)\n\n",
                    residueStart ? residueStart->score : 0.0);
        if (residueStart && residueStart->score > 0.5)
            allFound = false;
    }
    std::printf("  time  player        call            file           in recording     heard after call\n");
    for (auto call = calls.begin(); call != calls.end(); ++call) {
        std::printf("%6.2f  %-12s  %-14s  %-13s", call->time - origin, call->player.c_str(),
                    call->event.c_str(), call->file.c_str());
        if (call->event != "openAndPlay" || call->player == "MediaPlayer1") {
            std::printf("\n");
            continue;
        }
        auto& start = starts[call->file];
        if (start.empty())
            start = soundStart(folder, call->file, 13230);
        // The first 0.3 s of the sound, found where the call put it; or as much of it as played
        // before the next call on the same player replaced or stopped it.
        const auto next = std::find_if(std::next(call), calls.end(), [&](const Call& later) {
            return later.player == call->player && (later.event == "openAndPlay" || later.event == "stop");
        });
        std::vector<float> pattern = start;
        if (next != calls.end())
            pattern.resize(std::min(pattern.size(), static_cast<std::size_t>((next->time - call->time) * sampleRate)));
        // A sound replaced within 20 ms is too short to be told from what replaced it.
        const bool replacedAtOnce = double(pattern.size()) < 0.020 * sampleRate;
        const auto match = bestMatch(call->player == "mp2" ? recording : alone, pattern, call->time - 0.06, call->time + 0.3);
        const bool inPlace = replacedAtOnce || (match && match->score > 0.5 && match->time - call->time < 0.1);
        if (replacedAtOnce)
            std::printf("  replaced at once");
        else if (inPlace)
            std::printf("  %+6.0f ms %.2f", (match->time - call->time) * 1000, match->score);
        else if (match)
            std::printf("  MISSING %+4.0f %.2f", (match->time - call->time) * 1000, match->score);
        else
            std::printf("  MISSING        ");
        const auto sounded = std::find_if(std::next(call), calls.end(), [&](const Call& later) {
            return later.player == call->player && later.event == "sounds" && later.file == call->file;
        });
        if (sounded != calls.end()) {
            const double onset = sounded->time + sounded->heardIn - call->time;
            onsets.push_back(onset * 1000);
            std::printf("  %6.1f ms%s\n", onset * 1000, onset <= onsetLimit ? "" : "  LATE");
            allFound = allFound && inPlace && onset <= onsetLimit;
        } else {
            std::printf("  never sounded\n");
            allFound = false;
        }
    }

    if (!onsets.empty()) {
        std::sort(onsets.begin(), onsets.end());
        std::printf("heard after the call: %zu sounds, median %.1f ms, worst %.1f ms\n", onsets.size(),
                    onsets[onsets.size() / 2], onsets.back());
    }
    const auto underruns = std::count_if(calls.begin(), calls.end(), [](const Call& call) {
        return call.player == "output" && call.event == "underrun";
    });
    std::printf("underruns reported by the sound server: %td\n", underruns);
    // The first adaptation: the first buffer the server granted after a growth, or for a stream
    // that never grows, the first underrun itself.
    const auto adapted = std::find_if(calls.begin(), calls.end(), [](const Call& call) {
        return call.player == "output" && (call.event == "buffer" || call.event == "underrun");
    });
    const auto grown = std::find_if(calls.begin(), calls.end(), [](const Call& call) {
        return call.player == "output" && call.event == "buffer";
    });
    const auto from = grown != calls.end() ? grown : adapted;
    if (from != calls.end()) {
        std::printf("underruns after the first adaptation (%s at %.2f s): %td\n",
                    grown != calls.end() ? "the buffer grown" : "the first underrun", from->time - origin,
                    std::count_if(std::next(from), calls.end(), [](const Call& call) {
                        return call.player == "output" && call.event == "underrun";
                    }));
    }
    for (const Call& call : calls) {
        if (call.player == "output" && call.event == "buffer")
            std::printf("buffer granted at %.2f s:%s\n", call.time - origin, call.note.c_str());
    }
    std::printf("%s\n", allFound ? "every sound was heard in its place" : "SOME SOUNDS WERE NOT HEARD IN THEIR PLACE");
    return allFound ? 0 : 1;
}
