#pragma once

#include <filesystem>
#include <string>

namespace brindova::test {

// The game's own media files in the source tree.
inline std::filesystem::path gameMediaFile(const std::string& name)
{
    return std::filesystem::path(BRINDOVA_MEDIA_DIR) / name;
}

} // namespace brindova::test
