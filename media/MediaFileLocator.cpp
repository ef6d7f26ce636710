/*
 * Resolves bare media file names against an ordered list of folders and returns the first regular
 * file found, skipping relative folders.
 */
#include "media/MediaFileLocator.h"

#include <system_error>

namespace brindova {

namespace {

bool isBare(const std::filesystem::path& name)
{
    // A bare name equals its own filename part, so "a/b.mp3" and "/x.mp3" fail; "." and ".." are
    // filenames too and are refused here.
    return !name.empty() && name == name.filename() && name != "." && name != "..";
}

} // namespace

MediaFileLocator::MediaFileLocator(std::vector<std::filesystem::path> folders)
    : m_folders(std::move(folders))
{
}

MediaFileLocator MediaFileLocator::forExecutableIn(const std::filesystem::path& executableFolder)
{
    // For /usr/bin this gives /usr/bin and /usr/bin/../share/brindova, which locate normalises to
    // /usr/share/brindova.
    return MediaFileLocator({executableFolder, executableFolder / ".." / "share" / "brindova"});
}

std::optional<std::filesystem::path> MediaFileLocator::locate(const std::string& bareName) const
{
    const std::filesystem::path name(bareName);
    if (!isBare(name))
        return std::nullopt;
    for (const auto& folder : m_folders) {
        // A relative folder would depend on the current directory.
        if (!folder.is_absolute())
            continue;
        // With the error_code form, an unreadable folder counts as no file instead of throwing.
        std::error_code error;
        const auto candidate = (folder / name).lexically_normal();
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

} // namespace brindova
