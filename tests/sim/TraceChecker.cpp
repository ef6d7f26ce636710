/*
 * Replays a recorded game trace against a model of the game's rules and reports what it saw.
 * parseTrace splits each line into a time in milliseconds and an item. check then walks the items,
 * grouping each "event" line with the items that follow it, and compares that group with the items
 * expectedItems derives from the model for the event. Applying each expected item updates the
 * model's shown controls, captions, Text1 and timers, so later handlers and "state" snapshots are
 * checked against it. The figures and keys of each round come from that round's first "state"
 * line, collected before the walk. Counts of wins, losses and events after game over go into the
 * returned CheckedGame.
 */
#include "TraceChecker.h"

#include "sim/TraceWriter.h"
#include "testsupport/GameRules.h"
#include "testsupport/RecordingResultCoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace brindova::test {

namespace {

// Placeholder in an expected list for the start of a question, whose number of reseed items
// varies. checkHandler matches it specially, and apply starts the question on it.
const std::string questionMarker = "<question>";

// compare limits the length to what the text has, so a text shorter than the prefix is simply
// unequal.
bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// JSON quoting and escaping matches how the trace writes caption and text values.
std::string jsonString(const std::string& text)
{
    return nlohmann::json(text).dump();
}

bool isTwoPositionType(int questionType)
{
    return ruleOf(questionType).figures == AskedFigures::Two;
}

// Codes are 0-based, but pictures are numbered from Picture1, so code 6 at frame 4 in slot 2 gives
// "picture figure(2) Picture7(4)".
std::string picture(int slot, int code, int frame)
{
    return "picture figure(" + std::to_string(slot) + ") Picture" + std::to_string(code + 1) + "(" + std::to_string(frame) + ")";
}

} // namespace

std::vector<TraceLine> parseTrace(const std::string& trace)
{
    std::vector<TraceLine> lines;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        // The time is everything before the first space, so the item itself may contain spaces.
        const std::size_t blank = line.find(' ');
        EXPECT_NE(blank, std::string::npos) << "a trace line without an item: " << line;
        if (blank == std::string::npos)
            continue;
        lines.push_back({std::stoll(line.substr(0, blank)), line.substr(blank + 1)});
    }
    return lines;
}

// clockAtStart is the clock in seconds when the trace begins, and reseedAt adds trace time to it.
TraceChecker::TraceChecker(double clockAtStart)
    : m_clockAtStart(clockAtStart)
{
    // Starts as the window does, with the starting captions and 32 'w' characters of Text1. The
    // six figure boxes are left out here because checkState adds them itself.
    m_shown = {"Frame3", "MediaPlayer1", "Label3", "Label4"};
    m_captions = {{"Label1", "Назовите цвет третьей и форму пятой фигур."}, {"Label2", "90"}, {"Label3", "4"}, {"trueans", "0"}};
    m_text1 = std::string(32, 'w');
}

CheckedGame TraceChecker::check(const std::vector<TraceLine>& trace, std::int64_t endTime)
{
    // Rounds must be known before any handler is checked, because a question's expected items need
    // that round's figures and key.
    collectRounds(trace);
    std::int64_t previousTime = 0;
    // index advances by what checkHandler consumed: one line for a state or ignored line, or a
    // whole handler group.
    for (std::size_t index = 0; index < trace.size();) {
        SCOPED_TRACE("trace line " + std::to_string(index + 1) + ": " + std::to_string(trace[index].time) + " "
                     + trace[index].item);
        EXPECT_GE(trace[index].time, previousTime) << "time goes back";
        previousTime = trace[index].time;
        const std::size_t next = checkHandler(trace, index);
        // A fatal failure, such as a tick of a stopped timer, ends the walk, since the model can
        // no longer follow the trace.
        if (::testing::Test::HasFatalFailure())
            return m_result;
        index = next;
    }
    // A timer still running at the end must not have fallen due by endTime; otherwise a tick is
    // missing from the trace.
    for (const auto& [name, timer] : m_timers) {
        if (timer.interval > 0) {
            EXPECT_GT(timer.due, endTime) << name << " was due at " << timer.due << " but did not tick";
        }
    }
    m_result.lastRound = m_roundNo;
    return m_result;
}

