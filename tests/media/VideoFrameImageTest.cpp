// The intro's frames become pictures on the processor: every layout the decoders hand out, both
// colour spaces and ranges, odd sizes and padded lines.
#include "media/VideoFrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace brindova {
namespace {

using Format = QVideoFrameFormat::PixelFormat;

struct Rgb {
    int red, green, blue;
};

struct Yuv {
    int y, u, v;
};

// The exact inverse of the decoder's conversion, for writing test frames.
Yuv yuvOf(Rgb c, bool bt709, bool fullRange)
{
    const double kr = bt709 ? 0.2126 : 0.299;
    const double kb = bt709 ? 0.0722 : 0.114;
    const double luma = kr * c.red + (1 - kr - kb) * c.green + kb * c.blue;
    const double u = (c.blue - luma) / (2 * (1 - kb));
    const double v = (c.red - luma) / (2 * (1 - kr));
    if (fullRange)
        return {int(std::lround(luma)), int(std::lround(128 + u)), int(std::lround(128 + v))};
    return {int(std::lround(16 + luma * 219 / 255)), int(std::lround(128 + u * 224 / 255)),
            int(std::lround(128 + v * 224 / 255))};
}

// Two colours side by side: the left half of the frame in one, the right half in the other,
// the border on an even column so that no chroma pair straddles it.
class TwoColourFrame {
public:
    TwoColourFrame(Format format, QSize size, QVideoFrameFormat::ColorSpace space,
                   QVideoFrameFormat::ColorRange range)
        : m_format(size, format)
    {
        m_format.setColorSpace(space);
        m_format.setColorRange(range);
        frame = QVideoFrame(m_format);
        m_bt709 = space == QVideoFrameFormat::ColorSpace_BT709;
        m_full = range == QVideoFrameFormat::ColorRange_Full;
    }

    int border() const { return (m_format.frameWidth() / 2) & ~1; }

    bool paint(Rgb left, Rgb right)
    {
        if (!frame.map(QVideoFrame::WriteOnly))
            return false;
        const int width = frame.width();
        const int height = frame.height();
        const auto colourAt = [&](int x) { return yuvOf(x < border() ? left : right, m_bt709, m_full); };
        const auto at = [&](int plane, int x, int y) -> uchar& {
            return frame.bits(plane)[y * frame.bytesPerLine(plane) + x];
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Yuv c = colourAt(x);
                const bool chromaSite = x % 2 == 0;
                switch (frame.pixelFormat()) {
                case Format::Format_YUV420P:
                case Format::Format_YV12:
                case Format::Format_YUV422P: {
                    at(0, x, y) = uchar(c.y);
                    const int row = frame.pixelFormat() == Format::Format_YUV422P ? y : y / 2;
                    const bool swapped = frame.pixelFormat() == Format::Format_YV12;
                    if (chromaSite) {
                        at(swapped ? 2 : 1, x / 2, row) = uchar(c.u);
                        at(swapped ? 1 : 2, x / 2, row) = uchar(c.v);
                    }
                    break;
                }
                case Format::Format_NV12:
                case Format::Format_NV21: {
                    at(0, x, y) = uchar(c.y);
                    const bool swapped = frame.pixelFormat() == Format::Format_NV21;
                    if (chromaSite) {
                        at(1, x + (swapped ? 1 : 0), y / 2) = uchar(c.u);
                        at(1, x + (swapped ? 0 : 1), y / 2) = uchar(c.v);
                    }
                    break;
                }
                case Format::Format_YUYV:
                case Format::Format_UYVY: {
                    const bool yFirst = frame.pixelFormat() == Format::Format_YUYV;
                    at(0, 2 * x + (yFirst ? 0 : 1), y) = uchar(c.y);
                    if (chromaSite) {
                        at(0, 2 * x + (yFirst ? 1 : 0), y) = uchar(c.u);
                        at(0, 2 * x + (yFirst ? 3 : 2), y) = uchar(c.v);
                    }
                    break;
                }
                case Format::Format_XRGB8888:
                case Format::Format_BGRX8888: {
                    const Rgb rgb = x < border() ? left : right;
                    uchar* pixel = &at(0, 4 * x, y);
                    // Named by the order of the bytes in memory.
                    const std::array<int, 4> bytes = frame.pixelFormat() == Format::Format_XRGB8888
                                                         ? std::array<int, 4>{255, rgb.red, rgb.green, rgb.blue}
                                                         : std::array<int, 4>{rgb.blue, rgb.green, rgb.red, 255};
                    for (int i = 0; i < 4; ++i)
                        pixel[i] = uchar(bytes[static_cast<std::size_t>(i)]);
                    break;
                }
                default: ADD_FAILURE() << "no painter for this layout"; break;
                }
            }
        frame.unmap();
        return true;
    }

