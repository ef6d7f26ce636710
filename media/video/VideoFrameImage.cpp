#include "media/VideoFrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>

#include <cstdint>
#include <vector>

namespace brindova {

namespace {

using libyuv::YuvConstants;

const YuvConstants* matrixOf(const QVideoFrameFormat& format)
{
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    if (format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709)
        return full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    return full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
}

// Whether every plane holds the lines the layout needs, so that no read leaves the frame.
// `chromaWidth` is in bytes per line, `chromaShift` halves the lines of the chroma planes.
bool planesHold(const QVideoFrame& frame, int lumaWidth, int chromaPlanes, int chromaWidth, int chromaShift)
{
    const auto holds = [&](int plane, int width, int lines) {
        return frame.bits(plane) && frame.bytesPerLine(plane) >= width
               && qsizetype(frame.bytesPerLine(plane)) * (lines - 1) + width <= frame.mappedBytes(plane);
    };
    if (!holds(0, lumaWidth, frame.height()))
        return false;
    const int chromaLines = (frame.height() + (1 << chromaShift) - 1) >> chromaShift;
    for (int plane = 1; plane <= chromaPlanes; ++plane)
        if (!holds(plane, chromaWidth, chromaLines))
            return false;
    return true;
}

// The picture to write a frame into: the recycled one when it fits, else a new one.
QImage pictureFor(const QVideoFrame& frame, QImage recycled)
{
    if (recycled.size() == frame.size() && recycled.format() == QImage::Format_RGB32)
        return recycled;
    return QImage(frame.size(), QImage::Format_RGB32);
}

// libyuv's "ARGB" is QImage's RGB32: one 32-bit word 0xAARRGGBB a pixel, alpha set opaque.
struct Target {
    std::uint8_t* pixels;
    int stride;
};

Target targetOf(QImage& picture)
{
    return {picture.bits(), int(picture.bytesPerLine())};
}

// Packed 4:2:2 is split into planes first: libyuv converts it with a colour matrix only from
// planes.
template <typename Split>
bool convertPacked(const QVideoFrame& frame, const YuvConstants* matrix, Target target, Split split)
{
    const int width = frame.width();
    const int height = frame.height();
    const int chromaWidth = (width + 1) / 2;
    std::vector<std::uint8_t> planes(std::size_t(width + 2 * chromaWidth) * std::size_t(height));
    std::uint8_t* luma = planes.data();
    std::uint8_t* u = luma + std::size_t(width) * std::size_t(height);
    std::uint8_t* v = u + std::size_t(chromaWidth) * std::size_t(height);
    return split(frame.bits(0), frame.bytesPerLine(0), luma, width, u, chromaWidth, v, chromaWidth, width, height) == 0
           && libyuv::I422ToARGBMatrix(luma, width, u, chromaWidth, v, chromaWidth, target.pixels, target.stride,
                                       matrix, width, height)
                  == 0;
}

bool isYuv(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUYV:
    case QVideoFrameFormat::Format_UYVY:
    case QVideoFrameFormat::Format_Y8: return true;
    default: return false;
    }
}

// Writes the mapped YUV frame into `picture`; false for planes too short for the frame's size.
bool convertYuv(const QVideoFrame& frame, QImage& picture)
{
    const int width = frame.width();
    const int height = frame.height();
    const int halfWidth = (width + 1) / 2;
    const YuvConstants* matrix = matrixOf(frame.surfaceFormat());
    const Target to = targetOf(picture);
    const auto bits = [&frame](int plane) { return frame.bits(plane); };
    const auto stride = [&frame](int plane) { return frame.bytesPerLine(plane); };

    // Producers that round the chroma planes' size down would leave the last odd line or
    // column without chroma; such a frame is refused rather than read past its end.
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12: {
        if (!planesHold(frame, width, 2, halfWidth, 1))
            return false;
        const bool swapped = frame.pixelFormat() == QVideoFrameFormat::Format_YV12;
        const int u = swapped ? 2 : 1;
        const int v = swapped ? 1 : 2;
        return libyuv::I420ToARGBMatrix(bits(0), stride(0), bits(u), stride(u), bits(v), stride(v), to.pixels,
                                        to.stride, matrix, width, height)
               == 0;
    }
    case QVideoFrameFormat::Format_YUV422P:
        return planesHold(frame, width, 2, halfWidth, 0)
               && libyuv::I422ToARGBMatrix(bits(0), stride(0), bits(1), stride(1), bits(2), stride(2), to.pixels,
                                           to.stride, matrix, width, height)
                      == 0;
    case QVideoFrameFormat::Format_NV12:
        return planesHold(frame, width, 1, 2 * halfWidth, 1)
               && libyuv::NV12ToARGBMatrix(bits(0), stride(0), bits(1), stride(1), to.pixels, to.stride, matrix,
                                           width, height)
                      == 0;
    case QVideoFrameFormat::Format_NV21:
        return planesHold(frame, width, 1, 2 * halfWidth, 1)
               && libyuv::NV21ToARGBMatrix(bits(0), stride(0), bits(1), stride(1), to.pixels, to.stride, matrix,
                                           width, height)
                      == 0;
    case QVideoFrameFormat::Format_YUYV:
        return planesHold(frame, 4 * halfWidth, 0, 0, 0) && convertPacked(frame, matrix, to, libyuv::YUY2ToI422);
    case QVideoFrameFormat::Format_UYVY:
        return planesHold(frame, 4 * halfWidth, 0, 0, 0) && convertPacked(frame, matrix, to, libyuv::UYVYToI422);
    case QVideoFrameFormat::Format_Y8:
        return planesHold(frame, width, 0, 0, 0)
               && libyuv::I400ToARGBMatrix(bits(0), stride(0), to.pixels, to.stride, matrix, width, height) == 0;
    default: return false;
    }
}

