#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// A text the player sees, by its dictionary key in the current language, with "{0}", "{1}"…
// filled from args. Without a localisation component the key itself comes back, so a missing
// text is visible rather than blank.
std::string ScreenText(std::string_view key, const std::vector<std::string>& args = {});

}  // namespace tavrik
