#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace brindova::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path()
                 / ("brindova-media-test-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    std::filesystem::path write(const std::filesystem::path& relative, const std::string& content) const
    {
        const auto file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    // Bytes that no decoder takes for sound or video: a fixed pseudo-random sequence.
    std::filesystem::path writeGarbage(const std::filesystem::path& relative) const
    {
        std::mt19937 generator(20240611);
        std::string bytes(20000, '\0');
        for (auto& byte : bytes)
            byte = static_cast<char>(generator() & 0xff);
        return write(relative, bytes);
    }

    std::filesystem::path copyIn(const std::filesystem::path& source,
                                 const std::filesystem::path& relative) const
    {
        const auto file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
        return file;
    }

private:
    std::filesystem::path m_path;
};

// The game's own media files in the source tree.
inline std::filesystem::path gameMediaFile(const std::string& name)
{
    return std::filesystem::path(BRINDOVA_MEDIA_DIR) / name;
}

} // namespace brindova::test
