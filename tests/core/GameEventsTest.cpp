#include "core/GameEvents.h"

#include "core/FigureCode.h"
#include "testsupport/RecordingGameEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindova {
namespace {

using Events = std::vector<std::string>;

// See issue 22: the events are one table, and every deliverer goes through deliver().
TEST(GameEventsTest, TheTableHasARowPerKindInItsOrder)
{
    for (int kind = 0; kind < eventKindCount; ++kind)
        EXPECT_EQ(eventNames.at(static_cast<std::size_t>(kind)).kind, static_cast<EventKind>(kind)) << kind;
}

// The double maps each handler to its kind by hand, deliver() each kind to its handler: the two
// agree only if deliver() reaches the handler the table names, with the element it was given.
TEST(GameEventsTest, DeliverHandsEachEventToTheHandlerTheTableNames)
{
    for (const EventName& name : eventNames) {
        const std::vector<int> elements = name.elements > 0 ? std::vector<int>{0, name.elements - 1} : std::vector<int>{0};
        for (const int index : elements) {
            const Event event{name.kind, index};
            SCOPED_TRACE(handlerCall(event));
            test::RecordingGameEvents game;
            deliver(game, event);
            EXPECT_EQ(game.events, Events{handlerCall(event)});
        }
    }
}

TEST(GameEventsTest, NamesAnEventAsAHandlerCallAndAsWhatHappened)
{
    struct Case {
        Event event;
        std::string call;
        std::string text;
        std::string words;
    };
    const std::vector<Case> cases{
        {{EventKind::Load}, "load", "load", "load"},
        {{EventKind::Label4Click}, "label4Click", "click Label4", "click Label4"},
        {{EventKind::MediaPlayer1EndOfStream}, "mediaPlayer1EndOfStream", "end MediaPlayer1", "end MediaPlayer1"},
        {{EventKind::Image1Click, 15}, "image1Click(15)", "click Image1(15)", "click Image1 15"},
        {{EventKind::Timer1Tick, 5}, "timer1Tick(5)", "tick Timer1(5)", "tick Timer1 5"},
        {{EventKind::Timer3Tick}, "timer3Tick", "tick Timer3", "tick Timer3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handlerCall(c.event), c.call);
        EXPECT_EQ(eventText(c.event), c.text);
        EXPECT_EQ(eventWords(c.event), c.words);
    }
    EXPECT_EQ(nameRow(EventKind::Image1Click).elements, figureCodeCount);
    EXPECT_EQ(nameRow(EventKind::Timer1Tick).elements, slotCount);
}

TEST(GameEventsTest, EveryTimerTicksAsItsOwnEvent)
{
    for (int index = 0; index < timerCount; ++index) {
        const Timer timer = static_cast<Timer>(index);
        EXPECT_EQ(eventText(tickOf(timer)), "tick " + std::string(nameOf(timer)));
        test::RecordingGameEvents game;
        deliverTick(game, timer);
        EXPECT_EQ(game.events, Events{handlerCall(tickOf(timer))});
    }
}

} // namespace
} // namespace brindova
