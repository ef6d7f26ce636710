/*
 * KeyError derives from Error, so a handler for Error also catches key failures.
 */
#include "resultcoder/Error.h"

namespace brindova::resultcoder {

Error::Error(const std::string& what) : std::runtime_error(what) {}
Error::~Error() = default;

KeyError::KeyError(const std::string& what) : Error(what) {}
KeyError::~KeyError() = default;

} // namespace brindova::resultcoder
