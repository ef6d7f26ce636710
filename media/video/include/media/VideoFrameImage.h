#pragma once

#include <QImage>

class QVideoFrame;

namespace brindova {

// A decoded video frame as a picture the window can draw, converted on the processor by libyuv.
// Qt's own conversion (QVideoFrame::paint, toImage) goes through a graphics context, which on a
// machine without a GPU loads a software OpenGL renderer that costs a fifth of a second on the
// first frame and some 80 MB for the rest of the run; the game draws nothing else with OpenGL.
//
// Knows the layouts GStreamer's decoders hand out: planar, semi-planar and packed YUV (BT.601 or
// BT.709, full or video range as the frame states; a frame that does not say is taken as BT.601
// video range), grey, 32-bit RGB and JPEG.
//
// Returns an RGB32 picture of the frame's size, or a null picture for a frame that cannot be
// read or has any other layout. `recycled` is a picture no longer needed: when it has the
// frame's size and nothing else shares it, the frame is written into its memory, so a video
// that plays on costs no new allocation a frame.
QImage imageOfVideoFrame(const QVideoFrame& frame, QImage recycled = QImage());

} // namespace brindova
