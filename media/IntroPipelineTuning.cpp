#include "media/IntroPipelineTuning.h"

#include <gst/gst.h>

#include <atomic>
#include <mutex>

namespace brindova {

namespace {

std::atomic<int> tunedVideoQueues{0};
std::atomic<int> tunedSoundSinks{0};

bool isVideoBin(GstObject* bin)
{
    const gchar* name = GST_OBJECT_NAME(bin);
    return name && g_str_has_prefix(name, "video");
}

bool madeBy(GstElement* element, const char* factoryName)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), factoryName) == 0;
}

// Runs on whichever thread adds the element, before the element has seen a single buffer.
gboolean onElementAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    if (count < 2)
        return TRUE;
    auto* bin = static_cast<GstObject*>(g_value_get_object(&values[0]));
    auto* element = static_cast<GstElement*>(g_value_get_object(&values[1]));
    if (!bin || !element)
        return TRUE;
    if (isVideoBin(bin) && madeBy(element, "queue")) {
        g_object_set(element, "max-size-buffers", guint(framesPerVideoQueue), nullptr);
        ++tunedVideoQueues;
    } else if (madeBy(element, "pulsesink")) {
        g_object_set(element, "latency-time", gint64(soundPieceMicroseconds), nullptr);
        ++tunedSoundSinks;
    }
    return TRUE; // stays for the elements to come
}

} // namespace

void tuneIntroPipeline()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        // Qt Multimedia initialises GStreamer again when it first needs it, which does nothing more.
        gst_init(nullptr, nullptr);
        const guint elementAdded = g_signal_lookup("element-added", GST_TYPE_BIN);
        g_signal_add_emission_hook(elementAdded, 0, onElementAdded, nullptr, nullptr);
    });
}

IntroPipelineTunings introPipelineTunings()
{
    return {tunedVideoQueues.load(), tunedSoundSinks.load()};
}

} // namespace brindova
