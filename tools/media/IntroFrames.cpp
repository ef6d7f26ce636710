// Writes the frames of the intro as raw RGB24 to standard output: the sixteen figures of the
// game fly in from the edges, circle the title "Brindova" and settle in a row beneath it.
//
//   brindova-intro-frames WIDTH HEIGHT FPS SECONDS | ffmpeg -f rawvideo -pix_fmt rgb24 ...

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

enum class Shape { Circle, Square, Star, Triangle };

// The colours of the figures: blue, green, red, yellow.
const QColor figureColours[4] = {QColor(40, 90, 255), QColor(40, 200, 70), QColor(235, 45, 45),
                                 QColor(250, 215, 30)};

double smoothStep(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

QPainterPath figurePath(Shape shape, double radius)
{
    QPainterPath path;
    switch (shape) {
    case Shape::Circle:
        path.addEllipse(QPointF(0, 0), radius, radius);
        break;
    case Shape::Square:
        path.addRect(-radius * 0.85, -radius * 0.85, radius * 1.7, radius * 1.7);
        break;
    case Shape::Star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2 == 0) ? radius : radius * 0.42;
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            star << QPointF(r * std::cos(a), r * std::sin(a));
        }
        path.addPolygon(star);
        path.closeSubpath();
        break;
    }
    case Shape::Triangle: {
        QPolygonF triangle;
        for (int i = 0; i < 3; ++i) {
            const double a = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / 3;
            triangle << QPointF(radius * std::cos(a), radius * 1.1 * std::sin(a) + radius * 0.15);
        }
        path.addPolygon(triangle);
        path.closeSubpath();
        break;
    }
    }
    return path;
}

struct Scene {
    int width;
    int height;
    double seconds;
};

// Where figure `index` (0..15) stands at time t: entering from a point beyond the edge, then
// circling the title, then settling into one of two rows beneath it.
QPointF figurePosition(const Scene& scene, int index, double t)
{
    const QPointF centre(scene.width / 2.0, scene.height * 0.42);
    const double angle0 = index * 2 * std::numbers::pi / 16;
    const double far = std::hypot(scene.width, scene.height) * 0.6;
    const QPointF outside = centre + QPointF(far * std::cos(angle0), far * std::sin(angle0));

    const double orbitAngle = angle0 + t * 1.4;
    const QPointF orbit = centre + QPointF(scene.width * 0.36 * std::cos(orbitAngle),
                                           scene.height * 0.33 * std::sin(orbitAngle));

    const int column = index % 8;
    const int row = index / 8;
    const QPointF rest(scene.width * (0.5 + (column - 3.5) * 0.1),
                       scene.height * (0.72 + row * 0.12));

    const double arrive = smoothStep((t - index * 0.05) / 1.2);
    const double settle = smoothStep((t - scene.seconds * 0.55) / 1.3);
    const QPointF flying = outside + (orbit - outside) * arrive;
    return flying + (rest - flying) * settle;
}

void paintFrame(QImage& image, const Scene& scene, double t)
{
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const double radius = scene.height * 0.04;
    for (int index = 0; index < 16; ++index) {
        const auto shape = static_cast<Shape>(index % 4);
        const QColor colour = figureColours[index / 4];
        painter.save();
        painter.translate(figurePosition(scene, index, t));
        painter.rotate((1 - smoothStep((t - scene.seconds * 0.55) / 1.3)) * t * 90);
        painter.fillPath(figurePath(shape, radius), colour);
        painter.restore();
    }

    // The title grows in, and glows once the figures have settled.
    const double grow = smoothStep((t - 0.6) / 1.4);
    if (grow > 0) {
        QFont font("DejaVu Sans", 10, QFont::Bold);
        font.setPixelSize(std::max(1, static_cast<int>(scene.height * 0.15 * grow)));
        painter.setFont(font);
        const double glow = smoothStep((t - scene.seconds * 0.7) / 0.6);
        painter.setPen(QColor(255, 255, static_cast<int>(255 - 80 * glow)));
        painter.setOpacity(grow);
        painter.drawText(QRectF(0, 0, scene.width, scene.height * 0.84), Qt::AlignCenter,
                         QStringLiteral("Brindova"));
    }

    // A fade from and to black at the ends.
    const double fade = std::min(smoothStep(t / 0.4), smoothStep((scene.seconds - t) / 0.5));
    if (fade < 1) {
        painter.setOpacity(1 - fade);
        painter.fillRect(image.rect(), Qt::black);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT FPS SECONDS\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const Scene scene{std::atoi(argv[1]), std::atoi(argv[2]), std::atof(argv[4])};
    const int fps = std::atoi(argv[3]);
    const int frames = static_cast<int>(std::lround(scene.seconds * fps));

    QImage image(scene.width, scene.height, QImage::Format_RGB888);
    for (int frame = 0; frame < frames; ++frame) {
        paintFrame(image, scene, static_cast<double>(frame) / fps);
        for (int y = 0; y < image.height(); ++y)
            std::fwrite(image.constScanLine(y), 3, image.width(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
