#include "media/Mp3Decoder.h"

#include <mpg123.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindova {

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// Closed when it goes, after the decoder that reads it (declared after it).
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

Handle newHandle()
{
    // A no-op since libmpg123 1.27, required before it.
    static const int initialised = mpg123_init();
    int error = initialised;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle)
        throw SoundFileError(std::string("cannot start the MP3 decoder: ")
                             + mpg123_plain_strerror(error));
    // Gapless decoding is on by default; mono files are spread to both channels and other
    // rates are resampled, so every clip comes out in the one output format.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO, 0);
    mpg123_format_none(handle.get());
    mpg123_format(handle.get(), SoundClip::sampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return handle;
}

} // namespace

SoundClip decodeMp3(const std::filesystem::path& file, std::chrono::seconds longest)
{
    // Opened without waiting and read only as a regular file: anything else, a named pipe above
    // all (even one put in the file's place after it was found), could keep the reading thread,
    // and the game's end that waits for it, waiting for ever.
    const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (descriptor.get() < 0)
        throw SoundFileError(std::string("cannot open: ") + std::strerror(errno));
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw SoundFileError("is not a regular file");
    const Handle handle = newHandle();
    if (mpg123_open_fd(handle.get(), descriptor.get()) != MPG123_OK)
        throw SoundFileError("cannot open: " + std::string(mpg123_strerror(handle.get())));

    const auto longestFrames = static_cast<off_t>(longest.count()) * SoundClip::sampleRate;
    const std::string tooLong = "lasts longer than " + std::to_string(longest.count()) + " s";
    // The length from the file's header, or estimated from its size and bit rate.
    if (mpg123_length(handle.get()) > longestFrames)
        throw SoundFileError(tooLong);

    SoundClip clip;
    clip.name = file.filename().string();
    std::array<std::int16_t, 8192> buffer{};
    for (;;) {
        std::size_t bytes = 0;
        const int result = mpg123_read(handle.get(), buffer.data(), sizeof buffer, &bytes);
        clip.samples.insert(clip.samples.end(), buffer.begin(),
                            buffer.begin() + static_cast<std::ptrdiff_t>(bytes / sizeof(std::int16_t)));
        if (result == MPG123_DONE)
            break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            throw SoundFileError("cannot decode: " + std::string(mpg123_strerror(handle.get())));
        if (static_cast<off_t>(clip.frameCount()) > longestFrames)
            throw SoundFileError(tooLong);
    }
    mpg123_close(handle.get());
    if (clip.frameCount() == 0)
        throw SoundFileError("holds no MP3 sound");
    return clip;
}

} // namespace brindova
