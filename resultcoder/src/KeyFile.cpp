// Key files and the key setting: native only. A page has neither files nor an environment; it
// hands its key to the coder itself (KeyFileWeb.cpp).
#include "resultcoder/Key.h"

#include "Platform.h"
#include "resultcoder/Error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace brindova::resultcoder {

namespace {

constexpr std::size_t hexDigits = 2 * Key::size;

// Holds secret bytes and wipes them when it goes.
class WipedBuffer {
public:
    explicit WipedBuffer(std::size_t size) : m_bytes(size, '\0') {}
    ~WipedBuffer() { platform::wipe({reinterpret_cast<unsigned char*>(m_bytes.data()), m_bytes.size()}); }
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;

    char* data() { return m_bytes.data(); }

private:
    std::string m_bytes;
};

std::string readFailure(const std::string& path, int error)
{
    return "cannot read the key file " + path + ": " + std::strerror(error);
}

std::string fileKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

struct FileCloser {
    int file;
    ~FileCloser() { ::close(file); }
};

} // namespace

Key readKeyFile(const std::string& path)
{
    // Without O_NONBLOCK a FIFO would block the open until someone writes to it; a key file
    // is a regular file and nothing else, so anything else is refused before a byte is read.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
        throw KeyError(readFailure(path, errno));
    const FileCloser closer{file};
    struct stat status {};
    if (::fstat(file, &status) != 0)
        throw KeyError(readFailure(path, errno));
    if (S_ISDIR(status.st_mode))
        throw KeyError(readFailure(path, EISDIR));
    if (!S_ISREG(status.st_mode))
        throw KeyError("the key file " + path + " is not a regular file (" + fileKind(status.st_mode) + ")");
    if (status.st_size > static_cast<off_t>(largestKeyFile))
        throw KeyError("the key file " + path + " is far longer than a key");

    // read(2) straight into a buffer that is wiped: no stdio buffer keeps a copy after close.
    WipedBuffer buffer(largestKeyFile + 1);
    std::size_t length = 0;
    while (length <= largestKeyFile) {
        const ssize_t got = ::read(file, buffer.data() + length, largestKeyFile + 1 - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw KeyError(readFailure(path, errno));
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    if (length > largestKeyFile)
        throw KeyError("the key file " + path + " is far longer than a key");
    try {
        return keyFromFileText(std::string_view(buffer.data(), length));
    } catch (const KeyError& fault) {
        throw KeyError("the key file " + path + " holds no usable key: " + fault.what());
    }
}

void writeNewKeyFile(const std::string& path)
{
    const Key key = Key::random();
    const std::span<const unsigned char, Key::size> bytes = key.bytes();
    constexpr std::string_view digits = "0123456789abcdef";
    WipedBuffer text(hexDigits + 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text.data()[2 * i] = digits[bytes[i] >> 4];
        text.data()[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    text.data()[hexDigits] = '\n';

    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        throw KeyError("cannot create the key file " + path + ": " + std::strerror(errno));
    const bool written = ::write(file, text.data(), hexDigits + 1) == static_cast<ssize_t>(hexDigits + 1);
    const int writeError = errno;
    if (::close(file) != 0 || !written) {
        ::unlink(path.c_str());
        throw KeyError("cannot write the key file " + path + ": " + std::strerror(written ? errno : writeError));
    }
}

std::optional<Key> keyFromEnvironment()
{
    const char* path = std::getenv(keyFileVariable);
    if (path == nullptr || *path == '\0')
        return std::nullopt;
    try {
        return readKeyFile(path);
    } catch (const KeyError& fault) {
        throw KeyError(std::string(keyFileVariable) + ": " + fault.what());
    }
}

void checkKeySetting()
{
    keyFromEnvironment();
}

} // namespace brindova::resultcoder
