/*
 * Holds a simulated game to its rules while it runs. onEvent calls check on the state and window
 * that the previous event left, and check compares the captions, round, timers and result with the
 * values the last check stored. onOperation and onMakeCode see each window operation and the
 * result code as they happen, and track game over, the Text1 writes and the number of codes made.
 * checkFinished looks at what stays once the game has been left idle, and violated keeps the first
 * twenty faults, each tagged with the last event.
 */
#include "testsupport/GameInvariants.h"

#include "sim/SimulatedGame.h"
#include "testsupport/GameRules.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

namespace brindova {

namespace {

// Once twenty violations are kept, violated drops every later one without a trace.
constexpr std::size_t mostViolationsKept = 20;
constexpr int gameSeconds = 90;

// The whole caption must parse as a decimal int. Empty text, a leading non-digit, trailing
// characters or overflow give nullopt, so "12" gives 12, "12s" gives nullopt and "-3" gives -3,
// which the range checks then refuse.
std::optional<int> captionNumber(const RecordingWindow& window, Label label)
{
    const std::string& text = window.captionOf(label);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The only digits a key step may hold for a shape or a colour; any other character must be
// ANY_KEY.
bool isKeyDigit(char c)
{
    return c >= '0' && c <= '3';
}

// The six Timer1 slots, the hide timer and the pause; the countdown and the game clock are not
// round timers.
constexpr std::initializer_list<Timer> roundTimers = {
    Timer::Timer1_0, Timer::Timer1_1, Timer::Timer1_2, Timer::Timer1_3,
    Timer::Timer1_4, Timer::Timer1_5, Timer::Timer2, Timer::Timer3,
};

// A timer counts as running whenever its interval is above zero, because 0 is how the game stops
// it.
bool running(const RecordingWindow& window, Timer timer)
{
    return window.interval(timer) > 0;
}

// The intervals the game gives each timer; 0 stops any of them.
bool allowedInterval(Timer timer, std::int64_t milliseconds)
{
    if (milliseconds == 0)
        return true;
    if (timer1Slot(timer))
        return milliseconds == test::revealFrameInterval;
    if (timer == Timer::Timer2)
        return milliseconds == test::hideFrameInterval;
    if (timer == Timer::Timer3)
        return milliseconds == test::pauseAfterWin || milliseconds == test::pauseAfterLoss;
    return (timer == Timer::Timer4 || timer == Timer::Timer5) && milliseconds == test::secondInterval;
}

// Timers decide first, in the order reveal, hide, pause. Only when none runs do the shown controls
// decide: Command1 means Ready, then Frame1 means Answering, and nothing shown gives nullopt.
std::optional<RoundState> roundStateOf(const RecordingWindow& window)
{
    for (int slot = 0; slot < slotCount; ++slot) {
        if (running(window, timer1(slot)))
            return RoundState::Revealing;
    }
    if (running(window, Timer::Timer2))
        return RoundState::Hiding;
    if (running(window, Timer::Timer3))
        return RoundState::Pause;
    if (window.isShown(Control::Command1))
        return RoundState::Ready;
    if (window.isShown(Control::Frame1))
        return RoundState::Answering;
    return std::nullopt;
}

} // namespace

void GameInvariants::onEvent(Event event)
{
    // The state now is the one the previous event left.
    if (m_game)
        check(m_game->state(), m_game->window());
    m_lastEvent = event;
    ++m_events;
}

void GameInvariants::check(const GameState& state, const RecordingWindow& window)
{
    checkRound(state);
    checkCaptions(state, window);
    checkTimers(state, window);
    checkResult(window);
    // m_roundNo is updated last, so checkRound always compares with the previous check.
    m_roundNo = state.roundNo;
}

void GameInvariants::checkCaptions(const GameState& state, const RecordingWindow& window)
{
    const std::optional<int> secondsLeft = captionNumber(window, Label::Label2);
    const std::optional<int> score = captionNumber(window, Label::trueans);
    const std::optional<int> countdown = captionNumber(window, Label::Label3);
    // After an unparsable caption the stored readings stay as they were, so the next check
    // compares with the last good one.
    if (!secondsLeft || !score || !countdown) {
        violated("a number caption does not hold a number: Label2 \"" + window.captionOf(Label::Label2)
                 + "\", trueans \"" + window.captionOf(Label::trueans) + "\", Label3 \""
                 + window.captionOf(Label::Label3) + "\"");
        return;
    }
    if (*secondsLeft < 0 || *secondsLeft > gameSeconds)
        violated("the clock shows " + std::to_string(*secondsLeft));
    // The clock may stand still or fall by exactly one between checks: 57 to 56 passes, while 57
    // to 55 and 57 to 58 fail.
    if (*secondsLeft > m_secondsLeft || m_secondsLeft - *secondsLeft > 1)
        violated("the clock went from " + std::to_string(m_secondsLeft) + " to " + std::to_string(*secondsLeft));
    // A clock at 0 and game over must agree both ways; m_over comes from onOperation.
    if ((*secondsLeft == 0) != m_over)
        violated("the clock shows " + std::to_string(*secondsLeft) + (m_over ? " after" : " before") + " game over");
    if (*score > state.roundNo)
        violated("the score " + std::to_string(*score) + " is above the " + std::to_string(state.roundNo.value())
                 + " rounds begun");
    // The score never falls and rises by at most one per check.
    if (*score < m_score || *score - m_score > 1)
        violated("the score went from " + std::to_string(m_score) + " to " + std::to_string(*score));
    // The countdown caption must stay within 1 to 4 even after the countdown has ended.
    if (*countdown < 1 || *countdown > 4)
        violated("the countdown shows " + std::to_string(*countdown));
    m_secondsLeft = *secondsLeft;
    m_score = *score;
}

void GameInvariants::checkRound(const GameState& state)
{
    const int roundNo = state.roundNo;
    const int figureCount = state.figureCount;
    // The round never goes back and advances by at most one per check.
    if (roundNo < m_roundNo || roundNo - m_roundNo > 1)
        violated("the round went from " + std::to_string(m_roundNo) + " to " + std::to_string(roundNo));
    if (roundNo == 0) {
        if (figureCount != 0)
            violated("figureCount is " + std::to_string(figureCount) + " before the game has started");
        return;
    }
    // The count must match the tests' own table, so round 5 has five figures and round 12 six.
    // After a mismatch the later checks would be judged against the wrong length, so they are
    // skipped.
    if (figureCount != test::figureCountOfRound(roundNo)) {
        violated("figureCount is " + std::to_string(figureCount) + " in round " + std::to_string(roundNo));
        return;
    }
    for (int slot = 0; slot < figureCount; ++slot) {
        const FigureCode code = state.figures[static_cast<std::size_t>(slot)];
        if (code < 0 || code >= figureCodeCount)
            violated("slot " + std::to_string(slot) + " holds the figure code " + std::to_string(code));
    }
    const int questionType = static_cast<int>(state.questionType);
    if (questionType < 0 || questionType >= questionTypeCount) {
        violated("the question type is " + std::to_string(questionType));
        return;
    }
    const std::string keys = "shape key \"" + state.shapeKey + "\", colour key \"" + state.colorKey + "\"";
    // Expected key length: 1 for OnePosition, 2 for the two-figure types, and figureCount for row
    // questions, which is 5 in round 7.
    const std::size_t length = static_cast<std::size_t>(test::answerSteps(test::ruleOf(questionType), figureCount));
    if (state.shapeKey.size() != length || state.colorKey.size() != length)
        violated("question type " + std::to_string(questionType) + " with " + std::to_string(figureCount)
                 + " figures has " + keys);
    // Walking only to the shorter key keeps a wrong length, already reported, from indexing past
    // either string.
    const std::size_t steps = std::min(state.shapeKey.size(), state.colorKey.size());
    for (std::size_t step = 0; step < steps; ++step) {
        const char shape = state.shapeKey[step];
        const char color = state.colorKey[step];
        const bool known = (isKeyDigit(shape) || shape == ANY_KEY) && (isKeyDigit(color) || color == ANY_KEY);
        // Both keys must hold a digit or ANY_KEY at each step, and at least one of them a digit; a
        // step with ANY_KEY in both is reported.
        if (!known || !(isKeyDigit(shape) || isKeyDigit(color)))
            violated("step " + std::to_string(step + 1) + " of the " + keys + " asks for nothing a figure has");
    }
    // answerStep may equal the length, which counts every step as done.
    if (state.answerStep < 0 || state.answerStep > static_cast<int>(length))
        violated("the answer step is " + std::to_string(state.answerStep) + " of " + std::to_string(length));
    if (state.questionText.empty())
        violated("round " + std::to_string(roundNo) + " has no question text");
    // Only hideFrame may be -1; both frames must stay below frameCount.
    if (state.revealFrame < 0 || state.revealFrame >= frameCount || state.hideFrame < -1 || state.hideFrame >= frameCount)
        violated("the animation frames are " + std::to_string(state.revealFrame) + " (reveal) and "
                 + std::to_string(state.hideFrame) + " (hide)");
}

void GameInvariants::checkTimers(const GameState& state, const RecordingWindow& window)
{
    const auto runningRoundTimers = std::count_if(roundTimers.begin(), roundTimers.end(),
                                                  [&](Timer timer) { return running(window, timer); });
    // At most one round timer may run at a time.
    if (runningRoundTimers > 1)
        violated(std::to_string(runningRoundTimers) + " round timers run at once");
    const bool playing = state.roundNo >= 1;
    if (runningRoundTimers > 0 && !playing)
        violated("a round timer runs before the game has started");
    if (running(window, Timer::Timer4) && playing)
        violated("the countdown runs during the game");
    // The game clock runs from round 1 exactly until game over, and at no other time.
    if (running(window, Timer::Timer5) != (playing && !m_over))
        violated(std::string("the game clock ") + (running(window, Timer::Timer5) ? "runs" : "stands")
                 + " in round " + std::to_string(state.roundNo.value()) + (m_over ? " after game over" : ""));
}

void GameInvariants::checkResult(const RecordingWindow& window)
{
    // Text1 is shown exactly when the game is over, and Frame3 must stay shown from then on.
    if (window.isShown(Control::Text1) != m_over)
        violated(std::string("the result box is ") + (m_over ? "hidden after" : "shown before") + " game over");
    if (m_over && !window.isShown(Control::Frame3))
        violated("the result panel is hidden after game over");
}

// This runs as each operation is recorded, between checks, so it sees writes that are overwritten
// before the next check.
void GameInvariants::onOperation(const RecordedOperation& operation)
{
    using Kind = RecordedOperation::Kind;
    switch (operation.kind) {
    case Kind::Interval:
        if (!allowedInterval(operation.timer(), operation.number))
            violated(targetName(operation) + " set to " + std::to_string(operation.number) + " ms");
        break;
    case Kind::Text:
        ++m_textsSet;
        // Text1 may be written only after exactly one code has been made and before game over;
        // m_textsSet is counted for checkFinished.
        if (m_over || m_makeCodes != 1)
            violated("Text1 set to \"" + operation.text + "\" with " + std::to_string(m_makeCodes) + " result codes made"
                     + (m_over ? " after game over" : ""));
        break;
    case Kind::Show:
        // Showing Text1 is what marks game over for every later check, so a second showing is a
        // fault.
        if (operation.control() == Control::Text1) {
            if (m_over)
                violated("the result box is shown a second time");
            m_over = true;
        }
        break;
    case Kind::Hide:
        if (m_over && (operation.control() == Control::Text1 || operation.control() == Control::Frame3))
            violated(targetName(operation) + " hidden after game over");
        break;
    case Kind::Caption:
        if (m_over && (operation.label() == Label::trueans || operation.label() == Label::Label2))
            violated(targetName(operation) + " set to \"" + operation.text + "\" after game over");
        break;
    default:
        break;
    }
}

void GameInvariants::onMakeCode(const std::string& text, const std::string&)
{
    // Each call is counted even without a watched game, and the text is kept for checkFinished.
    ++m_makeCodes;
    if (m_makeCodes > 1)
        violated("a result code is made " + std::to_string(m_makeCodes) + " times");
    m_resultText = text;
    if (!m_game)
        return;
    const GameState& state = m_game->state();
    const RecordingWindow& window = m_game->window();
    // The expected text is "p: ", the score caption, a space and the round number: a score of "7"
    // in round 9 gives "p: 7 9".
    const std::string expected = "p: " + window.captionOf(Label::trueans) + " " + std::to_string(state.roundNo.value());
    if (text != expected)
        violated("the result text is \"" + text + "\", not \"" + expected + "\"");
    // The round state is taken at the moment the code is made, which is game over.
    m_roundStateAtGameOver = roundStateOf(window);
    if (!m_roundStateAtGameOver)
        violated("the round is in no known state at game over");
}

void GameInvariants::checkFinished(const RecordingWindow& window, const std::string& decodedText)
{
    // Game over must have been seen, with one code made and Text1 written once.
    if (!m_over || m_makeCodes != 1 || m_textsSet != 1)
        violated("the game ended with " + std::to_string(m_makeCodes) + " result codes made and Text1 set "
                 + std::to_string(m_textsSet) + " times" + (m_over ? "" : ", never over"));
    // The decoded text is compared only when onMakeCode recorded a result.
    if (m_resultText && decodedText != *m_resultText)
        violated("Text1 carries \"" + decodedText + "\", not the result \"" + *m_resultText + "\"");
    // Every timer is checked by index, the countdown and the game clock included.
    for (int index = 0; index < timerCount; ++index) {
        const Timer timer = static_cast<Timer>(index);
        if (running(window, timer))
            violated(std::string(nameOf(timer)) + " still runs long after game over");
    }
}

void GameInvariants::violated(const std::string& what)
{
    if (m_violations.size() < mostViolationsKept)
        m_violations.push_back("after " + (m_lastEvent ? eventText(*m_lastEvent) : "the start") + " (event " + std::to_string(m_events) + "): " + what);
}

} // namespace brindova
