#include "media/IntroPipelineTuning.h"

#include <gst/gst.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace brindova {

namespace {

std::atomic<int> tunedVideoQueues{0};
std::atomic<int> tunedSoundSinks{0};
std::atomic<int> refusedStreams{0};
std::atomic<int> retiredDeviceProviders{0};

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

// The frame a stream's format states, when it is larger than the intro can use.
bool statesTooLargeFrame(GstCaps* caps, int& width, int& height)
{
    for (guint index = 0; caps && index < gst_caps_get_size(caps); ++index) {
        const GstStructure* format = gst_caps_get_structure(caps, index);
        if (gst_structure_get_int(format, "width", &width) && gst_structure_get_int(format, "height", &height)
            && (width > largestFrameWidth || height > largestFrameHeight))
            return true;
    }
    return false;
}

void reportTooLargeFrame(GstPad* pad, int width, int height)
{
    ++refusedStreams;
    if (GstElement* element = gst_pad_get_parent_element(pad)) {
        GError* error = g_error_new(GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT,
                                    "frames of %d × %d pixels, larger than the intro can show (%d × %d)",
                                    width, height, largestFrameWidth, largestFrameHeight);
        gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, nullptr));
        g_error_free(error);
        gst_object_unref(element);
    }
}

// An element's input is asked whether it accepts a stream's format before the format is set,
// by whoever is to send it and by the input itself as the format arrives. Answering no to a
// format of too large frames fails the sender's negotiation there: a decoder then decodes
// nothing and allocates no frame, a demuxer sends no data. Runs on the streaming thread.
GstPadProbeReturn guardFrameSize(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (!query || GST_QUERY_TYPE(query) != GST_QUERY_ACCEPT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_query_parse_accept_caps(query, &caps);
    int width = 0;
    int height = 0;
    if (!statesTooLargeFrame(caps, width, height))
        return GST_PAD_PROBE_OK;
    gst_query_set_accept_caps_result(query, FALSE);
    // The negotiation's own failure says only "not negotiated"; this names the size, first.
    reportTooLargeFrame(pad, width, height);
    return GST_PAD_PROBE_HANDLED;
}

// The size a JPEG image states in its start-of-frame marker, read by walking its markers from
// the start of the image; false for data that is not a JPEG image or has no such marker before
// its picture data.
bool jpegFrameSize(const guint8* data, gsize size, int& width, int& height)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    gsize at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF)
            return false;
        const guint8 marker = data[at + 1];
        if (marker == 0xFF) { // a fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // the image's end, or its picture data
            return false;
        const gsize length = gsize(data[at + 2]) << 8 | data[at + 3];
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (at + 9 > size)
                return false;
            height = data[at + 5] << 8 | data[at + 6];
            width = data[at + 7] << 8 | data[at + 8];
            return true;
        }
        if (length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

bool jpegTooLarge(GstBuffer* buffer, int& width, int& height)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return false;
    const bool tooLarge = jpegFrameSize(map.data, map.size, width, height)
                          && (width > largestFrameWidth || height > largestFrameHeight);
    gst_buffer_unmap(buffer, &map);
    return tooLarge;
}

// A JPEG frame states its size only in its own header, which a decoder reads as it decodes:
// some decode the whole frame into memory of their own before they negotiate its format. So at a
// decoder's input each JPEG frame's size is read first, and a frame too large is dropped there.
GstPadProbeReturn guardJpegFrames(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    const bool jpeg = caps && gst_caps_get_size(caps) > 0
                      && gst_structure_has_name(gst_caps_get_structure(caps, 0), "image/jpeg");
    if (caps)
        gst_caps_unref(caps);
    if (!jpeg)
        return GST_PAD_PROBE_OK;
    int width = 0;
    int height = 0;
    bool tooLarge = false;
    if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info); buffer && (info->type & GST_PAD_PROBE_TYPE_BUFFER)) {
        tooLarge = jpegTooLarge(buffer, width, height);
    } else if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info)) {
        for (guint index = 0; !tooLarge && index < gst_buffer_list_length(list); ++index)
            tooLarge = jpegTooLarge(gst_buffer_list_get(list, index), width, height);
    }
    if (!tooLarge)
        return GST_PAD_PROBE_OK;
    // Reported once; every later frame is dropped as well until the pipeline is taken down.
    if (!g_object_get_data(G_OBJECT(pad), "brindova-refused")) {
        g_object_set_data(G_OBJECT(pad), "brindova-refused", GINT_TO_POINTER(1));
        reportTooLargeFrame(pad, width, height);
    }
    return GST_PAD_PROBE_DROP;
}

