#pragma once

#include <cstdint>

namespace brindova {

// The ten events the window hands on to the game, each exactly once.
class GameEvents {
public:
    virtual ~GameEvents() = default;

    virtual void load() = 0;
    virtual void label4Click() = 0;
    virtual void mediaPlayer1EndOfStream(std::int32_t unused) = 0;
    virtual void timer1Tick(int index) = 0;
    virtual void command1Click() = 0;
    virtual void timer2Tick() = 0;
    virtual void image1Click(int index) = 0;
    virtual void timer3Tick() = 0;
    virtual void timer4Tick() = 0;
    virtual void timer5Tick() = 0;
};

} // namespace brindova