void TraceChecker::collectRounds(const std::vector<TraceLine>& trace)
{
    for (const TraceLine& line : trace) {
        if (!startsWith(line.item, "state "))
            continue;
        // 6 skips "state " to reach the JSON.
        const nlohmann::json state = nlohmann::json::parse(line.item.substr(6));
        const int roundNo = state["roundNo"];
        // Round 0 comes before the game starts, and only the first state line of each round is
        // kept.
        if (roundNo == 0 || m_rounds.count(roundNo))
            continue;
        Round round;
        const int figureCount = state["figureCount"];
        // Only the first figureCount entries of the figures array belong to the round.
        for (int slot = 0; slot < figureCount; ++slot)
            round.figures.push_back(state["figures"][static_cast<std::size_t>(slot)]);
        round.questionType = state["questionType"];
        round.shapeKey = state["shapeKey"];
        round.colorKey = state["colorKey"];
        round.questionText = state["questionText"];
        m_rounds[roundNo] = round;
    }
}

std::size_t TraceChecker::checkHandler(const std::vector<TraceLine>& trace, std::size_t index)
{
    const TraceLine& first = trace[index];
    if (startsWith(first.item, "state ")) {
        checkState(nlohmann::json::parse(first.item.substr(6)));
        return index + 1;
    }
    if (startsWith(first.item, "ignored ")) {
        checkIgnored(first.item.substr(8));
        return index + 1;
    }
    // Handler items are consumed together with their event, so any other item found here lies
    // outside a handler.
    if (!startsWith(first.item, "event ")) {
        ADD_FAILURE() << "an item outside any handler";
        return index + 1;
    }

    std::vector<std::string> items;
    std::size_t next = index + 1;
    // A handler's items run up to the next event, state or ignored line.
    while (next < trace.size() && !startsWith(trace[next].item, "event ") && !startsWith(trace[next].item, "state ")
           && !startsWith(trace[next].item, "ignored ")) {
        EXPECT_EQ(trace[next].time, first.time) << "a handler's items all come at its time: " << trace[next].item;
        items.push_back(trace[next].item);
        ++next;
    }

    // 6 skips "event ". Building the expected list also applies it to the model.
    const std::vector<std::string> expected = expectedItems(first.item.substr(6), first.time);
    // Compare item by item, letting "<question>" take its variable number of reseeds.
    std::size_t at = 0;
    for (const std::string& want : expected) {
        // The marker stands for "hide Frame1", then zero or more reseeds at this handler's time,
        // then Timer1(0) starting.
        if (want == questionMarker) {
            EXPECT_LT(at, items.size());
            EXPECT_EQ(at < items.size() ? items[at] : "", "hide Frame1");
            ++at;
            int reseeds = 0;
            while (at < items.size() && startsWith(items[at], "reseed ")) {
                EXPECT_EQ(items[at], "reseed " + reseedAt(first.time));
                ++reseeds, ++at;
            }
            // Types that ask about two figures reseed before each position draw, so there are at
            // least two reseeds; other types have none.
            if (isTwoPositionType(m_round.questionType)) {
                EXPECT_GE(reseeds, 2) << "a reseed before every position draw of type " << m_round.questionType;
            } else {
                EXPECT_EQ(reseeds, 0) << "no reseed in a round of type " << m_round.questionType;
            }
            EXPECT_EQ(at < items.size() ? items[at] : "", "interval Timer1(0) " + std::to_string(revealFrameInterval));
            ++at;
            continue;
        }
        // A missing item shows as "<nothing>", so the failure still names the item that was
        // wanted.
        EXPECT_EQ(at < items.size() ? items[at] : "<nothing>", want) << "item " << at + 1 << " of " << first.item;
        ++at;
    }
    // Items left after the expected list is used up are extra.
    EXPECT_EQ(at, items.size()) << "more items than expected after " << first.item;
    return next;
}

