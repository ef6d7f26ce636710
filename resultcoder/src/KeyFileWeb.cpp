// Key files and the key setting in WebAssembly: a page has neither files nor an environment, so
// there is no key setting (codes made from it are integrity-only) and no key file to read; a page
// that signs or checks codes hands the key to the coder itself.
#include "resultcoder/Key.h"

#include "resultcoder/Error.h"

namespace brindova::resultcoder {

Key readKeyFile(const std::string& path)
{
    throw KeyError("cannot read the key file " + path + ": key files are read only by the native build");
}

void writeNewKeyFile(const std::string& path)
{
    throw KeyError("cannot create the key file " + path + ": key files are written only by the native build");
}

std::optional<Key> keyFromEnvironment()
{
    return std::nullopt;
}

void checkKeySetting()
{
}

} // namespace brindova::resultcoder
