#include "media/VideoFrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>
#include <cstdint>

namespace brindova {

namespace {

// YCbCr to RGB in fixed point, 14 fractional bits: R = Y' + rV·V', G = Y' − gU·U' − gV·V',
// B = Y' + bU·U', with Y' = yScale·(Y − yOffset) and U', V' the chroma less 128.
struct Conversion {
    int yOffset;
    int yScale;
    int rV;
    int gU;
    int gV;
    int bU;
};

constexpr int fractionBits = 14;
constexpr int fixed(double value)
{
    return int(value * (1 << fractionBits) + 0.5);
}

// Kr and Kb of the colour space; video range stretches Y from 16..235 and the chroma from 16..240.
constexpr Conversion conversionFor(double kr, double kb, bool fullRange)
{
    const double kg = 1.0 - kr - kb;
    const double chroma = fullRange ? 1.0 : 255.0 / 224.0;
    return {fullRange ? 0 : 16,
            fixed(fullRange ? 1.0 : 255.0 / 219.0),
            fixed(2.0 * (1.0 - kr) * chroma),
            fixed(2.0 * (1.0 - kb) * kb / kg * chroma),
            fixed(2.0 * (1.0 - kr) * kr / kg * chroma),
            fixed(2.0 * (1.0 - kb) * chroma)};
}

Conversion conversionOf(const QVideoFrameFormat& format)
{
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    if (format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709)
        return conversionFor(0.2126, 0.0722, full);
    return conversionFor(0.299, 0.114, full);
}

inline std::uint32_t clampToByte(int value)
{
    return std::uint32_t(std::clamp(value, 0, 255 << fractionBits) >> fractionBits);
}

inline std::uint32_t rgbOf(const Conversion& c, int y, int u, int v)
{
    const int luma = (y - c.yOffset) * c.yScale + (1 << (fractionBits - 1));
    u -= 128;
    v -= 128;
    return 0xff000000u | clampToByte(luma + c.rV * v) << 16
         | clampToByte(luma - c.gU * u - c.gV * v) << 8 | clampToByte(luma + c.bU * u);
}

// Where the samples of one row lie: Y every `LumaStep` bytes, U and V every `ChromaStep` bytes,
// one chroma pair for two pixels side by side.
template <int LumaStep, int ChromaStep>
void convertRow(const Conversion& c, const uchar* luma, const uchar* u, const uchar* v, int width,
                std::uint32_t* out)
{
    for (int x = 0; x < width; ++x) {
        const int pair = (x >> 1) * ChromaStep;
        out[x] = rgbOf(c, luma[x * LumaStep], u[pair], v[pair]);
    }
}

struct Rows {
    const uchar* luma;
    const uchar* u;
    const uchar* v;
};

template <int LumaStep, int ChromaStep, typename RowsOf>
QImage convert(const QVideoFrame& frame, RowsOf rowsOf)
{
    const Conversion c = conversionOf(frame.surfaceFormat());
    QImage image(frame.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < image.height(); ++y) {
        const Rows rows = rowsOf(y);
        convertRow<LumaStep, ChromaStep>(c, rows.luma, rows.u, rows.v, image.width(),
                                         reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    }
    return image;
}

// 32-bit RGB in a byte order that QImage may not have: the offsets of red, green and blue in
// each pixel's four bytes.
QImage convertBytes(const QVideoFrame& frame, int red, int green, int blue)
{
    QImage image(frame.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0);
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, in += 4)
            out[x] = 0xff000000u | std::uint32_t(in[red]) << 16 | std::uint32_t(in[green]) << 8 | in[blue];
    }
    return image;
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

QImage imageOfMapped(const QVideoFrame& frame)
{
    const auto line = [&frame](int plane, int row) {
        return frame.bits(plane) + qsizetype(row) * frame.bytesPerLine(plane);
    };
    // Planar: Y, then the two chroma planes at half width, and half height for 4:2:0.
    const auto planar = [&](int uPlane, int vPlane, int verticalShift) {
        return convert<1, 1>(frame, [=](int y) {
            return Rows{line(0, y), line(uPlane, y >> verticalShift), line(vPlane, y >> verticalShift)};
        });
    };
    // Semi-planar: Y, then one plane of interleaved chroma pairs at half height.
    const auto semiPlanar = [&](int uOffset) {
        return convert<1, 2>(frame, [=](int y) {
            const uchar* pairs = line(1, y >> 1);
            return Rows{line(0, y), pairs + uOffset, pairs + (1 - uOffset)};
        });
    };
    // Packed 4:2:2: Y U Y V (or U Y V Y) for each two pixels.
    const auto packed = [&](int lumaOffset, int uOffset, int vOffset) {
        return convert<2, 4>(frame, [=](int y) {
            const uchar* row = line(0, y);
            return Rows{row + lumaOffset, row + uOffset, row + vOffset};
        });
    };

    const int width = frame.width();
    const int halfWidth = (width + 1) / 2;
    // Producers that round the chroma planes' size down would leave the last odd line or
    // column without chroma; such a frame is refused rather than read past its end.
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
        return planesHold(frame, width, 2, halfWidth, 1) ? planar(1, 2, 1) : QImage();
    case QVideoFrameFormat::Format_YV12:
        return planesHold(frame, width, 2, halfWidth, 1) ? planar(2, 1, 1) : QImage();
    case QVideoFrameFormat::Format_YUV422P:
        return planesHold(frame, width, 2, halfWidth, 0) ? planar(1, 2, 0) : QImage();
    case QVideoFrameFormat::Format_NV12:
        return planesHold(frame, width, 1, 2 * halfWidth, 1) ? semiPlanar(0) : QImage();
    case QVideoFrameFormat::Format_NV21:
        return planesHold(frame, width, 1, 2 * halfWidth, 1) ? semiPlanar(1) : QImage();
    case QVideoFrameFormat::Format_YUYV:
        return planesHold(frame, 4 * halfWidth, 0, 0, 0) ? packed(0, 1, 3) : QImage();
    case QVideoFrameFormat::Format_UYVY:
        return planesHold(frame, 4 * halfWidth, 0, 0, 0) ? packed(1, 0, 2) : QImage();
    case QVideoFrameFormat::Format_Y8: {
        static const uchar neutral[2] = {128, 128};
        if (!planesHold(frame, width, 0, 0, 0))
            return {};
        return convert<1, 0>(frame, [&](int y) { return Rows{line(0, y), neutral, neutral + 1}; });
    }
    case QVideoFrameFormat::Format_Jpeg:
        return QImage::fromData(frame.bits(0), frame.mappedBytes(0), "JPG")
            .convertToFormat(QImage::Format_RGB32);
    // Named by the order of their bytes in memory.
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
        return planesHold(frame, 4 * width, 0, 0, 0) ? convertBytes(frame, 1, 2, 3) : QImage();
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
        return planesHold(frame, 4 * width, 0, 0, 0) ? convertBytes(frame, 3, 2, 1) : QImage();
    default: break;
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

QImage imageOfVideoFrame(const QVideoFrame& frame)
{
    QVideoFrame mapped(frame);
    if (!mapped.isValid() || !mapped.map(QVideoFrame::ReadOnly))
        return {};
    QImage image = imageOfMapped(mapped);
    mapped.unmap();
    if (!image.isNull() && mapped.surfaceFormat().scanLineDirection() == QVideoFrameFormat::BottomToTop)
        image.mirror(false, true);
    return image;
}

} // namespace brindova
