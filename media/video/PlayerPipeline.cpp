#include "media/PlayerPipeline.h"

#include "media/IntroPipelineTuning.h"

#include <gst/gst.h>

#include <mutex>
#include <utility>

namespace brindova {

namespace {

// Set on a thread while it makes a player; the pipeline found then, with a reference of its own.
thread_local bool makingPlayer = false;
thread_local GstElement* pipelineMade = nullptr;

// Runs on whichever thread adds an element to a bin, for every bin in the process.
gboolean noteElementAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    if (!makingPlayer || pipelineMade || count < 1)
        return TRUE;
    GObject* bin = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (bin && GST_IS_PIPELINE(bin))
        pipelineMade = GST_ELEMENT(gst_object_ref(bin));
    return TRUE; // stays for the players to come
}

void watchElementsAdded()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        gst_init(nullptr, nullptr);
        g_signal_add_emission_hook(g_signal_lookup("element-added", GST_TYPE_BIN), 0, noteElementAdded, nullptr,
                                   nullptr);
    });
}

// Calls `visit` with each object that `items` yields, and frees it. A resync (the streaming threads
// added or removed something meanwhile) starts it over: every visit here may be repeated.
template <class Visit>
void forEachIn(GstIterator* items, Visit visit)
{
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(items, &item)) {
        case GST_ITERATOR_OK:
            visit(g_value_get_object(&item));
            g_value_reset(&item);
            break;
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(items);
            break;
        default:
            done = true;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(items);
}

void flushInputs(GstElement* sink)
{
    // A flush start twice does no harm.
    forEachIn(gst_element_iterate_sink_pads(sink),
              [](gpointer pad) { gst_pad_send_event(GST_PAD(pad), gst_event_new_flush_start()); });
}

} // namespace

PlayerPipeline::PlayerPipeline(const std::function<void()>& make)
{
    // Whatever player is made here, Qt Multimedia starts no device provider of video devices for it.
    tuneIntroPipeline();
    watchElementsAdded();
    struct Watching {
        Watching() { makingPlayer = true; }
        ~Watching()
        {
            makingPlayer = false;
            if (pipelineMade) // `make` threw
                gst_object_unref(std::exchange(pipelineMade, nullptr));
        }
    } watching;
    make();
    m_pipeline = std::exchange(pipelineMade, nullptr);
}

PlayerPipeline::PlayerPipeline(PlayerPipeline&& other) noexcept : m_pipeline(std::exchange(other.m_pipeline, nullptr)) {}

PlayerPipeline& PlayerPipeline::operator=(PlayerPipeline&& other) noexcept
{
    if (this != &other) {
        if (m_pipeline)
            gst_object_unref(m_pipeline);
        m_pipeline = std::exchange(other.m_pipeline, nullptr);
    }
    return *this;
}

PlayerPipeline::~PlayerPipeline()
{
    if (m_pipeline)
        gst_object_unref(m_pipeline);
}

void PlayerPipeline::takeDown() const
{
    if (!m_pipeline)
        return;
    // Every element of the pipeline and of the bins in it; a sink is an element, not a bin, that
    // has the sink flag (a bin has it too when it holds a sink).
    forEachIn(gst_bin_iterate_recurse(GST_BIN(m_pipeline)), [](gpointer object) {
        auto* element = GST_ELEMENT(object);
        if (!GST_IS_BIN(element) && GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK))
            flushInputs(element);
    });
    // Downwards to the null state GStreamer waits for no sink to show a paused picture.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
}

} // namespace brindova
