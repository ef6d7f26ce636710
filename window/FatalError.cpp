/*
 * Forwards to the layout's player wording, so window code needs no layout include.
 */
#include "window/FatalError.h"

#include "layout/PlayerTexts.h"

namespace brindova {

std::string describedForPlayer(const std::exception& error)
{
    return layout::describedForPlayer(error);
}

} // namespace brindova
