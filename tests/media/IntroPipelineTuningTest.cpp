// The rules that size Qt's intro pipeline, on elements in bins of the names Qt gives them. That
// Qt still gives those names shows in GameMediaHostTest, with the real player.
#include "media/IntroPipelineTuning.h"

#include <gst/gst.h>

#include <gtest/gtest.h>

#include <string>

namespace brindova::test {
namespace {

// The property's value as a number, whatever integer type it has.
gint64 numberOf(GstElement* element, const char* property)
{
    GValue value = G_VALUE_INIT;
    GValue number = G_VALUE_INIT;
    g_value_init(&value, G_PARAM_SPEC_VALUE_TYPE(g_object_class_find_property(G_OBJECT_GET_CLASS(element), property)));
    g_value_init(&number, G_TYPE_INT64);
    g_object_get_property(G_OBJECT(element), property, &value);
    g_value_transform(&value, &number);
    const gint64 result = g_value_get_int64(&number);
    g_value_unset(&value);
    g_value_unset(&number);
    return result;
}

// What `property` is after an element of `factory` has been added to a bin named `binName`,
// and what it is on an element made alone.
struct Added {
    gint64 value;
    gint64 byDefault;
};

Added add(const char* binName, const char* factory, const char* property)
{
    GstElement* bin = gst_bin_new(binName);
    GstElement* element = gst_element_factory_make(factory, nullptr);
    GstElement* alone = gst_element_factory_make(factory, nullptr);
    if (!element || !alone) {
        ADD_FAILURE() << "GStreamer has no " << factory;
        return {};
    }
    gst_bin_add(GST_BIN(bin), element);
    const Added added{numberOf(element, property), numberOf(alone, property)};
    gst_object_unref(alone);
    gst_object_unref(bin);
    return added;
}

TEST(IntroPipelineTuningTest, TheVideoQueuesHoldAFewFramesAndTheSoundSinkWritesLongerPieces)
{
    tuneIntroPipeline();
    struct Case {
        const char* bin;
        const char* factory;
        const char* property;
        gint64 expected;  // 0: left at its default
    };
    const Case cases[] = {
        {"videoOutput", "queue", "max-size-buffers", framesPerVideoQueue},
        {"videoSinkBin", "queue", "max-size-buffers", framesPerVideoQueue},
        {"audioOutput", "queue", "max-size-buffers", 0},
        {"audioOutput", "pulsesink", "latency-time", soundPieceMicroseconds},
    };
    const IntroPipelineTunings before = introPipelineTunings();
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.factory) + " in " + each.bin);
        const Added added = add(each.bin, each.factory, each.property);
        if (each.expected == 0) {
            EXPECT_EQ(added.value, added.byDefault);
            continue;
        }
        EXPECT_EQ(added.value, each.expected);
        EXPECT_NE(added.byDefault, each.expected) << "the default is already what the tuning sets";
    }
    const IntroPipelineTunings after = introPipelineTunings();
    EXPECT_EQ(after.videoQueues - before.videoQueues, 2);
    EXPECT_EQ(after.soundSinks - before.soundSinks, 1);
}

} // namespace
} // namespace brindova::test
