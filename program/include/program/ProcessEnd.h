#pragma once

namespace brindova {

// Ends the process with `status` once the game has taken itself down, without the libraries'
// static destructors. Qt Multimedia 6.4 closes its PulseAudio connection in one of them without
// locking the main loop that its own thread still runs, and that race now and then aborts the
// process in libpulse as it ends (where a sound server runs). Nothing of the game's own is left
// to tear down by then: standard output and error are flushed first, and in a build with
// LeakSanitizer the leak check that would have run at exit runs here.
[[noreturn]] void endProcess(int status);

} // namespace brindova
