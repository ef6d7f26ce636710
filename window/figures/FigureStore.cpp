#include "window/figures/FigureStore.h"

#include "core/InternalFault.h"

#include <QImage>
#include <QString>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace brindova {

namespace {

constexpr int fullBrightness = frameCount - 1;
constexpr int preparationDelay = 1000; // milliseconds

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

QPixmap blackPicture(int ratio)
{
    QImage black(FigureStore::pictureSize * ratio, FigureStore::pictureSize * ratio, QImage::Format_RGB32);
    black.fill(Qt::black);
    black.setDevicePixelRatio(ratio);
    return pixmapOf(std::move(black));
}

} // namespace

FigureStore::FigureStore(qreal highestDevicePixelRatio)
    : m_hasDoubleDensity(highestDevicePixelRatio > 1.0)
{
    m_densities[1].ratio = 2;
    const int densityCount = m_hasDoubleDensity ? 2 : 1;
    for (int index = 0; index < densityCount; ++index) {
        Density& density = m_densities[static_cast<std::size_t>(index)];
        const QPixmap black = blackPicture(density.ratio);
        for (auto& frames : density.frames)
            frames[0] = black;
    }
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        const QImage& picture = m_normalPictures[code] = loadPicture(code, 1);
        for (int index = 0; index < densityCount; ++index) {
            Density& density = m_densities[static_cast<std::size_t>(index)];
            const int iconSide = answerImageSize * density.ratio;
            QImage icon = picture.scaled(iconSide, iconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            icon.setDevicePixelRatio(density.ratio);
            density.answerIcons[code] = pixmapOf(std::move(icon));
        }
    }
    // Starts a second after the event loop does, when the window is up and the intro's first
    // frames are on the screen; then one figure per turn of the loop.
    m_preparation = std::make_unique<QTimer>();
    QObject::connect(m_preparation.get(), &QTimer::timeout, [this] {
        m_preparation->setInterval(0);
        prepareNext();
    });
    m_preparation->start(preparationDelay);
}

FigureStore::~FigureStore() = default;

void FigureStore::prepare(Density& density, FigureCode code) const
{
    if (density.prepared[code])
        return;
    QImage full = density.ratio == 1 ? std::exchange(m_normalPictures[code], QImage()) : loadPicture(code, density.ratio);
    auto& frames = density.frames[code];
    for (int f = 1; f < fullBrightness; ++f)
        frames[f] = pixmapOf(dimmed(full, f));
    frames[fullBrightness] = pixmapOf(std::move(full));
    density.prepared[code] = true;
}

void FigureStore::prepareNext() const
{
    for (int index = 0; index < (m_hasDoubleDensity ? 2 : 1); ++index) {
        Density& density = m_densities[static_cast<std::size_t>(index)];
        for (FigureCode code = 0; code < figureCodeCount; ++code) {
            if (!density.prepared[code]) {
                prepare(density, code);
                return;
            }
        }
    }
    m_preparation->stop();
}

bool FigureStore::isComplete() const
{
    for (int index = 0; index < (m_hasDoubleDensity ? 2 : 1); ++index) {
        for (bool prepared : m_densities[static_cast<std::size_t>(index)].prepared)
            if (!prepared)
                return false;
    }
    return true;
}

FigureStore::Density& FigureStore::densityFor(qreal devicePixelRatio) const
{
    return m_densities[devicePixelRatio > 1.0 && m_hasDoubleDensity ? 1 : 0];
}

const FigureStore::Density& FigureStore::preparedFor(FigureCode code, qreal devicePixelRatio) const
{
    Density& density = densityFor(devicePixelRatio);
    prepare(density, code);
    return density;
}

const QPixmap& FigureStore::picture(int arrayNumber, int element, qreal devicePixelRatio) const
{
    const int code = checkedIndex(arrayNumber - 1, figureCodeCount, "picture array number - 1");
    return frame(code, element, devicePixelRatio);
}

const QPixmap& FigureStore::frame(FigureCode code, int frame, qreal devicePixelRatio) const
{
    checkedIndex(code, figureCodeCount, "figure code");
    const int element = checkedIndex(frame, frameCount, "frame");
    if (element == 0)
        return densityFor(devicePixelRatio).frames[code][0];
    return preparedFor(code, devicePixelRatio).frames[code][element];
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
