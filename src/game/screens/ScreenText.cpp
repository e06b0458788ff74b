/*
 * Looks up a dictionary text and fills its placeholders; the arguments are applied to the bare key
 * too when there is no localisation component.
 */
#include "game/screens/ScreenText.h"

#include "framework/localization/LocalizationComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

std::string ScreenText(std::string_view key, const std::vector<std::string>& args) {
    fw::LocalizationComponent* loc = GameEntryBase::Localization();
    const std::string pattern = loc ? loc->GetString(key) : std::string(key);
    return fw::LocalizationComponent::Format(pattern, args);
}

}  // namespace tavrik
