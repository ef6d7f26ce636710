/*
 * Supplies the figure pictures as pixmaps: for each figure code, a black frame 0, dimmed middle
 * frames, a full-brightness last frame and a small answer icon. The constructor loads every
 * normal-density picture, builds the icons and the shared black frames, and starts a timer that
 * prepares the remaining frames one figure per event-loop turn. frame() prepares a figure at once
 * if it is asked for first. Slot 0 serves device pixel ratios up to 1 and slot 1 the rest. Sides
 * other than the artwork's go through caches keyed by device and logical side, and the const
 * methods fill these caches.
 */
#include "window/figures/FigureStore.h"

#include "core/InternalFault.h"

#include <QImage>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace brindova {

namespace {

// The index of the last frame, which holds the undimmed picture.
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
    // A missing resource loads as a null image; both a null image and a wrong size throw
    // std::runtime_error.
    if (picture.isNull() || picture.width() != side || picture.height() != side)
        throw std::runtime_error("cannot load the figure picture " + name.toStdString());
    // RGB32 gives four bytes per pixel, which dimmed() scales byte by byte.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

// Every byte times fifths / 5, rounded to the nearest value. (y * 13108) >> 16 equals y / 5 for
// every y up to 1022 and spares a division per byte; restrict lets the compiler vectorize.
void scaleBytes(const uchar* __restrict from, uchar* __restrict to, qsizetype count, quint16 fifths)
{
    for (qsizetype i = 0; i < count; ++i) {
        // The added 2 rounds to the nearest value: 255 at fifths 3 gives 767, and (767 × 13108) >>
        // 16 = 153, which is 255 × 3 / 5.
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

// `picture` scaled smoothly (averaging, not sampling) to `deviceSide` pixels that cover `side`
// logical pixels.
QImage resized(const QImage& picture, int deviceSide, int side)
{
    QImage result = picture.scaled(deviceSide, deviceSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_RGB32);
    // For example, 75 device px over 50 logical px gives a ratio of 1.5.
    result.setDevicePixelRatio(static_cast<qreal>(deviceSide) / side);
    return result;
}

} // namespace

FigureStore::FigureStore(qreal highestDevicePixelRatio)
    : m_hasDoubleDensity(highestDevicePixelRatio > 1.0)
{
    // Slot 1 serves ratios above 1 and is filled only when some screen has one.
    m_densities[1].ratio = 2;
    const int densityCount = m_hasDoubleDensity ? 2 : 1;
    for (int index = 0; index < densityCount; ++index) {
        Density& density = m_densities[static_cast<std::size_t>(index)];
        const QPixmap black = blackPicture(density.ratio);
        // Every code shares one black frame 0 per density, so frame 0 never needs preparing.
        for (auto& frames : density.frames)
            frames[0] = black;
    }
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        // The normal picture is kept until slot 0 prepares this code, which takes it over.
        const QImage& picture = m_normalPictures[code] = loadPicture(code, 1);
        for (int index = 0; index < densityCount; ++index) {
            Density& density = m_densities[static_cast<std::size_t>(index)];
            const int iconSide = answerImageSize * density.ratio;
            // The icons for both densities are scaled from the normal-density picture.
            QImage icon = picture.scaled(iconSide, iconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            icon.setDevicePixelRatio(density.ratio);
            density.answerIcons[code] = pixmapOf(std::move(icon));
        }
    }
    // Starts a second after the event loop does, when the window is up and the intro's first
    // frames are on the screen; then one figure per turn of the loop.
    m_preparation = std::make_unique<QTimer>();
    QObject::connect(m_preparation.get(), &QTimer::timeout, [this] {
        // After the first delayed timeout, an interval of 0 prepares one more figure on each turn
        // of the event loop.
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
    // Ratio 1 takes the kept picture and leaves a null image behind; ratio 2 loads the
    // double-density file now.
    QImage full = density.ratio == 1 ? std::exchange(m_normalPictures[code], QImage()) : loadPicture(code, density.ratio);
    auto& frames = density.frames[code];
    for (int f = 1; f < fullBrightness; ++f)
        frames[f] = pixmapOf(dimmed(full, f));
    frames[fullBrightness] = pixmapOf(std::move(full));
    // Once a code is marked, later calls return at the check above, so each code is prepared once
    // per density.
    density.prepared[code] = true;
}

// Preparation runs in order: slot 0, then slot 1, then each resized size asked for so far. It
// prepares one figure per call and stops the timer once nothing is left.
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
    for (auto& [key, frames] : m_resizedFrames) {
        for (FigureCode code = 0; code < figureCodeCount; ++code) {
            if (!frames.prepared[code]) {
                prepare(frames, code);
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
    for (const auto& [key, frames] : m_resizedFrames) {
        for (bool prepared : frames.prepared)
            if (!prepared)
                return false;
    }
    return true;
}

FigureStore::Resized& FigureStore::resizedFor(std::map<ResizedKey, Resized>& sizes, qreal devicePixelRatio, int side) const
{
    // Sides below 1 are rejected. For side 50 at ratio 1.5, deviceSide is 75, and the entry is
    // keyed {75, 50}.
    if (side < 1)
        throw InternalFault("a picture side of " + std::to_string(side) + " px");
    const int deviceSide = std::max(1, static_cast<int>(std::lround(side * devicePixelRatio)));
    Resized& entry = sizes[{deviceSide, side}];
    // An entry whose deviceSide is still 0 has just been created by the map lookup.
    if (entry.deviceSide == 0) {
        entry.deviceSide = deviceSide;
        entry.side = side;
        // More pixels than the normal pictures have come from the double-density artwork.
        entry.sourceRatio = m_hasDoubleDensity && deviceSide > pictureSize ? 2 : 1;
    }
    return entry;
}

void FigureStore::prepare(Resized& entry, FigureCode code) const
{
    if (entry.prepared[code])
        return;
    // Loaded afresh from the file at the entry's source ratio, then resized.
    QImage full = resized(loadPicture(code, entry.sourceRatio), entry.deviceSide, entry.side);
    auto& frames = entry.frames[code];
    for (int f = 1; f < fullBrightness; ++f)
        frames[f] = pixmapOf(dimmed(full, f));
    frames[fullBrightness] = pixmapOf(std::move(full));
    entry.prepared[code] = true;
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

const QPixmap& FigureStore::picture(int arrayNumber, int element, qreal devicePixelRatio, int side) const
{
    // Picture arrays count from 1, so array 1 is code 0.
    const int code = checkedIndex(arrayNumber - 1, figureCodeCount, "picture array number - 1");
    return frame(code, element, devicePixelRatio, side);
}

const QPixmap& FigureStore::frame(FigureCode code, int frame, qreal devicePixelRatio, int side) const
{
    checkedIndex(code, figureCodeCount, "figure code");
    const int element = checkedIndex(frame, frameCount, "frame");
    // Any side other than the artwork's is served from the resized cache.
    if (side != pictureSize) {
        Resized& entry = resizedFor(m_resizedFrames, devicePixelRatio, side);
        auto& frames = entry.frames[code];
        if (element == 0) {
            // One black picture at this size is made on first use and shared by every code of the
            // entry.
            if (frames[0].isNull()) {
                // One black picture for every code, as at the artwork's own size.
                QImage black(entry.deviceSide, entry.deviceSide, QImage::Format_RGB32);
                black.fill(Qt::black);
                black.setDevicePixelRatio(static_cast<qreal>(entry.deviceSide) / side);
                const QPixmap shared = pixmapOf(std::move(black));
                for (auto& codeFrames : entry.frames)
                    codeFrames[0] = shared;
            }
            return frames[0];
        }
        prepare(entry, code);
        return frames[element];
    }
    if (element == 0)
        return densityFor(devicePixelRatio).frames[code][0];
    return preparedFor(code, devicePixelRatio).frames[code][element];
}

const QPixmap& FigureStore::answerImage(FigureCode code, qreal devicePixelRatio) const
{
    // The answer image is the full-brightness frame.
    return frame(code, fullBrightness, devicePixelRatio);
}

const QPixmap& FigureStore::answerIcon(FigureCode code, qreal devicePixelRatio, int side) const
{
    checkedIndex(code, figureCodeCount, "figure code");
    // Icons at answerImageSize come from the constructor. Other sides are built on first request
    // and kept in m_resizedIcons.
    if (side == answerImageSize)
        return densityFor(devicePixelRatio).answerIcons[code];
    Resized& entry = resizedFor(m_resizedIcons, devicePixelRatio, side);
    QPixmap& icon = entry.answerIcons[code];
    if (icon.isNull())
        icon = pixmapOf(resized(loadPicture(code, entry.sourceRatio), entry.deviceSide, side));
    return icon;
}

} // namespace brindova
