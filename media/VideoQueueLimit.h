#pragma once

namespace brindova {

// Qt's player passes the decoded frames through two queues of its own on their way to the
// picture (before its output's converter and in its sink), each of which holds up to a second
// or 10 MB of frames by default: some 30 frames and 20 MB at the intro's size, for a picture
// that is painted the moment a frame is due. From the first call on, every such queue that is
// made holds at most `framesPerQueue` frames, which is plenty to keep the decoder's thread and
// the painting apart. The sound's queues are left as they are.
//
// Qt Multimedia offers no handle on its pipeline, so the queues are found as GStreamer adds
// them: a `queue` element added to a bin whose name begins with "video".
inline constexpr unsigned framesPerQueue = 3;
void limitDecodedVideoQueues();

// How many queues have been limited so far in this process.
int limitedVideoQueueCount();

} // namespace brindova
