// The pipeline behind a Qt Multimedia player, as the intro's player finds it.
#include "media/PlayerPipeline.h"

#include "GameMediaFiles.h"
#include "testsupport/Eventually.h"
#include "testsupport/QtEventLoop.h"

#include <QMediaPlayer>
#include <QUrl>

#include <gst/gst.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace brindova {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::gameMediaFile;
using test::turnTheEventLoop;

// Whether an element of the pipeline, or of a bin in it, reads from `uri`.
bool readsFrom(GstElement* pipeline, const std::string& uri)
{
    bool found = false;
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        GObject* element = G_OBJECT(g_value_get_object(&item));
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "uri")) {
            gchar* value = nullptr;
            g_object_get(element, "uri", &value, nullptr);
            found = value && uri == value;
            g_free(value);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return found;
}

GstState stateOf(GstElement* pipeline)
{
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(pipeline, &state, nullptr, 0);
    return state;
}

// See issue 21. Qt builds a player's pipeline as the player is made; two players made one after
// the other are told apart, each by the file it reads. Taken down, a pipeline stops at once.
TEST(PlayerPipelineTest, FindsThePipelineOfThePlayerMadeAndTakesItDown)
{
    std::unique_ptr<QMediaPlayer> first;
    std::unique_ptr<QMediaPlayer> second;
    const PlayerPipeline firstPipeline([&] { first = std::make_unique<QMediaPlayer>(); });
    const PlayerPipeline secondPipeline([&] { second = std::make_unique<QMediaPlayer>(); });
    ASSERT_TRUE(firstPipeline) << "Qt made no pipeline as the player was made";
    ASSERT_TRUE(secondPipeline);
    EXPECT_NE(firstPipeline.element(), secondPipeline.element());
    EXPECT_FALSE(PlayerPipeline([] {})) << "a pipeline found where none was made";

    const QUrl intro = QUrl::fromLocalFile(QString::fromStdString(gameMediaFile("intro.avi").string()));
    const QUrl heart = QUrl::fromLocalFile(QString::fromStdString(gameMediaFile("heart.mp3").string()));
    first->setSource(intro);
    second->setSource(heart);
    first->play();
    EXPECT_TRUE(readsFrom(firstPipeline.element(), intro.toString().toStdString()));
    EXPECT_FALSE(readsFrom(firstPipeline.element(), heart.toString().toStdString()));
    EXPECT_TRUE(readsFrom(secondPipeline.element(), heart.toString().toStdString()));

    ASSERT_TRUE(eventually("the intro to play", [&] { return first->position() > 0; }, 10s, turnTheEventLoop));
    firstPipeline.takeDown();
    EXPECT_EQ(stateOf(firstPipeline.element()), GST_STATE_NULL);
}

} // namespace
} // namespace brindova
