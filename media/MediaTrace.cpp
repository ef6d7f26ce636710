/*
 * Writes one timestamped line per media event while tracing is on; player events carry the
 * player's name, stream reports carry "output". Each line is built whole in a buffer and written
 * under a mutex shared by every instance, so lines from the sound thread and the window's thread
 * do not interleave.
 */
#include "MediaTrace.h"

#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <mutex>
#include <sstream>

namespace brindova {

namespace {

bool traceRequested()
{
    const char* value = std::getenv("BRINDOVA_MEDIA_TRACE");
    // A variable that is set but empty counts as off.
    return value && *value;
}

} // namespace

MediaTrace::MediaTrace(std::ostream& out) : MediaTrace(out, traceRequested()) {}

MediaTrace::MediaTrace(std::ostream& out, bool enabled) : m_out(out), m_enabled(enabled) {}

void MediaTrace::log(Player player, std::string_view event, std::string_view argument,
                     std::string_view note) const
{
    if (m_enabled)
        write(nameOf(player), event, argument, note);
}

void MediaTrace::logOutput(std::string_view event, std::string_view note) const
{
    if (m_enabled)
        write("output", event, {}, note);
}

void MediaTrace::write(std::string_view source, std::string_view event, std::string_view argument,
                       std::string_view note) const
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    std::ostringstream line;
    // A time of 1718000000007 ms prints as 1718000000.007: setw(3) with fill '0' pads the
    // remainder 7 to three digits and applies to that one value only.
    line << "brindova-media " << milliseconds / 1000 << '.' << std::setw(3) << std::setfill('0')
         << milliseconds % 1000 << ' ' << source << ' ' << event;
    // setFileName always shows its quoted argument, so a release by empty name appears as "".
    if (!argument.empty() || event == "setFileName")
        line << " \"" << argument << '"';
    if (!note.empty())
        line << ' ' << note;
    line << '\n';
    // The mix may report from the sound thread while the window's thread logs a call.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    m_out << line.str() << std::flush;
}

} // namespace brindova
