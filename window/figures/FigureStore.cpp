#include "window/figures/FigureStore.h"

#include "core/InternalFault.h"

#include <QImage>
#include <QString>

#include <stdexcept>
#include <utility>

namespace brindova {

namespace {

constexpr int fullBrightness = frameCount - 1;

QString resourceName(FigureCode code, int ratio)
{
    return QStringLiteral(":/figures/figure-%1%2.png")
        .arg(code, 2, 10, QLatin1Char('0'))
        .arg(ratio == 1 ? QString() : QStringLiteral("@%1x").arg(ratio));
}

QImage loadPicture(FigureCode code, int ratio)
{
    const QString name = resourceName(code, ratio);
    QImage picture(name);
    const int side = FigureStore::pictureSize * ratio;
    if (picture.isNull() || picture.width() != side || picture.height() != side)
        throw std::runtime_error("cannot load the figure picture " + name.toStdString());
    picture = picture.convertToFormat(QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

// Every byte times fifths / 5, rounded to the nearest value. (y * 13108) >> 16 equals y / 5 for
// every y up to 1022 and spares a division per byte; restrict lets the compiler vectorize.
void scaleBytes(const uchar* __restrict from, uchar* __restrict to, qsizetype count, quint16 fifths)
{
    for (qsizetype i = 0; i < count; ++i) {
        const quint16 numerator = quint16(from[i] * fifths + 2);
        to[i] = uchar((quint32(numerator) * 13108u) >> 16);
    }
}

// The picture at `fifths` / 5 of its brightness.
QImage dimmed(const QImage& picture, int fifths)
{
    QImage result(picture.size(), QImage::Format_RGB32);
    result.setDevicePixelRatio(picture.devicePixelRatio());
    scaleBytes(picture.constBits(), result.bits(), picture.sizeInBytes(), quint16(fifths));
    // Scaling touched the unused top byte too, which an RGB32 picture keeps at 0xff.
    auto* pixels = reinterpret_cast<quint32*>(result.bits());
    for (qsizetype i = 0, count = result.sizeInBytes() / 4; i < count; ++i)
        pixels[i] |= 0xff000000u;
    return result;
}

QPixmap pixmapOf(QImage image)
{
    return QPixmap::fromImage(std::move(image));
}

} // namespace

FigureStore::FigureStore(qreal highestDevicePixelRatio)
    : m_hasDoubleDensity(highestDevicePixelRatio > 1.0)
{
    m_densities[0] = load(1);
    if (m_hasDoubleDensity)
        m_densities[1] = load(2);
}

FigureStore::Density FigureStore::load(int ratio)
{
    QImage black(pictureSize * ratio, pictureSize * ratio, QImage::Format_RGB32);
    black.fill(Qt::black);
    black.setDevicePixelRatio(ratio);
    const QPixmap blackFrame = pixmapOf(black);

    Density density;
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        QImage full = loadPicture(code, ratio);
        auto& frames = density.frames[code];
        frames[0] = blackFrame;
        for (int f = 1; f < fullBrightness; ++f)
            frames[f] = pixmapOf(dimmed(full, f));

        const int iconSide = answerImageSize * ratio;
        QImage icon = full.scaled(iconSide, iconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        icon.setDevicePixelRatio(ratio);
        density.answerIcons[code] = pixmapOf(std::move(icon));
        frames[fullBrightness] = pixmapOf(std::move(full));
    }
    return density;
}

const FigureStore::Density& FigureStore::densityFor(qreal devicePixelRatio) const
{
    return m_densities[devicePixelRatio > 1.0 && m_hasDoubleDensity ? 1 : 0];
}

const QPixmap& FigureStore::picture(int arrayNumber, int element, qreal devicePixelRatio) const
{
    const int code = checkedIndex(arrayNumber - 1, figureCodeCount, "picture array number - 1");
    return frame(code, element, devicePixelRatio);
}

const QPixmap& FigureStore::frame(FigureCode code, int frame, qreal devicePixelRatio) const
{
    const auto& frames = densityFor(devicePixelRatio).frames[checkedIndex(code, figureCodeCount, "figure code")];
    return frames[checkedIndex(frame, frameCount, "frame")];
}

const QPixmap& FigureStore::answerImage(FigureCode code, qreal devicePixelRatio) const
{
    return frame(code, fullBrightness, devicePixelRatio);
}

const QPixmap& FigureStore::answerIcon(FigureCode code, qreal devicePixelRatio) const
{
    return densityFor(devicePixelRatio).answerIcons[checkedIndex(code, figureCodeCount, "figure code")];
}

} // namespace brindova