void TraceChecker::checkTickTime(const std::string& timer, std::int64_t time)
{
    // A timer may tick only while its interval is positive, and exactly at its due time. No other
    // running timer may be due earlier, or at the same time with a lower start order.
    const auto found = m_timers.find(timer);
    ASSERT_TRUE(found != m_timers.end() && found->second.interval > 0) << timer << " ticked while stopped";
    EXPECT_EQ(found->second.due, time) << timer << " ticked off its time";
    for (const auto& [name, other] : m_timers) {
        if (name == timer || other.interval <= 0)
            continue;
        const bool earlier = other.due < time || (other.due == time && other.order < found->second.order);
        EXPECT_FALSE(earlier) << name << " was due at " << other.due << " before this tick of " << timer;
    }
    // The next tick is due one interval later; for example, a 1000 ms timer ticking at 5000 is
    // next due at 6000.
    found->second.due = time + found->second.interval;
}

std::vector<std::string> TraceChecker::expectedItems(const std::string& event, std::int64_t time)
{
    std::vector<std::string> items;
    // Each branch first checks that the event could happen in the model, then lists the handler's
    // items.
    if (event == "load") {
        EXPECT_FALSE(m_loaded) << "loaded twice";
        m_loaded = true;
        items = {"reseed " + reseedAt(time), "play MediaPlayer1 \"intro.avi\""};
    } else if (event == "click Label4" || event == "end MediaPlayer1") {
        // Clicking SKIP and the end of the video both run the same end-of-intro handler.
        if (event == "click Label4") {
            EXPECT_TRUE(clickable("Label4")) << "SKIP was clicked where no player could";
        } else {
            EXPECT_TRUE(m_videoPlaying) << "the intro video ended without playing";
        }
        items = endOfIntro();
    } else if (event == "click Command1") {
        EXPECT_TRUE(clickable("Command1")) << "the Question button was clicked where no player could";
        items = questionButton(time);
    } else if (startsWith(event, "click Image1(")) {
        EXPECT_TRUE(clickable("Frame1")) << "an answer image was clicked where no player could";
        // 13 skips "click Image1(" to reach the image index.
        items = answerClick(std::stoi(event.substr(13)), time);
    } else if (startsWith(event, "tick ")) {
        const std::string timer = event.substr(5);
        checkTickTime(timer, time);
        // Timer1(n) reveals slot n, and 7 skips "Timer1(" to reach n.
        if (timer == "Timer4")
            items = countdownTick(time);
        else if (timer == "Timer5")
            items = clockTick(time);
        else if (timer == "Timer2")
            items = hideTick(time);
        else if (timer == "Timer3")
            items = roundAdvance(time);
        else if (startsWith(timer, "Timer1("))
            items = revealTick(std::stoi(timer.substr(7)), time);
        else
            ADD_FAILURE() << "a tick of an unknown timer " << timer;
    } else {
        ADD_FAILURE() << "an unknown event " << event;
    }
    // The items are applied only after the branch, so the checks inside it see the model as it was
    // before this handler.
    for (const std::string& item : items)
        apply(item, time);
    return items;
}

std::vector<std::string> TraceChecker::endOfIntro()
{
    m_videoPlaying = false;
    return {"hide MediaPlayer1",      "hide Frame3",        "stop MediaPlayer1",
            "filename MediaPlayer1 \"\"", "play mp \"start.mp3\"", "interval Timer4 " + std::to_string(secondInterval)};
}

std::vector<std::string> TraceChecker::countdownTick(std::int64_t time)
{
    // Label3 counts down from 4, and round 1 begins only when it reaches 0.
    const int left = std::stoi(m_captions["Label3"]) - 1;
    std::vector<std::string> items{"caption Label3 " + jsonString(std::to_string(left))};
    if (left != 0)
        return items;
    m_roundNo = 1;
    m_figureCount = figureCountOfRound(m_roundNo);
    m_result.gameStartedAt = time;
    // Round 1's question starts, the countdown timer stops, and Timer5 starts the game clock shown
    // in Label2.
    items.insert(items.end(), {"hide Label3", questionMarker, "interval Timer4 0", "play mp2 \"heart.mp3\"", "repeat mp2 0",
                               "interval Timer5 " + std::to_string(secondInterval), "show Shape1", "show Shape2", "show trueans", "show Label2",
                               "caption Label3 \"4\""});
    return items;
}