    QVideoFrame frame;

private:
    QVideoFrameFormat m_format;
    bool m_bt709 = false;
    bool m_full = false;
};

int distance(QRgb pixel, Rgb expected)
{
    return std::max({std::abs(qRed(pixel) - expected.red), std::abs(qGreen(pixel) - expected.green),
                     std::abs(qBlue(pixel) - expected.blue)});
}

struct Case {
    Format format;
    const char* name;
};

// YUV422P is missing: Qt 6.4 lays out its own frames of that layout with chroma lines a quarter
// of the width, so a test cannot make one (the decoders' frames are right).
const Case layouts[] = {
    {Format::Format_YUV420P, "YUV420P"}, {Format::Format_YV12, "YV12"},         {Format::Format_NV12, "NV12"},
    {Format::Format_NV21, "NV21"},       {Format::Format_YUYV, "YUYV"},         {Format::Format_UYVY, "UYVY"},
    {Format::Format_XRGB8888, "XRGB8888"}, {Format::Format_BGRX8888, "BGRX8888"},
};

// A colour that tells every channel apart, beside its complement.
const Rgb orange{230, 120, 20};
const Rgb teal{25, 135, 235};

TEST(VideoFrameImageTest, EveryLayoutGivesTheFramesColoursInPlace)
{
    struct Space {
        QVideoFrameFormat::ColorSpace space;
        QVideoFrameFormat::ColorRange range;
        const char* name;
        // Rounding in the 8-bit samples, and stretching them in video range. libyuv's BT.709
        // video-range matrix holds blue's coefficient in 7 bits, which darkens saturated blues
        // by up to 12 levels and these two colours by 6.
        int tolerance;
    };
    const Space spaces[] = {
        {QVideoFrameFormat::ColorSpace_BT601, QVideoFrameFormat::ColorRange_Full, "BT.601 full range (Motion JPEG)", 3},
        {QVideoFrameFormat::ColorSpace_BT601, QVideoFrameFormat::ColorRange_Video, "BT.601 video range", 3},
        {QVideoFrameFormat::ColorSpace_BT709, QVideoFrameFormat::ColorRange_Full, "BT.709 full range", 3},
        {QVideoFrameFormat::ColorSpace_BT709, QVideoFrameFormat::ColorRange_Video, "BT.709 video range", 6},
        {QVideoFrameFormat::ColorSpace_Undefined, QVideoFrameFormat::ColorRange_Unknown, "unstated: BT.601 video range", 3},
    };
    // The intro's own odd width, and a tiny odd one whose lines are padded to alignment. Qt's own
    // frames of an odd height leave out the last chroma line, so the heights are even here.
    for (const QSize size : {QSize(743, 574), QSize(7, 4)})
        for (const Case& layout : layouts)
            for (const Space& space : spaces) {
                SCOPED_TRACE(std::string(layout.name) + " " + space.name + " at " + std::to_string(size.width())
                             + " x " + std::to_string(size.height()));
                const bool packed = layout.format == Format::Format_YUYV || layout.format == Format::Format_UYVY;
                TwoColourFrame source(layout.format, packed ? QSize(size.width() + 1, size.height()) : size,
                                      space.space, space.range);
                ASSERT_TRUE(source.paint(orange, teal));
                const QImage image = imageOfVideoFrame(source.frame);
                if (image.isNull()) {
                    ADD_FAILURE() << "no picture";
                    continue;
                }
                EXPECT_EQ(image.size(), source.frame.size());
                EXPECT_EQ(image.format(), QImage::Format_RGB32);
                int worst = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        worst = std::max(worst, distance(image.pixel(x, y), x < source.border() ? orange : teal));
                EXPECT_LE(worst, space.tolerance);
            }
}

TEST(VideoFrameImageTest, BlackAndWhiteReachTheEndsOfTheScale)
{
    for (const QVideoFrameFormat::ColorRange range :
         {QVideoFrameFormat::ColorRange_Full, QVideoFrameFormat::ColorRange_Video}) {
        SCOPED_TRACE(range == QVideoFrameFormat::ColorRange_Full ? "full range" : "video range");
        TwoColourFrame source(Format::Format_YUV420P, QSize(8, 2), QVideoFrameFormat::ColorSpace_BT601, range);
        ASSERT_TRUE(source.paint({0, 0, 0}, {255, 255, 255}));
        const QImage image = imageOfVideoFrame(source.frame);
        EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(7, 1), qRgb(255, 255, 255));
    }
}

