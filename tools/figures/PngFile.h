#pragma once

#include <QImage>
#include <QString>

namespace brindova {

// Writes an opaque picture as a 24-bit PNG file. The rows are stored unfiltered: the game
// decodes every figure picture when its window starts, and unfiltered rows decode in about half
// the time of the adaptively filtered ones Qt writes, while these smooth pictures compress no
// worse. Returns an empty string on success, else what went wrong.
QString writePng(const QImage& picture, const QString& path);

} // namespace brindova
