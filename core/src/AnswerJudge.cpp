/*
 * Judges each click on an answer picture against the round's colour and shape keys, one step per
 * click, and closes the round as lost or won. Both endings hide Frame1, play a sound on mp, empty
 * the question label and start Timer3. Timer3's tick reaches advanceRound, which builds the next
 * round and stops Timer3 again. The step counter answerStep lives in the shared GameState, and the
 * random source is reseeded after every click.
 */
#include "core/AnswerJudge.h"

#include "core/CaptionNumber.h"
#include "core/InternalFault.h"
#include "core/RoundGenerator.h"

#include <string>

namespace brindova {

namespace {

// Milliseconds before Timer3 ticks and the next round is built: a lost round waits 1000, a won one
// 800.
constexpr int pauseAfterLoss = 1000;
constexpr int pauseAfterWin = 800;

// The requirement of answer step `step` (counted from 1); a step past the end reads as "0".
char keyAt(const std::string& key, int step)
{
    // Step 1 reads key[0]. For a two-character key, step 3 reads '0', which lets only value 0
    // through.
    if (step < 1 || step > static_cast<int>(key.size()))
        return '0';
    return key[step - 1];
}

// Whether a key character lets a shape or colour number through: its digit, or ANY_KEY.
bool fits(char key, int value)
{
    // Key '3' fits value 3, since '3' - '0' is 3.
    return key == ANY_KEY || key - '0' == value;
}

} // namespace

AnswerJudge::AnswerJudge(GameContext context, RoundGenerator& rounds) : m_context(context), m_rounds(rounds) {}

void AnswerJudge::judge(int index)
{
    // An index outside 0 .. figureCodeCount - 1 throws InternalFault before answerStep changes.
    checkedIndex(index, figureCodeCount, "Image1 index");
    GameState& state = m_context.state;
    state.answerStep += 1;

    // A failing step ends the round at once. The round is won only when the step just passed
    // equals the length of shapeKey; earlier passing steps only advance answerStep.
    if (!satisfiesStep(index))
        loseRound();
    else if (state.answerStep == static_cast<int>(state.shapeKey.size()))
        winRound();

    // Runs after every click, including middle steps that neither win nor lose.
    m_context.random.reseedRandom();
}

bool AnswerJudge::satisfiesStep(int index) const
{
    const GameState& state = m_context.state;
    // The colour key is checked first; the shape key is read only when the colour fits.
    return fits(keyAt(state.colorKey, state.answerStep), colorOf(index))
           && fits(keyAt(state.shapeKey, state.answerStep), shapeOf(index));
}

void AnswerJudge::loseRound()
{
    m_context.window.setVisible(Control::Frame1, false);
    m_context.players.openAndPlay(Player::mp, std::string(incorrectSound));
    m_context.window.setCaption(Label::Label1, "");
    m_context.state.answerStep = 0;
    m_context.window.setInterval(Timer::Timer3, pauseAfterLoss);
}

void AnswerJudge::winRound()
{
    // trueans goes up by one and throws InternalFault instead of leaving 16-bit range.
    addToCaptionNumber(m_context.window, Label::trueans, 1);
    m_context.window.setVisible(Control::Frame1, false);
    m_context.players.openAndPlay(Player::mp, std::string(correctSound));
    m_context.window.setCaption(Label::Label1, "");
    m_context.window.setInterval(Timer::Timer3, pauseAfterWin);
}

void AnswerJudge::advanceRound()
{
    GameState& state = m_context.state;
    // figureCount is worked out from the new round number before question(), which needs it set.
    state.roundNo = state.roundNo + 1;
    state.figureCount = figureCountForRound(state.roundNo);
    m_rounds.question();
    // Timer3 is stopped so the pause gives one round advance, not one per tick.
    m_context.window.setInterval(Timer::Timer3, 0);
}

} // namespace brindova
