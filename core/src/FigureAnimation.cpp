#include "core/FigureAnimation.h"

#include "core/InternalFault.h"

namespace brindova {

namespace {

constexpr int lastFrame = frameCount - 1;
constexpr int hideInterval = 25;

} // namespace

FigureAnimation::FigureAnimation(GameContext context) : m_context(context) {}

void FigureAnimation::revealTick(int slot)
{
    GameState& state = m_context.state;
    WindowOperations& window = m_context.window;
    checkedIndex(slot, slotCount, "Timer1 index");

    drawFrame(slot, state.revealFrame);
    state.revealFrame += 1;
    if (state.revealFrame <= lastFrame)
        return;

    // One counter serves every slot: each slot's timer stops itself before it starts the next.
    window.setInterval(timer1(slot), 0);
    state.revealFrame = 0;
    const int lastSlot = state.figureCount - 1;
    if (slot == lastSlot) {
        window.setVisible(Control::Command1, true);
        window.setVisible(Control::Label1, true);
    }
    if (slot < lastSlot)
        window.setInterval(timer1(slot + 1), revealInterval);
}

void FigureAnimation::questionButtonClick()
{
    m_context.state.hideFrame = lastFrame;
    m_context.window.setInterval(Timer::Timer2, hideInterval);
    // The button covered the question label; hiding it makes the question readable.
    m_context.window.setCaption(Label::Label1, m_context.state.questionText);
    m_context.window.setVisible(Control::Command1, false);
}

void FigureAnimation::hideTick()
{
    GameState& state = m_context.state;
    const int count = state.figureCount;
    for (int slot = 0; slot < count; ++slot)
        drawFrame(slot, state.hideFrame);
    state.hideFrame -= 1;
    if (state.hideFrame <= -1) {
        m_context.window.setInterval(Timer::Timer2, 0);
        m_context.window.setVisible(Control::Frame1, true);
    }
}

void FigureAnimation::drawFrame(int slot, int frame)
{
    const FigureCode code = m_context.state.figures[checkedIndex(slot, slotCount, "slot")];
    // A slot that holds no figure code keeps its picture.
    if (code < 0 || code >= figureCodeCount)
        return;
    m_context.window.copyPicture(slot, pictureArrayOf(code), checkedIndex(frame, frameCount, "frame"));
}

} // namespace brindova
