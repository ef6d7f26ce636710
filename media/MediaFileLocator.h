#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brindova {

// Finds the game's media files by their bare names: beside the executable first, then in the
// data folder of an installed game. The current directory is never searched, so the game
// plays the same wherever it is started from.
class MediaFileLocator {
public:
    explicit MediaFileLocator(std::vector<std::filesystem::path> folders);

    // The folders of a game whose executable lies in `executableFolder`: that folder, then
    // <prefix>/share/brindova for an executable installed in <prefix>/bin.
    static MediaFileLocator forExecutableIn(const std::filesystem::path& executableFolder);

    // The first folder's file of that name; nothing for a missing file or a name that is not
    // bare (a folder part, an absolute path, "." or "..").
    std::optional<std::filesystem::path> locate(const std::string& bareName) const;

    const std::vector<std::filesystem::path>& folders() const { return m_folders; }

private:
    std::vector<std::filesystem::path> m_folders;
};

} // namespace brindova
