/*
 * Tests the headless game's recording window and recording players. Each setter changes the stored
 * state and also appends one operation to a shared RecordedOperations. That record can report each
 * operation to a listener, hand the list over with take(), and render it as trace text. The tests
 * check the starting state, the order and text of recorded operations, the passing on of player
 * calls and timer intervals, and the range errors thrown before anything is recorded. They also
 * check which controls a click can reach, given Frame3 and the visibility of each container.
 */
#include "sim/RecordingWindow.h"

#include "sim/RecordingPlayers.h"
#include "sim/VirtualTimers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace brindova {
namespace {

using ::testing::ElementsAre;

// The window and the players recording into one record, as the headless game has them.
struct Recorders {
    // Declared first so that it is constructed before the window and the players, which are both
    // handed a reference to it.
    RecordedOperations record;
    RecordingWindow window{record};
    RecordingPlayers players{record};
};

TEST(RecordingWindowTest, StartsAsTheWindowIsCreated)
{
    const Recorders recorders;
    const RecordingWindow& window = recorders.window;
    // Names come in byte order, so the lowercase figure boxes come last. The six boxes are shown
    // from the start, while Frame1, Command1 and Label1 are not.
    EXPECT_THAT(window.shownControls(),
                ElementsAre("Frame3", "Label3", "Label4", "MediaPlayer1", "figure(0)", "figure(1)", "figure(2)",
                            "figure(3)", "figure(4)", "figure(5)"));
    EXPECT_EQ(window.captionOf(Label::Label1), "Назовите цвет третьей и форму пятой фигур.");
    EXPECT_EQ(window.captionOf(Label::Label2), "90");
    EXPECT_EQ(window.captionOf(Label::Label3), "4");
    EXPECT_EQ(window.captionOf(Label::trueans), "0");
    // Text1 starts as 32 'w' characters, the same value TraceChecker assumes at the start of a
    // trace.
    EXPECT_EQ(window.text1(), std::string(32, 'w'));
    // figurePicture yields nothing until a picture has been copied into the box, and each of the
    // slotCount boxes is checked.
    for (int box = 0; box < slotCount; ++box)
        EXPECT_FALSE(window.figurePicture(box)) << "figure(" << box << ") starts black";
    EXPECT_EQ(window.interval(Timer::Timer4), 0);
    EXPECT_FALSE(recorders.players.canEndStream(Player::MediaPlayer1));
    // Setting up the starting state records nothing; only later setter calls are recorded.
    EXPECT_TRUE(recorders.record.operations().empty());
}

TEST(RecordingWindowTest, RecordsEveryOperationInOrderAndKeepsItsEffect)
{
    Recorders recorders;
    RecordingWindow& window = recorders.window;
    RecordingPlayers& players = recorders.players;
    std::vector<RecordedOperation> heard;
    // The listener is called as each operation is recorded, so heard must equal the record before
    // take() empties it.
    recorders.record.setListener([&](const RecordedOperation& operation) { heard.push_back(operation); });

    window.setVisible(Control::Frame1, false);
    players.openAndPlay(Player::mp, "incorrect.mp3");
    window.setCaption(Label::Label1, "");
    window.setInterval(Timer::Timer3, 1000);
    // Copies frame 4 of Picture7 into figure(2); the trace below names this "picture figure(2)
    // Picture7(4)".
    window.copyPicture(2, 7, 4);
    window.setText("p: 0 1");
    players.setRepeatCount(Player::mp2, 0);
    players.stop(Player::mp2);
    players.setFileName(Player::MediaPlayer1, "");

    const std::vector<RecordedOperation> expected{
        recorded::hide(Control::Frame1),        recorded::play(Player::mp, "incorrect.mp3"),
        recorded::caption(Label::Label1, ""),   recorded::interval(Timer::Timer3, 1000),
        recorded::picture(2, 7, 4),             recorded::text("p: 0 1"),
        recorded::repeat(Player::mp2, 0),       recorded::stop(Player::mp2),
        recorded::fileName(Player::MediaPlayer1, ""),
    };
    EXPECT_EQ(heard, expected);
    // take() returns the operations and clears the record, which the emptiness check after the
    // trace text relies on.
    EXPECT_EQ(recorders.record.take(), expected);
    std::vector<std::string> lines;
    for (const RecordedOperation& operation : expected)
        lines.push_back(traceText(operation));
    // traceText quotes string arguments, so an empty caption or file name still shows as a pair of
    // quotes.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"hide Frame1", "play mp \"incorrect.mp3\"", "caption Label1 \"\"",
                                        "interval Timer3 1000", "picture figure(2) Picture7(4)", "text Text1 \"p: 0 1\"",
                                        "repeat mp2 0", "stop mp2", "filename MediaPlayer1 \"\""}));
    EXPECT_TRUE(recorders.record.operations().empty()) << "taken";
    // Recording does not replace the effect: the window and the players keep the values that were
    // set.
    EXPECT_EQ(window.caption(Label::Label1), "");
    EXPECT_EQ(window.interval(Timer::Timer3), 1000);
    EXPECT_EQ(window.figurePicture(2), (PictureElement{7, 4}));
    EXPECT_EQ(window.text1(), "p: 0 1");
    EXPECT_EQ(players.player(Player::mp).fileName, "incorrect.mp3");
    EXPECT_EQ(players.player(Player::mp2).repeatCount, 0);
}

