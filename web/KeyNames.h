#pragma once

#include "layout/KeyRules.h"

#include <array>
#include <string_view>
#include <utility>

namespace brindova::web {

// A key as the page names it ("left", "space", …; see KeyName in brindova-web.d.ts); any other is
// Key::other.
inline layout::Key keyNamed(std::string_view name)
{
    using layout::Key;
    static constexpr std::array<std::pair<std::string_view, Key>, 8> keys{{
        {"left", Key::left},
        {"right", Key::right},
        {"up", Key::up},
        {"down", Key::down},
        {"space", Key::space},
        {"enter", Key::enter},
        {"escape", Key::escape},
        {"tab", Key::tab},
    }};
    for (const auto& [keyName, key] : keys)
        if (keyName == name)
            return key;
    return Key::other;
}

} // namespace brindova::web
