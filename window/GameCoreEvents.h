/*
 * Passes each window event straight on to the GameCore given at construction, one call per event,
 * with the same argument. It adds no behaviour of its own, so the core alone decides what an event
 * does.
 */
#pragma once

#include "core/GameCore.h"
#include "window/GameEvents.h"

namespace brindova {

// Delivers the window's events to the game core.
class GameCoreEvents : public GameEvents {
public:
    explicit GameCoreEvents(GameCore& core) : m_core(core) {}

    void load() override { m_core.load(); }
    void label4Click() override { m_core.label4Click(); }
    void mediaPlayer1EndOfStream(std::int32_t unused) override { m_core.mediaPlayer1EndOfStream(unused); }
    void timer1Tick(int index) override { m_core.timer1Tick(index); }
    void command1Click() override { m_core.command1Click(); }
    void timer2Tick() override { m_core.timer2Tick(); }
    void image1Click(int index) override { m_core.image1Click(index); }
    void timer3Tick() override { m_core.timer3Tick(); }
    void timer4Tick() override { m_core.timer4Tick(); }
    void timer5Tick() override { m_core.timer5Tick(); }

private:
    // Held by reference and not owned, so the GameCore must outlive this object.
    GameCore& m_core;
};

} // namespace brindova