std::vector<std::string> TraceChecker::clockTick(std::int64_t time)
{
    // Label2 counts seconds down from 90, and at 0 the game is over.
    const int left = std::stoi(m_captions["Label2"]) - 1;
    std::vector<std::string> items{"caption Label2 " + jsonString(std::to_string(left))};
    if (left != 0)
        return items;
    // The result text is "p: ", the score and the round, so 3 wins in round 5 gives "p: 3 5". Its
    // code comes from the recording coder, and the trace shows the same conversion as a makecode
    // item.
    m_result.resultText = "p: " + m_captions["trueans"] + " " + std::to_string(m_roundNo);
    m_result.roundAtGameOver = m_roundNo;
    m_result.gameOverAt = time;
    // m_over stays set, so that later rounds, ignored events and a button shown under the result
    // panel are all counted.
    m_over = true;
    const std::string code = RecordingResultCoders::codeOf(m_result.resultText);
    items.insert(items.end(), {"play mp \"timeout.mp3\"", "stop mp2", "interval Timer5 0",
                               "makecode " + jsonString(m_result.resultText) + " -> " + jsonString(code),
                               "text Text1 " + jsonString(code), "show Frame3", "show Text1", "hide Label4"});
    return items;
}

void TraceChecker::startQuestion(std::int64_t time)
{
    const auto found = m_rounds.find(m_roundNo);
    // Without a state line for the round, the check fails but goes on with blank figures and type
    // 4, so later lines are still compared.
    if (found == m_rounds.end()) {
        ADD_FAILURE() << "no state line shows round " << m_roundNo;
        m_round = Round{std::vector<int>(static_cast<std::size_t>(m_figureCount), 0), 4, "", "", ""};
    } else {
        m_round = found->second;
    }
    EXPECT_EQ(static_cast<int>(m_round.figures.size()), figureCountOfRound(m_roundNo)) << "round " << m_roundNo;
    EXPECT_EQ(m_round.shapeKey.size(), m_round.colorKey.size());
    const QuestionRule& rule = ruleOf(m_round.questionType);
    // The key has one character for each answer click of the round.
    const auto keyLength = static_cast<std::size_t>(answerSteps(rule, static_cast<int>(m_round.figures.size())));
    EXPECT_EQ(m_round.shapeKey.size(), keyLength) << "key of a round of type " << m_round.questionType;
    // The keys of row questions follow from the figures alone, so they are recomputed here and
    // compared.
    if (rule.figures == AskedFigures::Row) {
        const auto [shapeKey, colorKey] = keysOfRow(rule, m_round.figures);
        EXPECT_EQ(m_round.shapeKey, shapeKey);
        EXPECT_EQ(m_round.colorKey, colorKey);
    }
    m_result.figureCounts.insert(m_figureCount);
    m_answerStep = 0;
    m_revealSlot = 0;
    m_revealFrame = 0;
    m_questionAt = time;
    if (m_over)
        ++m_result.roundsAdvancedAfterGameOver;
}

std::vector<std::string> TraceChecker::revealTick(int slot, std::int64_t time)
{
    // Slot s at frame f ticks (6s + f + 1) reveal intervals after the question; for example, slot
    // 1 frame 2 ticks at 9 intervals.
    EXPECT_EQ(slot, m_revealSlot) << "the slots open one after another";
    EXPECT_EQ(time, m_questionAt + (6 * slot + m_revealFrame + 1) * revealFrameInterval) << "slot " << slot << " frame " << m_revealFrame;
    const int code = m_round.figures.at(static_cast<std::size_t>(slot));
    std::vector<std::string> items{picture(slot, code, m_revealFrame)};
    // Frames 0..5 are shown, and after frame 5 this slot's timer stops.
    if (++m_revealFrame <= 5)
        return items;
    m_revealFrame = 0;
    items.push_back("interval Timer1(" + std::to_string(slot) + ") 0");
    // After the last slot the question button and Label1 appear; otherwise the next slot's timer
    // starts.
    if (slot == m_figureCount - 1) {
        items.insert(items.end(), {"show Command1", "show Label1"});
        if (m_over)
            m_result.buttonShownUnderResultPanel = true;
    } else {
        items.push_back("interval Timer1(" + std::to_string(slot + 1) + ") " + std::to_string(revealFrameInterval));
        ++m_revealSlot;
    }
    return items;
}