bool isDecoder(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* kind = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    return kind && strstr(kind, "Decoder");
}

void guardInput(GstPad* pad)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SINK)
        return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, guardFrameSize, nullptr, nullptr);
    GstElement* element = gst_pad_get_parent_element(pad);
    if (element && isDecoder(element))
        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                          guardJpegFrames, nullptr, nullptr);
    if (element)
        gst_object_unref(element);
}

void onPadAdded(GstElement*, GstPad* pad, gpointer)
{
    guardInput(pad);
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
    // The inputs it has, and those it makes later (a queue's or a mixer's on request).
    GstIterator* pads = gst_element_iterate_sink_pads(element);
    gst_iterator_foreach(pads, [](const GValue* pad, gpointer) { guardInput(GST_PAD(g_value_get_object(pad))); },
                         nullptr);
    gst_iterator_free(pads);
    g_signal_connect(element, "pad-added", G_CALLBACK(onPadAdded), nullptr);
    if (isVideoBin(bin) && madeBy(element, "queue")) {
        g_object_set(element, "max-size-buffers", guint(framesPerVideoQueue), nullptr);
        ++tunedVideoQueues;
    } else if (madeBy(element, "pulsesink")) {
        g_object_set(element, "latency-time", gint64(soundPieceMicroseconds), nullptr);
        ++tunedSoundSinks;
    }
    return TRUE; // stays for the elements to come
}

// Whether a device provider's class says it lists sound devices and nothing else: "Audio" among
// the words of its class, "Video" not.
bool listsSoundOnly(GstDeviceProviderFactory* factory)
{
    const gchar* kind = gst_device_provider_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (!kind)
        return false;
    gchar** words = g_strsplit(kind, "/", -1);
    const bool sound = g_strv_contains(const_cast<const gchar* const*>(words), "Audio");
    const bool video = g_strv_contains(const_cast<const gchar* const*>(words), "Video");
    g_strfreev(words);
    return sound && !video;
}

// Read from the registry's cache: neither the factories' plugins are loaded, nor the providers
// made. A device monitor takes only providers of a rank above none.
void retireDeviceProviders()
{
    GList* factories = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_DEVICE_PROVIDER_FACTORY);
    for (GList* each = factories; each; each = each->next) {
        auto* factory = GST_DEVICE_PROVIDER_FACTORY(each->data);
        if (!listsSoundOnly(factory) && gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)) != GST_RANK_NONE) {
            gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), GST_RANK_NONE);
            ++retiredDeviceProviders;
        }
    }
    gst_plugin_feature_list_free(factories);
}

} // namespace

void tuneIntroPipeline()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        // Qt Multimedia initialises GStreamer again when it first needs it, which does nothing more.
        gst_init(nullptr, nullptr);
        retireDeviceProviders();
        const guint elementAdded = g_signal_lookup("element-added", GST_TYPE_BIN);
        g_signal_add_emission_hook(elementAdded, 0, onElementAdded, nullptr, nullptr);
    });
}

IntroPipelineTunings introPipelineTunings()
{
    return {tunedVideoQueues.load(), tunedSoundSinks.load(), refusedStreams.load(), retiredDeviceProviders.load()};
}

} // namespace brindova
