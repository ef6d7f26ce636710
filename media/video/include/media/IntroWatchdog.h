#pragma once

#include "layout/IntroWatchdog.h"

namespace brindova {

// The watchdog's rules are the page's too, so they live with what both windows read.
using layout::IntroWatchdog;

} // namespace brindova
