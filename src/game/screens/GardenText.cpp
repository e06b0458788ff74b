/*
 * Looks up dictionary texts through the localisation component, which is fetched on each call
 * rather than kept. LocalizeLabels builds on Has and Get.
 */
#include "game/screens/GardenText.h"

#include "framework/localization/LocalizationComponent.h"
#include "framework/scene/Node.h"
#include "framework/ui/Text.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

std::string GardenText::Get(std::string_view key, const std::vector<std::string>& args) {
    const fw::LocalizationComponent* loc = GameEntryBase::Localization();
    if (loc == nullptr) {
        return std::string(key);
    }
    return fw::LocalizationComponent::Format(loc->GetString(key), args);
}

bool GardenText::Has(std::string_view key) {
    const fw::LocalizationComponent* loc = GameEntryBase::Localization();
    return loc != nullptr && loc->GetRawString(key).has_value();
}

void GardenText::LocalizeLabels(fw::Node& root, std::string_view prefix) {
    std::vector<fw::Text*> texts;
    root.GetComponentsInChildren(texts, true);
    for (fw::Text* text : texts) {
        // With prefix "Garden" a label node named "Title" asks for "Garden.Title". Has is checked
        // first so that a label without an entry keeps its layout text.
        const std::string key = std::string(prefix) + "." + text->GetNode()->Name();
        if (Has(key)) {
            text->SetText(Get(key));
        }
    }
}

}  // namespace tavrik
