/*
 * Finds a media file by bare name in an ordered list of folders, and the first regular file found
 * wins. find also gives a reason when nothing usable turns up, which locate drops.
 */
#include "media/MediaFileLocator.h"

#include <system_error>

namespace brindova {

namespace {

bool isBare(const std::filesystem::path& name)
{
    // Rejects empty names, "." and "..", and anything with a folder part. For "sounds/a.mp3", the
    // filename "a.mp3" differs, so a name can never reach outside the folders.
    return !name.empty() && name == name.filename() && name != "." && name != "..";
}

const char* kindOf(std::filesystem::file_type type)
{
    using std::filesystem::file_type;
    switch (type) {
    case file_type::directory: return "a directory";
    case file_type::fifo: return "a FIFO";
    case file_type::block:
    case file_type::character: return "a device";
    case file_type::socket: return "a socket";
    default: return "neither a file nor a directory";
    }
}

} // namespace

MediaFileLocator::MediaFileLocator(std::vector<std::filesystem::path> folders)
    : m_folders(std::move(folders))
{
}

MediaFileLocator MediaFileLocator::forExecutableIn(const std::filesystem::path& executableFolder)
{
    // The executable's own folder is searched before ../share/brindova, so files beside the
    // executable shadow installed ones.
    return MediaFileLocator({executableFolder, executableFolder / ".." / "share" / "brindova"});
}

std::optional<std::filesystem::path> MediaFileLocator::locate(const std::string& bareName) const
{
    return find(bareName).file;
}

MediaFileLocator::Found MediaFileLocator::find(const std::string& bareName) const
{
    const std::filesystem::path name(bareName);
    if (!isBare(name))
        return {std::nullopt, "\"" + bareName + "\" is not a bare file name"};
    std::string otherKind;
    for (const auto& folder : m_folders) {
        // A relative folder would depend on the current directory.
        if (!folder.is_absolute())
            continue;
        std::error_code error;
        const auto candidate = (folder / name).lexically_normal();
        // Follows a link; only looks, never opens.
        const std::filesystem::file_status status = std::filesystem::status(candidate, error);
        if (std::filesystem::is_regular_file(status))
            return {candidate, {}};
        // Keeps only the first match that is not a regular file. That reason is preferred to "no
        // such file", even when later folders hold nothing.
        if (otherKind.empty() && std::filesystem::exists(status))
            otherKind = candidate.string() + ": not a regular file (" + kindOf(status.type()) + ")";
    }
    if (!otherKind.empty())
        return {std::nullopt, otherKind};
    // Names every folder, including relative ones the search skipped.
    std::string missing = "no such file in";
    for (const auto& folder : m_folders)
        missing += ' ' + folder.lexically_normal().string();
    return {std::nullopt, missing};
}

} // namespace brindova
