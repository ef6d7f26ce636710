#pragma once

namespace brindova {

// Qt Multimedia builds the intro's GStreamer pipeline with defaults made for long videos, and
// offers no handle on it. Two of them cost the intro most of its memory and a good part of its
// processor time, and nothing bounds the size of a frame, so from the first call on the
// pipeline is changed as GStreamer adds the elements (and the devices Qt may list, at once):
//
// - The decoded frames pass through two queues of Qt's (before its video output's converter,
//   and in its sink), each of which holds up to a second or 10 MB of frames: some 30 frames and
//   20 MB at the intro's size, for a picture that is painted the moment a frame is due. Each
//   holds `framesPerVideoQueue` frames, plenty to keep the decoder's thread and the painting
//   apart. They are the `queue` elements added to a bin whose name begins with "video"; the
//   sound's queues are left as they are.
// - PulseAudio's sink writes the sound in pieces of 10 ms, which wakes its thread and the sound
//   server a hundred times a second. It writes pieces of `soundPieceMicroseconds`, inside the same
//   buffer of 200 ms.
// - A frame larger than the intro's surface can use (`largestFrameWidth` × `largestFrameHeight`,
//   its 743 × 575 at double density) is refused before it is decoded: every element's input
//   refuses a stream format that states such a frame, which fails the negotiation of whoever
//   sends it (a demuxer for the size in a file's header, a decoder for the size in a frame's
//   own), and reports an error naming the size, which ends the intro. Frames of 30000 × 30000
//   pixels would otherwise cost 1.3 GB each, and seconds of decoding on threads that the
//   window's thread waits for as it stops the player.
// - Qt Multimedia lists the machine's media devices through a GStreamer device monitor, which it
//   starts at its first use (a QVideoSink, a QAudioOutput) and which loads the plugin of every
//   device provider above rank none: cameras, capture cards and Vulkan's, with their libraries
//   (libv4l2, libvulkan and the Vulkan drivers, LLVM). Every provider but those that list sound
//   devices alone is set to rank none in this process, before Qt's first use: the intro's sound
//   still finds its output, and nothing else is loaded (docs/sound-and-video.md).
inline constexpr unsigned framesPerVideoQueue = 3;
inline constexpr int largestFrameWidth = 2 * 743;
inline constexpr int largestFrameHeight = 2 * 575;
inline constexpr long long soundPieceMicroseconds = 40'000;
void tuneIntroPipeline();

// How many elements have been changed so far in this process.
struct IntroPipelineTunings {
    int videoQueues = 0;
    int soundSinks = 0;
    // Streams refused for the size of their frames.
    int refusedStreams = 0;
    // Device providers set to rank none.
    int retiredDeviceProviders = 0;
};
IntroPipelineTunings introPipelineTunings();

} // namespace brindova
