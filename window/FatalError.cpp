#include "window/FatalError.h"

#include "core/ExplainedFault.h"
#include "core/InternalFault.h"

namespace brindova {

std::string describedForPlayer(const std::exception& error)
{
    if (dynamic_cast<const ExplainedFault*>(&error))
        return error.what();
    if (dynamic_cast<const InternalFault*>(&error))
        return ExplainedFault("внутренняя ошибка игры", error.what()).what();
    return ExplainedFault("непредвиденная ошибка", error.what()).what();
}

} // namespace brindova
