/*
 * Caches decoded clips by bare name. A failure is cached as a null clip, so a missing or broken
 * file is warned about once and never retried.
 */
#include "media/SoundLibrary.h"

#include "media/Mp3Decoder.h"

namespace brindova {

SoundLibrary::SoundLibrary(MediaFileLocator locator, std::ostream& warnings)
    : m_locator(std::move(locator)), m_warnings(warnings)
{
}

void SoundLibrary::preload(const std::vector<std::string>& bareNames)
{
    for (const auto& name : bareNames)
        clip(name);
}

std::shared_ptr<const SoundClip> SoundLibrary::clip(const std::string& bareName)
{
    const auto known = m_clips.find(bareName);
    if (known != m_clips.end())
        return known->second;
    // Storing the null result as well is what keeps the warning to one per name.
    return m_clips[bareName] = load(bareName);
}

std::shared_ptr<const SoundClip> SoundLibrary::load(const std::string& bareName)
{
    const auto file = m_locator.locate(bareName);
    if (!file) {
        // The warning names every folder searched, normalised, so the user sees where the file was
        // expected.
        m_warnings << "brindova: the sound \"" << bareName << "\" is silent: no such file in";
        for (const auto& folder : m_locator.folders())
            m_warnings << ' ' << folder.lexically_normal().string();
        m_warnings << std::endl;
        return nullptr;
    }
    try {
        auto clip = std::make_shared<SoundClip>(decodeMp3(*file));
        // The clip carries the bare name it was asked for, not the full path.
        clip->name = bareName;
        return clip;
    } catch (const SoundFileError& error) {
        m_warnings << "brindova: the sound \"" << bareName << "\" is silent: " << file->string()
                   << ' ' << error.what() << std::endl;
        return nullptr;
    }
}

} // namespace brindova
