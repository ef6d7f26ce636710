#pragma once

#include "core/Controls.h"

#include <ostream>
#include <string>
#include <string_view>

namespace brindova {

// A log of the player calls and of the moments the sounds go into the mix, one line each, for
// checking a played game against a recording of its sound. On only when the environment
// variable BRINDOVA_MEDIA_TRACE is set and not empty. Each line carries the wall-clock time in
// seconds, to line it up with a recording:
//   brindova-media 1718000000.123 mp openAndPlay "correct.mp3"
//   brindova-media 1718000000.127 mp sounds "correct.mp3" heard-in 31.2 ms
// and of what the sound output reports of the stream, such as the server running out of data:
//   brindova-media 1718000000.131 output underrun total 1
// and the buffer length the server took after an underrun grew it (or a calm spell shrank it):
//   brindova-media 1718000000.140 output buffer 80.0 ms
class MediaTrace {
public:
    explicit MediaTrace(std::ostream& out);
    MediaTrace(std::ostream& out, bool enabled);

    bool enabled() const { return m_enabled; }
    void log(Player player, std::string_view event, std::string_view argument,
             std::string_view note = {}) const;
    void logOutput(std::string_view event, std::string_view note) const;

private:
    void write(std::string_view source, std::string_view event, std::string_view argument,
               std::string_view note) const;

    std::ostream& m_out;
    bool m_enabled;
};

} // namespace brindova