std::vector<std::string> TraceChecker::questionButton(std::int64_t time)
{
    // Hiding plays frames 5 down to 0, one frame on each Timer2 tick.
    m_hideFrame = 5;
    m_buttonClickedAt = time;
    return {"interval Timer2 " + std::to_string(hideFrameInterval), "caption Label1 " + jsonString(m_round.questionText), "hide Command1"};
}

std::vector<std::string> TraceChecker::hideTick(std::int64_t time)
{
    // Frame h ticks (6 - h) hide intervals after the click, so frame 5 comes one interval after it
    // and frame 0 six.
    EXPECT_EQ(time, m_buttonClickedAt + (6 - m_hideFrame) * hideFrameInterval) << "hide frame " << m_hideFrame;
    std::vector<std::string> items;
    for (int slot = 0; slot < m_figureCount; ++slot)
        items.push_back(picture(slot, m_round.figures.at(static_cast<std::size_t>(slot)), m_hideFrame));
    // After frame 0 the grid shows. This tick must come 150 ms after the click, which requires six
    // hide intervals to add up to 150.
    if (--m_hideFrame <= -1) {
        EXPECT_EQ(time, m_buttonClickedAt + 150) << "the grid comes 150 ms after the click";
        items.insert(items.end(), {"interval Timer2 0", "show Frame1"});
    }
    return items;
}

std::vector<std::string> TraceChecker::answerClick(int image, std::int64_t time)
{
    ++m_answerStep;
    const std::size_t position = static_cast<std::size_t>(m_answerStep - 1);
    EXPECT_LT(position, m_round.shapeKey.size()) << "a click beyond the end of the key";
    const char shape = position < m_round.shapeKey.size() ? m_round.shapeKey[position] : '0';
    const char color = position < m_round.colorKey.size() ? m_round.colorKey[position] : '0';
    // Key digit c matches image i when c equals i % 4 for shape or i / 4 for color, and '5'
    // matches anything; image 6 has shape 2 and color 1.
    const bool right = (shape == '5' || shape - '0' == image % 4) && (color == '5' || color - '0' == image / 4);
    std::vector<std::string> items;
    if (!right) {
        ++m_result.losses;
        // A wrong click ends the round: the step resets, the grid hides, and Timer3 waits out the
        // pause after a loss.
        ++(m_answerStep == 1 ? m_result.lossesAtFirstStep : m_result.lossesAtLaterStep);
        m_answerStep = 0;
        m_lastRoundWon = false;
        m_roundEndedAt = time;
        items = {"hide Frame1", "play mp \"incorrect.mp3\"", "caption Label1 \"\"", "interval Timer3 " + std::to_string(pauseAfterLoss)};
    } else if (m_answerStep == static_cast<int>(m_round.shapeKey.size())) {
        ++m_result.wins;
        m_lastRoundWon = true;
        m_roundEndedAt = time;
        const std::string score = std::to_string(std::stoi(m_captions["trueans"]) + 1);
        items = {"caption trueans " + jsonString(score), "hide Frame1", "play mp \"correct.mp3\"", "caption Label1 \"\"",
                 "interval Timer3 " + std::to_string(pauseAfterWin)};
    }
    // Every answer click, right or wrong, reseeds.
    items.push_back("reseed " + reseedAt(time));
    return items;
}

std::vector<std::string> TraceChecker::roundAdvance(std::int64_t time)
{
    // Timer3 fires after the pause for the round's outcome, and the next round's question replaces
    // the current one.
    EXPECT_EQ(time, m_roundEndedAt + (m_lastRoundWon ? pauseAfterWin : pauseAfterLoss)) << "the pause after a "
                                                                     << (m_lastRoundWon ? "won" : "lost") << " round";
    ++m_roundNo;
    m_figureCount = figureCountOfRound(m_roundNo);
    return {questionMarker, "interval Timer3 0"};
}

