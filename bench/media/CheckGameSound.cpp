// Checks a recorded game against the trace of its player calls: for every sound the trace says
// was played, finds where that sound begins in the recording and prints how long after the call
// it was heard; for the heartbeat, checks every cycle from game start to its stop, and that it
// is silent after. Sounds are found by matching the start of the decoded file (at the players'
// volume) against the recording, so they are found under the heartbeat too.
//
//   check_game_sound TRACE RECORDING.raw MEDIA_FOLDER
//
// Exit status 0 when every sound was found within 50 ms of its call and the heartbeat never
// missed a beat, 1 otherwise.

#include "media/Mp3Decoder.h"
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
        const auto open = rest.find('"');
        const auto close = rest.rfind('"');
        if (open != std::string::npos && close > open)
            call.file = rest.substr(open + 1, close - open - 1);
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
    const SoundClip clip = decodeMp3(folder + "/" + name);
    const double gain = linearGain(playerVolumeCentibels);
    std::vector<float> start;
    for (std::size_t frame = 0; frame < std::min(length, clip.frameCount()); ++frame)
        start.push_back(static_cast<float>(clip.samples[frame * 2] * gain));
    return start;
}

struct Match {
    double time;
    double score; // the normalised correlation of recording and sound, 1 at best
};

// Where in [from, to) the sound's start fits the recording best. Sounds playing at the same
// time lower the score but hardly move the best lag, so 0.5 already means "found".
std::optional<Match> bestMatch(const Recording& recording, const std::vector<float>& pattern,
                               double from, double to)
{
    const std::size_t begin = recording.indexAt(from);
    const std::size_t end = recording.indexAt(to);
    double energy = 0;
    for (float value : pattern)
        energy += double(value) * value;
    std::optional<Match> best;
    for (std::size_t lag = begin; lag < end && lag + pattern.size() <= recording.samples.size(); ++lag) {
        double product = 0;
        double heard = 0;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            product += double(recording.samples[lag + i]) * pattern[i];
            heard += double(recording.samples[lag + i]) * recording.samples[lag + i];
        }
        const double score = heard > 0 ? product / std::sqrt(heard * energy) : 0;
        if (!best || score > best->score)
            best = Match{recording.timeOf(lag), score};
    }
    return best;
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

    std::printf("  time  player        call            file           heard after  match\n");
    for (const auto& call : calls) {
        std::printf("%6.2f  %-12s  %-14s  %-13s", call.time - origin, call.player.c_str(),
                    call.event.c_str(), call.file.c_str());
        if (call.event == "openAndPlay" && call.player != "MediaPlayer1") {
            auto& pattern = starts[call.file];
            if (pattern.empty())
                pattern = soundStart(folder, call.file, 13230);
            // The first 0.3 s of the sound, found under whatever else is playing.
            const auto match = bestMatch(recording, pattern, call.time - 0.010, call.time + 0.2);
            if (match && match->score > 0.5 && match->time - call.time <= onsetLimit) {
                std::printf("  %6.1f ms    %.2f\n", (match->time - call.time) * 1000, match->score);
                onsets.push_back((match->time - call.time) * 1000);
            } else if (match && match->score > 0.5) {
                std::printf("  %6.1f ms    %.2f  LATE\n", (match->time - call.time) * 1000, match->score);
                allFound = false;
            } else {
                std::printf("  NOT HEARD\n");
                allFound = false;
            }
        } else {
            std::printf("\n");
        }
    }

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
        const auto first = bestMatch(recording, beatStart, heartOpen->time - 0.01, heartOpen->time + 0.2);
        int cycles = 0;
        int misplaced = 0;
        double worstShift = 0;
        double worstScore = 1;
        for (double expected = first ? first->time : heartOpen->time;
             expected + 0.9 < heartStop->time; expected += 0.9) {
            const auto beat = bestMatch(recording, beatStart, expected - 0.005, expected + 0.005);
            ++cycles;
            if (!beat || beat->score < 0.5) {
                ++misplaced;
                continue;
            }
            worstShift = std::max(worstShift, std::abs(beat->time - expected) * 1000);
            worstScore = std::min(worstScore, beat->score);
            expected = beat->time;
        }
        std::printf("\nheartbeat: %d cycles from %.2f s to %.2f s, %d not where the loop puts them, "
                    "largest shift %.2f ms, weakest match %.2f\n",
                    cycles, heartOpen->time - origin, heartStop->time - origin, misplaced, worstShift,
                    worstScore);
        const auto residueStart = bestMatch(recording, beatStart, heartStop->time + 0.5,
                                            heartStop->time + 3.0);
        std::printf("heartbeat after its stop: best match %.2f (a beat would match above 0.5)\n",
                    residueStart ? residueStart->score : 0.0);
        if (misplaced > 0 || (residueStart && residueStart->score > 0.5))
            allFound = false;
    }
    if (!onsets.empty()) {
        std::sort(onsets.begin(), onsets.end());
        std::printf("sound onsets in the game: %zu sounds, median %.1f ms, worst %.1f ms\n", onsets.size(),
                    onsets[onsets.size() / 2], onsets.back());
    }
    std::printf("%s\n", allFound ? "every sound was heard in its place" : "SOME SOUNDS WERE NOT HEARD IN THEIR PLACE");
    return allFound ? 0 : 1;
}