// A video that plays on writes every frame into the picture of the frame before, but never into
// a picture that someone else still holds.
TEST(VideoFrameImageTest, AFrameIsWrittenIntoTheRecycledPictureOnlyWhenNothingElseSharesIt)
{
    TwoColourFrame source(Format::Format_YUV420P, QSize(8, 2), QVideoFrameFormat::ColorSpace_BT601,
                          QVideoFrameFormat::ColorRange_Full);
    ASSERT_TRUE(source.paint(orange, teal));
    QImage first = imageOfVideoFrame(source.frame);
    ASSERT_FALSE(first.isNull());
    const uchar* memory = first.constBits();
    const QImage second = imageOfVideoFrame(source.frame, std::move(first));
    EXPECT_EQ(second.constBits(), memory);
    EXPECT_LE(distance(second.pixel(0, 0), orange), 3);
    EXPECT_LE(distance(second.pixel(7, 1), teal), 3);

    QImage held(source.frame.size(), QImage::Format_RGB32);
    held.fill(Qt::white);
    const QImage third = imageOfVideoFrame(source.frame, held);
    EXPECT_EQ(held.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_LE(distance(third.pixel(0, 0), orange), 3);

    const QImage ofAnotherSize(QSize(4, 2), QImage::Format_RGB32);
    EXPECT_EQ(imageOfVideoFrame(source.frame, ofAnotherSize).size(), source.frame.size());
}

// A grey frame is a frame of luma alone: in video range its black is 16 and its white 235.
TEST(VideoFrameImageTest, GreyFramesAreLumaInTheRangeTheyState)
{
    struct Case {
        QVideoFrameFormat::ColorRange range;
        uchar black;
        uchar white;
    };
    for (const Case& each : {Case{QVideoFrameFormat::ColorRange_Video, 16, 235},
                             Case{QVideoFrameFormat::ColorRange_Full, 0, 255}}) {
        SCOPED_TRACE(each.range == QVideoFrameFormat::ColorRange_Full ? "full range" : "video range");
        QVideoFrameFormat format(QSize(4, 2), Format::Format_Y8);
        format.setColorRange(each.range);
        QVideoFrame frame(format);
        ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                frame.bits(0)[y * frame.bytesPerLine(0) + x] = x < 2 ? each.black : each.white;
        frame.unmap();
        const QImage image = imageOfVideoFrame(frame);
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(distance(image.pixel(0, 0), {0, 0, 0}), 1);
        EXPECT_LE(distance(image.pixel(3, 1), {255, 255, 255}), 1);
    }
}

TEST(VideoFrameImageTest, FrameWithoutPicturesOrOfAnUnknownLayoutGivesNoPicture)
{
    EXPECT_TRUE(imageOfVideoFrame(QVideoFrame()).isNull());
    QVideoFrame tenBit(QVideoFrameFormat(QSize(4, 4), Format::Format_P010));
    EXPECT_TRUE(imageOfVideoFrame(tenBit).isNull());
}

// Qt's own frames of these sizes have chroma planes too short for them; a conversion that
// trusted the size would read past the frame's memory.
TEST(VideoFrameImageTest, FrameWhosePlanesAreTooShortForItsSizeGivesNoPicture)
{
    for (const Format format : {Format::Format_YUV420P, Format::Format_YV12, Format::Format_YUV422P}) {
        SCOPED_TRACE(int(format));
        QVideoFrame frame(QVideoFrameFormat(QSize(743, 575), format));
        EXPECT_TRUE(imageOfVideoFrame(frame).isNull());
    }
}

} // namespace
} // namespace brindova
