#include "ScreenPixels.h"

#include <QDir>
#include <QPixmap>

#include <cmath>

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

// Keeps the screenshot when BRINDOVA_SCREENSHOTS names a folder, to be looked at.
void ScreenPixels::saveAs(const std::string& name) const
{
    const QString folder = qEnvironmentVariable("BRINDOVA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    m_image.save(QDir(folder).filePath(QString::fromStdString(name) + ".png"));
}

} // namespace brindova::test
