// Writes the game's icon:
//   brindova_make_icon svg FILE          the scalable icon
//   brindova_make_icon png SIZE FILE     the icon painted at SIZE × SIZE pixels
//   brindova_make_icon same SIZE FILE    whether FILE is the icon as painted at SIZE × SIZE now:
//                                        status 0 if every channel of every pixel is within
//                                        `paintingTolerance` of it, 1 if not, 2 if it cannot be read
#include "tools/icon/AppIcon.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Qt's raster engine picks its blending routines by the processor's features (AVX-512, AVX2, SSE4
// or plain code; QT_NO_CPU_FEATURE turns them off), and they may round an antialiased edge's
// pixel a step or two apart. Compared premultiplied, as painted: unpremultiplying an edge pixel of
// little cover would magnify such a step. A shape moved or recoloured differs by far more.
constexpr int paintingTolerance = 2;

int sameAsPainted(int size, const char* path)
{
    const QImage painted = brindova::appIconImage(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage read(QString::fromLocal8Bit(path));
    if (read.isNull()) {
        std::cerr << "brindova_make_icon: cannot read " << path << "\n";
        return 2;
    }
    if (read.size() != painted.size()) {
        std::cerr << path << " is " << read.width() << " × " << read.height() << " pixels, not " << size << " × " << size
                  << "\n";
        return 1;
    }
    const QImage committed = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    int differing = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb a = painted.pixel(x, y);
            const QRgb b = committed.pixel(x, y);
            const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                             std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            largest = std::max(largest, difference);
            differing += difference > 0;
        }
    }
    std::cout << path << ": " << differing << " pixels differ from the painted icon, by at most " << largest
              << " of 255 (allowed: " << paintingTolerance << ")\n";
    return largest <= paintingTolerance ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "svg" && argc == 3) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(brindova::appIconSvg().toUtf8()) >= 0
            && file.flush())
            return EXIT_SUCCESS;
        std::cerr << "brindova_make_icon: cannot write " << argv[2] << "\n";
        return EXIT_FAILURE;
    }
    if (kind == "png" && argc == 4) {
        const int size = std::atoi(argv[2]);
        if (size > 0 && size <= 1024 && brindova::appIconImage(size).save(QString::fromLocal8Bit(argv[3]), "PNG"))
            return EXIT_SUCCESS;
        std::cerr << "brindova_make_icon: cannot write a " << argv[2] << " px icon to " << argv[3] << "\n";
        return EXIT_FAILURE;
    }
    if (kind == "same" && argc == 4) {
        const int size = std::atoi(argv[2]);
        if (size > 0 && size <= 1024)
            return sameAsPainted(size, argv[3]);
    }
    std::cerr << "usage: brindova_make_icon svg FILE | brindova_make_icon png SIZE FILE | brindova_make_icon same SIZE FILE\n";
    return 2;
}
