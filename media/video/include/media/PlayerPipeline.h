#pragma once

#include <functional>

struct _GstElement;

namespace brindova {

// The GStreamer pipeline behind one Qt Multimedia player, on which Qt offers no handle. Qt builds
// it as the player is made, on the thread that makes it: the first pipeline that an element is
// added to on that thread while the player is made is the player's. Holds a reference to it.
class PlayerPipeline {
public:
    PlayerPipeline() = default;
    // Runs `make`, which makes the player, and keeps the pipeline made meanwhile, if any.
    explicit PlayerPipeline(const std::function<void()>& make);
    PlayerPipeline(PlayerPipeline&& other) noexcept;
    PlayerPipeline& operator=(PlayerPipeline&& other) noexcept;
    ~PlayerPipeline();

    explicit operator bool() const { return m_pipeline != nullptr; }
    _GstElement* element() const { return m_pipeline; }

    // Takes the pipeline down to its null state (as deleting the player would) without waiting
    // for a streaming thread. First every sink is flushed, which wakes a streaming thread waiting
    // in it (on the clock for a frame due later, or on a full sound buffer) and turns back every
    // buffer from then on: otherwise the state change would wake that thread to show the frame
    // it holds as the paused picture, and Qt's video sink waits up to 300 ms for the window's
    // thread to take it, the very thread that is waiting for the state change. Waits for nothing
    // else than a sink's call that is already under way.
    void takeDown() const;

private:
    _GstElement* m_pipeline = nullptr;
};

} // namespace brindova
