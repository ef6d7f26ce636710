#include "ScreenPixels.h"

#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace brindova::test {

ScreenPixels::ScreenPixels(QWidget& widget)
    : m_image(widget.grab().toImage().convertToFormat(QImage::Format_RGB32)), m_ratio(m_image.devicePixelRatio())
{
}

QColor ScreenPixels::at(QPoint point) const
{
    return m_image.pixelColor(std::lround(point.x() * m_ratio), std::lround(point.y() * m_ratio));
}

namespace {

QRect inDevicePixels(const QRect& area, qreal ratio)
{
    return {static_cast<int>(std::lround(area.x() * ratio)), static_cast<int>(std::lround(area.y() * ratio)),
            static_cast<int>(std::lround(area.width() * ratio)), static_cast<int>(std::lround(area.height() * ratio))};
}

} // namespace

QImage ScreenPixels::area(const QRect& logical) const
{
    return m_image.copy(inDevicePixels(logical, m_ratio));
}

bool ScreenPixels::contains(const QRect& area, QColor color) const
{
    const QRect device = inDevicePixels(area, m_ratio);
    for (int y = device.top(); y <= device.bottom(); ++y) {
        for (int x = device.left(); x <= device.right(); ++x) {
            if (m_image.pixelColor(x, y) == color)
                return true;
        }
    }
    return false;
}

bool ScreenPixels::blackOutside(std::initializer_list<QRect> areas) const
{
    for (int y = 0; y < m_image.height(); ++y) {
        for (int x = 0; x < m_image.width(); ++x) {
            const QPoint logical(static_cast<int>(x / m_ratio), static_cast<int>(y / m_ratio));
            bool inside = false;
            for (const QRect& area : areas)
                inside |= area.contains(logical);
            if (!inside && (m_image.pixel(x, y) & 0xffffff) != 0)
                return false;
        }
    }
    return true;
}

std::optional<int> ScreenPixels::figureColor(QColor color)
{
    const int red = color.red();
    const int green = color.green();
    const int blue = color.blue();
    if (red > 150 && green > 150 && blue < 100)
        return 3;
    if (red > 2 * green && red > 2 * blue)
        return 2;
    if (green > 2 * red && green > blue)
        return 1;
    if (blue > 2 * red && blue > green)
        return 0;
    return std::nullopt;
}

// With BRINDOVA_SCREENSHOTS naming a folder, keeps the screenshot there (the README's pictures
// are made so). Otherwise holds it against the committed picture of the same name, so the README
// cannot show a window that no longer exists; the pictures are of a screen of ordinary density.
void ScreenPixels::saveAs(const std::string& name) const
{
    const QString fileName = QString::fromStdString(name) + ".png";
    const QString folder = qEnvironmentVariable("BRINDOVA_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(m_image.save(QDir(folder).filePath(fileName))) << folder.toStdString();
        return;
    }
    if (m_ratio != 1.0)
        return;
    const QString committedPath = QDir(QString::fromUtf8(BRINDOVA_COMMITTED_SCREENSHOTS)).filePath(fileName);
    const QImage committed = QImage(committedPath).convertToFormat(QImage::Format_RGB32);
    const std::string remake = "; to make them again: cmake --build build --target screenshots";
    ASSERT_FALSE(committed.isNull()) << committedPath.toStdString() << " is missing" << remake;
    ASSERT_EQ(committed.size(), m_image.size()) << committedPath.toStdString() << remake;
    // Qt shades the edges of large glyphs a few levels differently depending on what it drew
    // before; a control out of place by a pixel changes its edges by far more.
    const auto differs = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) > 32 || std::abs(qGreen(a) - qGreen(b)) > 32 || std::abs(qBlue(a) - qBlue(b)) > 32;
    };
    int differing = 0;
    QPoint first;
    for (int y = 0; y < m_image.height(); ++y) {
        for (int x = 0; x < m_image.width(); ++x) {
            if (differs(m_image.pixel(x, y), committed.pixel(x, y)) && differing++ == 0)
                first = QPoint(x, y);
        }
    }
    EXPECT_EQ(differing, 0) << committedPath.toStdString() << " differs from what the window draws now, first at ("
                            << first.x() << ", " << first.y() << ")" << remake;
}

} // namespace brindova::test
