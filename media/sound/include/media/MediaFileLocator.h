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

    // What a search for a bare name found: the file, or why there is none.
    struct Found {
        std::optional<std::filesystem::path> file;
        // Without a file: "no such file in <folders>", or for a name that exists only as
        // something else "<path>: not a regular file (a directory)", a FIFO, a device, a socket.
        std::string fault;
    };

    // The first folder's regular file of that name; nothing for a missing file, anything but a
    // regular file (a FIFO is never opened, so never waited on) or a name that is not bare (a
    // folder part, an absolute path, "." or "..").
    std::optional<std::filesystem::path> locate(const std::string& bareName) const;
    // The same, saying why nothing was found.
    Found find(const std::string& bareName) const;

    const std::vector<std::filesystem::path>& folders() const { return m_folders; }

private:
    std::vector<std::filesystem::path> m_folders;
};

} // namespace brindova
