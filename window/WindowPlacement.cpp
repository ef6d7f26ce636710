#include "window/WindowPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace brindova {

namespace {

using Placement = std::function<void(QWidget&)>;

// Places the window once more when its frame appears, so the whole window is placed.
class FramePlacement : public QObject {
public:
    FramePlacement(QWidget& window, Placement place) : QObject(&window), m_window(window), m_place(std::move(place))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool placementEvent = event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show;
        if (placementEvent && m_window.frameGeometry().size() != m_window.size()) {
            m_window.removeEventFilter(this);
            const Placement place = m_place;
            deleteLater();
            place(m_window);
        }
        return false;
    }

private:
    QWidget& m_window;
    Placement m_place;
};

// Runs `place` now, and once more when the window manager has added the frame.
void placeNowAndFramed(QWidget& window, const Placement& place)
{
    place(window);
    if (window.frameGeometry().size() == window.size())
        new FramePlacement(window, place);
}

void centreAsItIs(QWidget& window)
{
    if (const QScreen* screen = window.screen())
        window.move(openingFrame(window.frameGeometry().size(), screen->availableGeometry()).topLeft());
}

} // namespace

QRect openingFrame(QSize frameSize, const QRect& available)
{
    QRect frame(QPoint(0, 0), frameSize);
    frame.moveCenter(available.center());
    frame.moveTop(std::max(frame.top(), available.top()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    return frame;
}

// For a window, move() places the outer corner of its frame.
void centreOnScreen(QWidget& window)
{
    if (!window.screen())
        return;
    placeNowAndFramed(window, centreAsItIs);
}

qreal fittingScale(QSize clientArea, const QMargins& frame, const QRect& available)
{
    const qreal across = static_cast<qreal>(available.width() - frame.left() - frame.right()) / clientArea.width();
    const qreal down = static_cast<qreal>(available.height() - frame.top() - frame.bottom()) / clientArea.height();
    // Below a quarter nothing could be read or hit any more; such a screen gets the quarter.
    return std::clamp(std::min(across, down), 0.25, 1.0);
}

void fitAndCentreOnScreen(QWidget& window, QSize clientArea, const std::function<void(qreal)>& applyScale)
{
    if (!window.screen())
        return;
    placeNowAndFramed(window, [clientArea, applyScale](QWidget& framed) {
        const QRect frame = framed.frameGeometry();
        const QRect client = framed.geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        applyScale(fittingScale(clientArea, margins, framed.screen()->availableGeometry()));
        centreAsItIs(framed);
    });
}

} // namespace brindova
