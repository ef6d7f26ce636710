/*
 * Keeps clips by bare name as shared futures, so preloaded and on-demand loads are read the same
 * way. preload decodes new names on one background thread, and clip either waits on that or
 * decodes at once. Each failure's warning is written once: on first request, or at destruction.
 */
#include "media/SoundLibrary.h"

#include <sstream>

namespace brindova {

SoundLibrary::SoundLibrary(MediaFileLocator locator, std::ostream& warnings, Decoder decoder)
    : m_locator(std::move(locator)), m_decoder(std::move(decoder)), m_warnings(warnings)
{
}

SoundLibrary::~SoundLibrary()
{
    // Joined before reporting, so no get() below waits and the thread no longer uses this object.
    if (m_preloading.joinable())
        m_preloading.join();
    for (auto& [name, entry] : m_sounds)
        report(entry);
}

void SoundLibrary::preload(const std::vector<std::string>& bareNames)
{
    std::vector<std::pair<std::string, std::promise<Loaded>>> pending;
    for (const auto& name : bareNames) {
        // Skips names already known and repeats within bareNames, because the first occurrence
        // creates the entry.
        if (m_sounds.count(name) != 0)
            continue;
        pending.emplace_back(name, std::promise<Loaded>());
        m_sounds[name].loaded = pending.back().second.get_future().share();
    }
    // Assigning over a running jthread requests stop and joins it. This loop ignores the stop
    // request, so a second call waits for the earlier batch to finish.
    m_preloading = std::jthread([this, pending = std::move(pending)]() mutable {
        for (auto& [name, loaded] : pending)
            loaded.set_value(load(name));
    });
}

std::shared_ptr<const SoundClip> SoundLibrary::clip(const std::string& bareName)
{
    // An unknown name gets a new entry here. Without a valid future, it is decoded on the caller's
    // thread.
    Entry& entry = m_sounds[bareName];
    if (!entry.loaded.valid()) {
        std::promise<Loaded> loaded;
        loaded.set_value(load(bareName));
        entry.loaded = loaded.get_future().share();
    }
    report(entry);
    // Waits if a preload is still working on this name. A null clip means the sound stays silent.
    return entry.loaded.get().clip;
}

void SoundLibrary::report(Entry& entry)
{
    if (entry.reported || !entry.loaded.valid())
        return;
    entry.reported = true;
    if (const std::string& warning = entry.loaded.get().warning; !warning.empty())
        m_warnings << warning << std::endl;
}

// Runs on the preloading thread too: it only reads the locator and calls the decoder.
SoundLibrary::Loaded SoundLibrary::load(const std::string& bareName) const
{
    std::ostringstream warning;
    warning << "brindova: the sound \"" << bareName << "\" is silent: ";
    const MediaFileLocator::Found found = m_locator.find(bareName);
    const auto& file = found.file;
    if (!file) {
        warning << found.fault;
        return {nullptr, warning.str()};
    }
    try {
        // Only SoundFileError is turned into a warning. The clip takes the bare name rather than
        // the name the decoder gave it.
        auto clip = std::make_shared<SoundClip>(m_decoder(*file, longestSound));
        clip->name = bareName;
        return {std::move(clip), {}};
    } catch (const SoundFileError& error) {
        warning << file->string() << ' ' << error.what();
        return {nullptr, warning.str()};
    }
}

} // namespace brindova