void TraceChecker::apply(const std::string& item, std::int64_t time)
{
    // Starting a question hides the grid, loads the next round and starts Timer1(0) with a fresh
    // start order.
    if (item == questionMarker) {
        m_shown.erase("Frame1");
        startQuestion(time);
        m_timers["Timer1(0)"] = {revealFrameInterval, time + revealFrameInterval, ++m_starts};
        return;
    }
    std::istringstream words(item);
    std::string verb, target;
    words >> verb >> target;
    if (verb == "show") {
        m_shown.insert(target);
    } else if (verb == "hide") {
        m_shown.erase(target);
    } else if (verb == "interval") {
        int interval = 0;
        words >> interval;
        // An interval of 0 stops the timer with order 0. A positive interval restarts it, due one
        // interval from now, with the next start order, which breaks ties in checkTickTime.
        m_timers[target] = {interval, time + interval, interval > 0 ? ++m_starts : 0};
    } else if (verb == "caption") {
        // The JSON value starts after the verb, the target and the two spaces between them.
        m_captions[target] = nlohmann::json::parse(item.substr(verb.size() + target.size() + 2)).get<std::string>();
    } else if (verb == "text") {
        m_text1 = nlohmann::json::parse(item.substr(verb.size() + target.size() + 2)).get<std::string>();
    } else if (verb == "play" && target == "MediaPlayer1") {
        m_videoPlaying = true;
    }
}

std::string TraceChecker::reseedAt(std::int64_t time) const
{
    // The clock in seconds is narrowed to float; for example, a clock of 36000 at the start and an
    // item at 1500 ms give 36001.5.
    return reseedText(static_cast<float>(m_clockAtStart + static_cast<double>(time) / 1000.0));
}

// Label4 lies inside Frame3, so it needs Frame3 shown; everything else lies under Frame3 and needs
// it hidden. Nothing can be clicked before load.
bool TraceChecker::clickable(const std::string& control) const
{
    if (control == "Label4")
        return m_loaded && shown("Label4") && shown("Frame3");
    return m_loaded && shown(control) && !shown("Frame3");
}

void TraceChecker::checkState(const nlohmann::json& state)
{
    ++m_result.stateLines;
    EXPECT_EQ(state["roundNo"], m_roundNo);
    EXPECT_EQ(state["figureCount"], m_figureCount);
    EXPECT_EQ(state["answerStep"], m_answerStep);
    EXPECT_EQ(state["revealFrame"], m_revealFrame);
    // The question text and the hide frame mean something only once round 1 has started.
    if (m_roundNo > 0) {
        EXPECT_EQ(state["questionText"], m_round.questionText);
        EXPECT_EQ(state["hideFrame"], m_hideFrame);
    }
    for (const auto& [label, caption] : m_captions)
        EXPECT_EQ(state["captions"][label], caption) << label;
    EXPECT_EQ(state["text1"], m_text1);
    std::vector<std::string> expectedShown(m_shown.begin(), m_shown.end());
    // The six figure boxes are always shown, so they are added here instead of being tracked.
    for (int box = 0; box < 6; ++box)
        expectedShown.push_back("figure(" + std::to_string(box) + ")");
    // The state line lists shown names in sorted order, so the expected list is sorted after the
    // boxes are added.
    std::sort(expectedShown.begin(), expectedShown.end());
    EXPECT_EQ(state["shown"].get<std::vector<std::string>>(), expectedShown);
}

void TraceChecker::checkIgnored(const std::string& command)
{
    if (m_over)
        ++m_result.ignoredAfterGameOver;
    // An ignored command must be one that the model says could not happen at that point.
    bool couldHappen = false;
    if (command == "click Command1")
        couldHappen = clickable("Command1");
    else if (startsWith(command, "click Image1 "))
        couldHappen = clickable("Frame1");
    else if (command == "click Label4")
        couldHappen = clickable("Label4");
    else if (command == "end MediaPlayer1")
        couldHappen = m_loaded && m_videoPlaying;
    else if (command == "load")
        couldHappen = !m_loaded;
    else
        ADD_FAILURE() << "a command that is always carried out was ignored: " << command;
    // An ignored load can only follow an earlier load, and any command not listed above is itself
    // a failure.
    EXPECT_FALSE(couldHappen) << "an event that could happen was not delivered: " << command;
}

} // namespace brindova::test