TEST(RecordingPlayersTest, PassesEveryCallOnToTheRealPlayersAfterRecordingIt)
{
    RecordedOperations record;
    RecordedOperations passedOn;
    // real records into its own RecordedOperations, so that list shows exactly what was passed on
    // to it.
    RecordingPlayers real(passedOn);
    RecordingPlayers players(record, &real);
    players.openAndPlay(Player::mp2, "heart.mp3");
    players.setRepeatCount(Player::mp2, 0);
    players.stop(Player::mp2);
    players.setFileName(Player::MediaPlayer1, "");
    // Equal lists show that each call reached the real players with the same arguments and in the
    // same order.
    EXPECT_EQ(passedOn.operations(), record.operations());
    EXPECT_EQ(record.operations().size(), 4U);
}

TEST(RecordingWindowTest, ReadingACaptionIsNotRecorded)
{
    RecordedOperations record;
    RecordingWindow window(record);
    EXPECT_EQ(window.caption(Label::Label2), "90");
    EXPECT_TRUE(record.operations().empty());
}

TEST(RecordingWindowTest, PassesIntervalsOnToTheVirtualTimers)
{
    int ticks = 0;
    // VirtualTimers calls this once per tick, counting ticks of any timer.
    VirtualTimers timers([&](Timer) { ++ticks; });
    RecordedOperations record;
    // The second argument receives every setInterval of the window, so the virtual clock runs
    // whatever interval the game sets.
    RecordingWindow window(record, [&](Timer timer, int milliseconds) { timers.setInterval(timer, milliseconds); });
    window.setInterval(Timer::Timer4, 1000);
    EXPECT_EQ(timers.interval(Timer::Timer4), 1000);
    // With a 1000 ms interval, advancing 2000 ms fires Timer4 twice, at 1000 and at 2000.
    timers.advance(2000);
    EXPECT_EQ(ticks, 2);
}

TEST(RecordingWindowTest, RefusesOperationsTheRealWindowCouldNotCarryOut)
{
    RecordedOperations record;
    RecordingWindow window(record);
    // Each call passes one argument outside what the real controls take: slot 6, picture 0 or 17,
    // frame 6, or an interval of -1.
    EXPECT_THROW(window.copyPicture(6, 1, 0), std::out_of_range);
    EXPECT_THROW(window.copyPicture(0, 0, 0), std::out_of_range);
    EXPECT_THROW(window.copyPicture(0, 17, 0), std::out_of_range);
    EXPECT_THROW(window.copyPicture(0, 1, 6), std::out_of_range);
    EXPECT_THROW(window.setInterval(Timer::Timer2, -1), std::out_of_range);
    // A refused call throws before recording, so the record stays empty.
    EXPECT_TRUE(record.operations().empty());
}

// Only Label4 lies inside Frame3; everything else of the game lies under it.
TEST(RecordingWindowTest, ClickReachesOnlyAShownControlInShownContainersNotCoveredByFrame3)
{
    RecordedOperations record;
    RecordingWindow window(record);
    EXPECT_TRUE(window.canClickLabel4());
    window.setVisible(Control::Command1, true);
    window.setVisible(Control::Frame1, true);
    // Command1 is now shown, but Frame3 still lies over it.
    EXPECT_FALSE(window.canClickCommand1()) << "under the intro panel";
    EXPECT_FALSE(window.canClickImage1(0)) << "under the intro panel";

    window.setVisible(Control::Frame3, false);
    EXPECT_FALSE(window.canClickLabel4()) << "its panel is hidden";
    EXPECT_TRUE(window.canClickCommand1());
    // With Frame3 hidden, Image1 needs Frame1, its grid, to be shown; 15 is the last of the 16
    // images.
    EXPECT_TRUE(window.canClickImage1(15));

    window.setVisible(Control::Frame1, false);
    window.setVisible(Control::Command1, false);
    EXPECT_FALSE(window.canClickImage1(15)) << "the grid is hidden";
    EXPECT_FALSE(window.canClickCommand1());

    window.setVisible(Control::Frame3, true);
    window.setVisible(Control::Label4, false);
    EXPECT_FALSE(window.canClickLabel4()) << "hidden inside its shown panel";
    // Image1 indices run 0..15; an index of 16 throws rather than returning false.
    EXPECT_THROW((void)window.canClickImage1(16), std::out_of_range);
}

TEST(RecordingPlayersTest, VideoCanEndOnlyWhileItsFileIsOpenAndNeitherStoppedNorReleased)
{
    RecordedOperations record;
    RecordingPlayers players(record);
    // canEndStream is true only between openAndPlay and a stop, an empty file name, or a reported
    // end of stream.
    players.openAndPlay(Player::MediaPlayer1, "intro.avi");
    EXPECT_TRUE(players.canEndStream(Player::MediaPlayer1));
    players.stop(Player::MediaPlayer1);
    EXPECT_FALSE(players.canEndStream(Player::MediaPlayer1));

    players.openAndPlay(Player::MediaPlayer1, "intro.avi");
    players.setFileName(Player::MediaPlayer1, "");
    EXPECT_FALSE(players.canEndStream(Player::MediaPlayer1));

    players.openAndPlay(Player::MediaPlayer1, "intro.avi");
    players.streamEnded(Player::MediaPlayer1);
    EXPECT_FALSE(players.canEndStream(Player::MediaPlayer1)) << "a file plays to its end once";
}

} // namespace
} // namespace brindova
