/*
 * Keeps one process-wide set of hooks and shows a hint through the first outlet available: hook,
 * form, then log. Each call reads the storage again, so a hook set later takes effect at the next
 * hint.
 */
#include "game/platform/PlatformHooks.h"

#include <any>

#include "framework/log/Log.h"
#include "framework/ui/UIComponent.h"
#include "game/screens/HintFormData.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIFormId.h"

namespace tavrik {

namespace {
// Built on first use, so it is ready even for a call made during static initialisation.
PlatformHooks& Storage() {
    static PlatformHooks hooks;
    return hooks;
}
}  // namespace

void PlatformHooks::Set(PlatformHooks hooks) {
    Storage() = std::move(hooks);
}

const PlatformHooks& PlatformHooks::Get() {
    return Storage();
}

void PlatformHooks::OpenHint(const std::string& text) {
    if (const auto& open = Storage().openHint) {
        open(text);
        return;
    }
    if (fw::UIComponent* ui = GameEntryBase::UI()) {
        UIExtension::OpenUIForm(*ui, UIFormId::HintForm,
                                std::any(HintFormData(text, HintType::None)));
        return;
    }
    fw::Log::Info("Hint (no UI to show it): " + text);
}

}  // namespace tavrik
