#include "sim/RecordingWindow.h"

#include "sim/VirtualTimers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace brindova {
namespace {

using ::testing::ElementsAre;

TEST(RecordingWindowTest, StartsAsTheWindowIsCreated)
{
    const RecordingWindow window;
    EXPECT_THAT(window.shownControls(),
                ElementsAre("Frame3", "Label3", "Label4", "MediaPlayer1", "figure(0)", "figure(1)", "figure(2)",
                            "figure(3)", "figure(4)", "figure(5)"));
    EXPECT_EQ(window.captionOf(Label::Label1), "Назовите цвет третьей и форму пятой фигур.");
    EXPECT_EQ(window.captionOf(Label::Label2), "90");
    EXPECT_EQ(window.captionOf(Label::Label3), "4");
    EXPECT_EQ(window.captionOf(Label::trueans), "0");
    EXPECT_EQ(window.text1(), std::string(32, 'w'));
    for (int box = 0; box < slotCount; ++box)
        EXPECT_FALSE(window.figurePicture(box)) << "figure(" << box << ") starts black";
    EXPECT_EQ(window.interval(Timer::Timer4), 0);
    EXPECT_FALSE(window.canEndStream(Player::MediaPlayer1));
    EXPECT_TRUE(window.operations().empty());
}

TEST(RecordingWindowTest, RecordsEveryOperationInOrderAndKeepsItsEffect)
{
    RecordingWindow window;
    std::vector<RecordedOperation> heard;
    window.setListener([&](const RecordedOperation& operation) { heard.push_back(operation); });

    window.setVisible(Control::Frame1, false);
    window.openAndPlay(Player::mp, "incorrect.mp3");
    window.setCaption(Label::Label1, "");
    window.setInterval(Timer::Timer3, 1000);
    window.copyPicture(2, 7, 4);
    window.setText("p: 0 1");
    window.setRepeatCount(Player::mp2, 0);
    window.stop(Player::mp2);
    window.setFileName(Player::MediaPlayer1, "");

    const std::vector<RecordedOperation> expected{
        recorded::hide("Frame1"),         recorded::play("mp", "incorrect.mp3"), recorded::caption("Label1", ""),
        recorded::interval("Timer3", 1000), recorded::picture(2, 7, 4),           recorded::text("Text1", "p: 0 1"),
        recorded::repeat("mp2", 0),       recorded::stop("mp2"),                 recorded::fileName("MediaPlayer1", ""),
    };
    EXPECT_EQ(window.operations(), expected);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(window.caption(Label::Label1), "");
    EXPECT_EQ(window.interval(Timer::Timer3), 1000);
    EXPECT_EQ(window.figurePicture(2), (PictureElement{7, 4}));
    EXPECT_EQ(window.text1(), "p: 0 1");
    EXPECT_EQ(window.player(Player::mp).fileName, "incorrect.mp3");
    EXPECT_EQ(window.player(Player::mp2).repeatCount, 0);
}

TEST(RecordingWindowTest, ReadingACaptionIsNotRecorded)
{
    RecordingWindow window;
    EXPECT_EQ(window.caption(Label::Label2), "90");
    EXPECT_TRUE(window.operations().empty());
}

TEST(RecordingWindowTest, PassesIntervalsOnToTheVirtualTimers)
{
    int ticks = 0;
    VirtualTimers timers([&](Timer) { ++ticks; });
    RecordingWindow window(&timers);
    window.setInterval(Timer::Timer4, 1000);
    EXPECT_EQ(timers.interval(Timer::Timer4), 1000);
    timers.advance(2000);
    EXPECT_EQ(ticks, 2);
}

TEST(RecordingWindowTest, RefusesOperationsTheRealWindowCouldNotCarryOut)
{
    RecordingWindow window;
    EXPECT_THROW(window.copyPicture(6, 1, 0), std::out_of_range);
    EXPECT_THROW(window.copyPicture(0, 0, 0), std::out_of_range);
    EXPECT_THROW(window.copyPicture(0, 17, 0), std::out_of_range);
    EXPECT_THROW(window.copyPicture(0, 1, 6), std::out_of_range);
    EXPECT_THROW(window.setInterval(Timer::Timer2, -1), std::out_of_range);
    EXPECT_TRUE(window.operations().empty());
}

// Only Label4 lies inside Frame3; everything else of the game lies under it.
TEST(RecordingWindowTest, ClickReachesOnlyAShownControlInShownContainersNotCoveredByFrame3)
{
    RecordingWindow window;
    EXPECT_TRUE(window.canClickLabel4());
    window.setVisible(Control::Command1, true);
    window.setVisible(Control::Frame1, true);
    EXPECT_FALSE(window.canClickCommand1()) << "under the intro panel";
    EXPECT_FALSE(window.canClickImage1(0)) << "under the intro panel";

    window.setVisible(Control::Frame3, false);
    EXPECT_FALSE(window.canClickLabel4()) << "its panel is hidden";
    EXPECT_TRUE(window.canClickCommand1());
    EXPECT_TRUE(window.canClickImage1(15));

    window.setVisible(Control::Frame1, false);
    window.setVisible(Control::Command1, false);
    EXPECT_FALSE(window.canClickImage1(15)) << "the grid is hidden";
    EXPECT_FALSE(window.canClickCommand1());

    window.setVisible(Control::Frame3, true);
    window.setVisible(Control::Label4, false);
    EXPECT_FALSE(window.canClickLabel4()) << "hidden inside its shown panel";
    EXPECT_THROW((void)window.canClickImage1(16), std::out_of_range);
}

TEST(RecordingWindowTest, VideoCanEndOnlyWhileItsFileIsOpenAndNeitherStoppedNorReleased)
{
    RecordingWindow window;
    window.openAndPlay(Player::MediaPlayer1, "intro.avi");
    EXPECT_TRUE(window.canEndStream(Player::MediaPlayer1));
    window.stop(Player::MediaPlayer1);
    EXPECT_FALSE(window.canEndStream(Player::MediaPlayer1));

    window.openAndPlay(Player::MediaPlayer1, "intro.avi");
    window.setFileName(Player::MediaPlayer1, "");
    EXPECT_FALSE(window.canEndStream(Player::MediaPlayer1));

    window.openAndPlay(Player::MediaPlayer1, "intro.avi");
    window.streamEnded(Player::MediaPlayer1);
    EXPECT_FALSE(window.canEndStream(Player::MediaPlayer1)) << "a file plays to its end once";
}

} // namespace
} // namespace brindova
