// Draws the sixteen figure pictures and writes them, with a contact sheet and a preview of the
// answer grid, into the folder given as the only argument (normally assets/figures).

#include "tools/figures/FigurePainter.h"
#include "tools/figures/FigureSheets.h"
#include "tools/figures/PngFile.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

// Writes the image as a PNG named name inside folder and prints its path; on failure it prints the
// reason to stderr and returns false.
bool save(const QImage& image, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    if (const QString error = brindova::writePng(image, path); !error.isEmpty()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace brindova;

    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        // Status 2 means wrong usage; 1 means the folder could not be created or a file could not
        // be written.
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    FigurePictures pictures;
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        // Code 7 gives the stem figure-07; each figure is written at 120 and at 240 pixels, and
        // the 120-pixel picture is kept for the two sheets.
        const QString stem = QStringLiteral("figure-%1").arg(code, 2, 10, QLatin1Char('0'));
        pictures[code] = paintFigure(code, 1);
        // The first failed write ends the run, and files already written stay in place.
        if (!save(pictures[code], folder, stem + ".png")
            || !save(paintFigure(code, 2), folder, stem + "@2x.png"))
            return 1;
    }
    if (!save(contactSheet(pictures), folder, "contact-sheet.png")
        || !save(answerGridPreview(pictures), folder, "answer-grid.png"))
        return 1;
    return 0;
}
