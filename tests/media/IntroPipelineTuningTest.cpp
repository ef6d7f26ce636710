// The rules that size Qt's intro pipeline, on elements in bins of the names Qt gives them. That
// Qt still gives those names shows in GameMediaHostTest, with the real player.
#include "media/IntroPipelineTuning.h"

#include <gst/gst.h>

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

struct Provider {
    std::string name;
    std::string kind;
    std::string plugin;
    guint rank;
};

std::vector<Provider> deviceProviders()
{
    std::vector<Provider> providers;
    GList* factories = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_DEVICE_PROVIDER_FACTORY);
    for (GList* each = factories; each; each = each->next) {
        auto* feature = GST_PLUGIN_FEATURE(each->data);
        const gchar* kind = gst_device_provider_factory_get_metadata(GST_DEVICE_PROVIDER_FACTORY(feature),
                                                                     GST_ELEMENT_METADATA_KLASS);
        const gchar* plugin = gst_plugin_feature_get_plugin_name(feature);
        providers.push_back({gst_plugin_feature_get_name(feature), kind ? kind : "", plugin ? plugin : "",
                             gst_plugin_feature_get_rank(feature)});
    }
    gst_plugin_feature_list_free(factories);
    return providers;
}

bool pluginLoaded(const std::string& name)
{
    GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), name.c_str());
    const bool loaded = plugin && gst_plugin_is_loaded(plugin);
    if (plugin)
        gst_object_unref(plugin);
    return loaded;
}

bool listsVideo(const Provider& provider)
{
    return ("/" + provider.kind + "/").find("/Video/") != std::string::npos;
}

// Qt Multimedia lists the machine's cameras, microphones and sound outputs through a GStreamer
// device monitor, which loads the plugin of every device provider of a rank above none: cameras
// (video4linux2, uvch264), capture cards (decklink) and Vulkan's, with their libraries. The game
// opens none of them, so only the providers that list nothing but sound devices keep their rank,
// and Qt's device lists load no other plugin. On a machine with only gstreamer1.0-plugins-good,
// video4linux2's provider is still one to retire.
TEST(IntroPipelineTuningTest, QtsDeviceListsLoadNoProviderOfVideoDevices)
{
    tuneIntroPipeline();
    for (const Provider& provider : deviceProviders()) {
        SCOPED_TRACE(provider.name + " (" + provider.kind + ", plugin " + provider.plugin + ")");
        if (listsVideo(provider))
            EXPECT_EQ(provider.rank, guint(GST_RANK_NONE));
        else if (provider.kind.find("Audio") != std::string::npos && provider.kind.find("Sink") != std::string::npos)
            EXPECT_NE(provider.rank, guint(GST_RANK_NONE)) << "the intro's sound output is found through it";
    }
    // What the intro's player asks for, and what Qt asks the monitor for with it.
    EXPECT_TRUE(QMediaDevices::videoInputs().isEmpty());
    (void)QMediaDevices::defaultAudioOutput();
    (void)QMediaDevices::audioInputs();
    for (const Provider& provider : deviceProviders()) {
        SCOPED_TRACE(provider.name + " (" + provider.kind + ", plugin " + provider.plugin + ")");
        if (listsVideo(provider))
            EXPECT_FALSE(pluginLoaded(provider.plugin)) << "loaded by Qt's device lists";
    }
}

} // namespace
} // namespace brindova::test
