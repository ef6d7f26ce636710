#include "core/IntroSequence.h"

namespace brindova {

namespace {

constexpr int countdownInterval = 1000;

} // namespace

IntroSequence::IntroSequence(GameContext context) : m_context(context) {}

void IntroSequence::load()
{
    m_context.random.reseedRandom();
    m_context.players.openAndPlay(Player::MediaPlayer1, std::string(introVideo));
}

void IntroSequence::endIntro()
{
    // Hiding the panel hides "SKIP" with it, and stopping and releasing the video means no end
    // of the video can follow, so in play these steps run once.
    m_context.window.setVisible(Control::MediaPlayer1, false);
    m_context.window.setVisible(Control::Frame3, false);
    m_context.players.stop(Player::MediaPlayer1);
    m_context.players.setFileName(Player::MediaPlayer1, "");
    m_context.players.openAndPlay(Player::mp, std::string(startSound));
    m_context.window.setInterval(Timer::Timer4, countdownInterval);
}

} // namespace brindova