// 32-bit RGB in a byte order that QImage may not have: the offsets of red, green and blue in
// each pixel's four bytes. The fourth byte may be padding, so alpha is set, not copied.
QImage convertBytes(const QVideoFrame& frame, QImage picture, int red, int green, int blue)
{
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* in = frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0);
        auto* out = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x, in += 4)
            out[x] = 0xff000000u | std::uint32_t(in[red]) << 16 | std::uint32_t(in[green]) << 8 | in[blue];
    }
    return picture;
}

QImage imageOfMapped(const QVideoFrame& frame, QImage recycled)
{
    const int width = frame.width();
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_Jpeg:
        return QImage::fromData(frame.bits(0), frame.mappedBytes(0), "JPG").convertToFormat(QImage::Format_RGB32);
    // Named by the order of their bytes in memory.
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
        if (!planesHold(frame, 4 * width, 0, 0, 0))
            return {};
        return convertBytes(frame, pictureFor(frame, std::move(recycled)), 1, 2, 3);
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
        if (!planesHold(frame, 4 * width, 0, 0, 0))
            return {};
        return convertBytes(frame, pictureFor(frame, std::move(recycled)), 3, 2, 1);
    default: break;
    }

    // Grey (Y8) is luma, in video range unless the frame says otherwise, not a grey picture.
    if (isYuv(frame.pixelFormat())) {
        QImage picture = pictureFor(frame, std::move(recycled));
        if (picture.isNull() || !convertYuv(frame, picture))
            return {};
        return picture;
    }

    const QImage::Format rgb = QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat());
    if (rgb == QImage::Format_Invalid)
        return {};
    const int bytesPerPixel = QImage::toPixelFormat(rgb).bitsPerPixel() / 8;
    if (!planesHold(frame, bytesPerPixel * width, 0, 0, 0))
        return {};
    // The wrapped picture borrows the frame's memory, which goes when the frame is unmapped.
    const QImage wrapped(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), rgb);
    return rgb == QImage::Format_RGB32 ? wrapped.copy() : wrapped.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage imageOfVideoFrame(const QVideoFrame& frame, QImage recycled)
{
    QVideoFrame mapped(frame);
    if (!mapped.isValid() || !mapped.map(QVideoFrame::ReadOnly))
        return {};
    QImage image = imageOfMapped(mapped, std::move(recycled));
    mapped.unmap();
    if (!image.isNull() && mapped.surfaceFormat().scanLineDirection() == QVideoFrameFormat::BottomToTop)
        image.mirror(false, true);
    return image;
}

} // namespace brindova
