// Writes the game's icon:
//   brindova_make_icon svg FILE          the scalable icon
//   brindova_make_icon png SIZE FILE     the icon painted at SIZE × SIZE pixels
#include "tools/icon/AppIcon.h"

#include <QFile>
#include <QString>

#include <cstdlib>
#include <iostream>
#include <string>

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
    std::cerr << "usage: brindova_make_icon svg FILE | brindova_make_icon png SIZE FILE\n";
    return 2;
}
