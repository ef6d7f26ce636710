/*
 * Lays the sixteen figure pictures out on black sheets, one column per colour and one row per
 * shape, either at full size or at answer-grid size.
 */
#include "tools/figures/FigureSheets.h"

#include "core/FigureCode.h"

#include <QPainter>

namespace brindova {

namespace {

void paintGrid(QImage& sheet, const FigurePictures& pictures, QPoint origin, QSize cellSize, QPoint step)
{
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        const QPoint cell(colorOf(code) * step.x(), shapeOf(code) * step.y());
        // A picture already at cell size is drawn unchanged; any other is smoothly rescaled to the
        // cell, stretched if its aspect differs.
        const QImage picture = pictures[code].size() == cellSize
            ? pictures[code]
            : pictures[code].scaled(cellSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(origin + cell, picture);
    }
}

} // namespace

QImage contactSheet(const FigurePictures& pictures)
{
    constexpr int cell = 120;
    constexpr int gap = 8;
    // Four 120-pixel cells with an 8-pixel gap around and between them: 4 × 120 + 5 × 8 = 520
    // pixels square.
    QImage sheet(4 * cell + 5 * gap, 4 * cell + 5 * gap, QImage::Format_RGB32);
    paintGrid(sheet, pictures, QPoint(gap, gap), QSize(cell, cell), QPoint(cell + gap, cell + gap));
    return sheet;
}

QImage answerGridPreview(const FigurePictures& pictures)
{
    QImage panel(302, 232, QImage::Format_RGB32);
    paintGrid(panel, pictures, QPoint(35, 28), QSize(36, 36), QPoint(63, 49));
    return panel;
}

} // namespace brindova
