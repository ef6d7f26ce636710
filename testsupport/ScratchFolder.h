#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace brindova::test {

// A folder of the test's own under the system's temporary folder, made afresh and removed with
// everything in it. Its name starts with brindova-<purpose>, so that one a crash left behind tells
// whose it was.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& purpose = "test")
    {
        std::string name = (std::filesystem::temp_directory_path() / ("brindova-" + purpose + "-XXXXXX")).string();
        if (!::mkdtemp(name.data()))
            throw std::system_error(errno, std::generic_category(), "cannot make a scratch folder like " + name);
        m_path = name;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

    // Writes `content` to a file at `relative`, making the folders on the way; returns its path.
    std::filesystem::path write(const std::filesystem::path& relative, const std::string& content) const
    {
        const std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out.flush())
            throw std::runtime_error("cannot write " + file.string());
        return file;
    }

    // The whole of the file at `relative`; empty when there is none.
    std::string read(const std::filesystem::path& relative) const
    {
        std::ifstream in(m_path / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path copyIn(const std::filesystem::path& source, const std::filesystem::path& relative) const
    {
        const std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
        return file;
    }

    // Bytes that no decoder takes for a picture, a sound or a video: a fixed pseudo-random sequence.
    std::filesystem::path writeGarbage(const std::filesystem::path& relative) const
    {
        std::mt19937 generator(20240611);
        std::string bytes(20000, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(generator() & 0xff);
        return write(relative, bytes);
    }

private:
    std::filesystem::path m_path;
};

} // namespace brindova::test
