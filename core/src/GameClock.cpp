/*
 * Runs the two clocks: the start countdown in Label3 on Timer4, and the game time in Label2 on
 * Timer5. Each tick lowers its caption by one. When the countdown reaches 0, the game starts with
 * round 1, its first question, a looping heartbeat and Timer5 at one second. When the game time
 * reaches 0, the game ends: the timeout sound plays, the heartbeat stops, and the result text is
 * coded by a freshly created result coder and shown in Text1 over Frame3.
 */
#include "core/GameClock.h"

#include "core/CaptionNumber.h"
#include "core/ExplainedFault.h"
#include "core/ResultText.h"
#include "core/RoundGenerator.h"

#include <stdexcept>
#include <string>

namespace brindova {

namespace {

constexpr int secondInterval = 1000;

} // namespace

GameClock::GameClock(GameContext context, RoundGenerator& rounds, ResultCoderFactory& resultCoders)
    : m_context(context), m_rounds(rounds), m_resultCoders(resultCoders)
{
}

void GameClock::countdownTick()
{
    // Label3 starts at "4", so the fourth tick reads 0 and starts the game.
    addToCaptionNumber(m_context.window, Label::Label3, -1);
    if (readCaptionNumber(m_context.window, Label::Label3) == 0)
        startGame();
}

void GameClock::clockTick()
{
    addToCaptionNumber(m_context.window, Label::Label2, -1);
    // Label2 starts at "90", so with 1000 ms ticks the game ends on the 90th second.
    if (readCaptionNumber(m_context.window, Label::Label2) == 0)
        endGame();
}

void GameClock::startGame()
{
    WindowOperations& window = m_context.window;
    // figureCount must be set before question(); round 1 gives four figures.
    m_context.state.roundNo = 1;
    m_context.state.figureCount = figureCountForRound(m_context.state.roundNo);
    window.setVisible(Control::Label3, false);
    m_rounds.question();
    // Stops the countdown; its caption is put back to "4" at the end while Label3 is hidden.
    window.setInterval(Timer::Timer4, 0);
    // The heartbeat is opened first, then told to repeat without end.
    m_context.players.openAndPlay(Player::mp2, std::string(heartSound));
    m_context.players.setRepeatCount(Player::mp2, 0);
    window.setInterval(Timer::Timer5, secondInterval);
    for (Control control : {Control::Shape1, Control::Shape2, Control::trueans, Control::Label2})
        window.setVisible(control, true);
    window.setCaption(Label::Label3, "4");
}

void GameClock::endGame()
{
    WindowOperations& window = m_context.window;
    m_context.players.openAndPlay(Player::mp, std::string(timeoutSound));
    m_context.players.stop(Player::mp2);
    window.setInterval(Timer::Timer5, 0);

    // Only the clock and the heartbeat stop: the rounds go on under the result panel, which
    // covers the Question button and the answer grid, so they come to rest there.
    const std::string text =
        resultText(window.caption(Label::trueans), std::to_string(m_context.state.roundNo.value()));
    // For trueans "12" in round 20, text is "p: 12 20".
    std::string code;
    try {
        std::unique_ptr<ResultCoder> coder = m_resultCoders.create();
        // A factory that returns no coder is turned into an error that goes down the same wrapping
        // path as a failing MakeCode.
        if (!coder)
            throw std::runtime_error("the result coder could not be created");
        code = coder->MakeCode(text);
    } catch (const ExplainedFault&) {
        // An ExplainedFault is rethrown as it is; any other std::exception is wrapped with the
        // Russian message and its own what().
        throw;
    } catch (const std::exception& fault) {
        throw ExplainedFault("не удалось составить код результата", fault.what());
    }
    // Reached only after a code was made, so a failure leaves Text1 and the panels unchanged.
    window.setText(code);

    window.setVisible(Control::Frame3, true);
    window.setVisible(Control::Text1, true);
    window.setVisible(Control::Label4, false);
}

} // namespace brindova
