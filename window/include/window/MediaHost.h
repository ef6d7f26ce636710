#pragma once

#include "core/MediaPlayers.h"

#include <functional>

class QWidget;

namespace brindova {

// What the window needs of the three media players: the player operations, the surface the
// intro video plays on, and word when the intro video has played to its end.
class MediaHost {
public:
    virtual ~MediaHost() = default;

    virtual MediaPlayers& players() = 0;
    // The video surface of MediaPlayer1, created as a child of `parent`; the window places and
    // stacks it. It shows nothing but the video and takes no mouse input.
    virtual QWidget* createVideoSurface(QWidget* parent) = 0;
    // Called once each time the intro video on MediaPlayer1 has played to its end (or cannot be
    // played at all, so the intro still ends).
    virtual void setEndOfStreamHandler(std::function<void()> handler) = 0;
};

} // namespace brindova
