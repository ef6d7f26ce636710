// Records a PulseAudio source until it is told to stop (SIGINT or SIGTERM), for checking a whole
// game's sound against its trace afterwards:
//
//   record_sink MONITOR_SOURCE OUTPUT.raw
//
// writes OUTPUT.raw (16-bit mono at 44.1 kHz) and OUTPUT.raw.start, the wall-clock second of its
// first sample, as MediaTrace writes them.

#include "SinkRecorder.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iomanip>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MONITOR_SOURCE OUTPUT.raw\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    brindova::bench::SinkRecorder recorder(argv[1]);
    if (!recorder.start()) {
        std::fprintf(stderr, "cannot record %s with parec\n", argv[1]);
        return 1;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stopRequested)
            application.quit();
    });
    poll.start(20);
    application.exec();
    recorder.stop();

    const std::string output = argv[2];
    std::ofstream(output, std::ios::binary)
        .write(reinterpret_cast<const char*>(recorder.samples().data()),
               static_cast<std::streamsize>(recorder.samples().size() * sizeof(std::int16_t)));
    std::ofstream(output + ".start") << std::fixed << std::setprecision(4) << recorder.startTime() << '\n';
    std::printf("recorded %.1f s\n", double(recorder.samples().size()) / recorder.sampleRate);
    return 0;
}
