#pragma once

#include <functional>
#include <string>

namespace tavrik {

// Seams of the ad code into the sound operations and the hint form, for tests and tools: an
// empty hook (the default) uses SoundExtension for the music and opens the hint form through
// UIExtension (or, without a UI component, writes the hint to the log).
struct PlatformHooks {
    // Stops the music that plays (SoundExtension::StopMusic).
    std::function<void()> stopMusic;
    // Starts the last music again (SoundExtension::PlayMusic with LastMusicID).
    std::function<void()> playLastMusic;
    // Opens the hint form with this text and HintType None.
    std::function<void(const std::string& text)> openHint;

    // Replaces the hooks (kept for the whole run; tests set {} to clear them).
    static void Set(PlatformHooks hooks);
    static const PlatformHooks& Get();

    // Shows a hint through the hook, else the hint form, else the log.
    static void OpenHint(const std::string& text);
};

// The hint every failed or unavailable video shows.
inline constexpr const char* kAdFailedHint = "Hint.AdLoadFailed";

}  // namespace tavrik
