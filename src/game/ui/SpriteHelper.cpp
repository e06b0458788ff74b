/*
 * Resolves a list of sprite names once, on first access, and then serves lookups from the kept
 * sprites.
 */
#include "game/ui/SpriteHelper.h"

#include "framework/ui/UIComponent.h"
#include "framework/ui/UiSprite.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

const std::vector<std::shared_ptr<const fw::UiSprite>>& SpriteHelper::Sprites() {
    if (!m_Loaded) {
        m_Loaded = true;
        if (fw::UIComponent* ui = GameEntryBase::UI()) {
            for (const std::string& name : m_Names) {
                // Names without a sprite are skipped, so later ones move up: if the second of
                // three is unknown, the third sits at position 1.
                if (auto sprite = ui->Sprites().TryGet(name)) {
                    m_Sprites.push_back(sprite);
                }
            }
        }
    }
    return m_Sprites;
}

void SpriteHelper::SetSprites(std::vector<std::shared_ptr<const fw::UiSprite>> sprites) {
    m_Sprites = std::move(sprites);
    // Marks the list as loaded, so a later Sprites() call does not append the named sprites to it.
    m_Loaded = true;
}

std::shared_ptr<const fw::UiSprite> SpriteHelper::GetSprite(std::string_view name) {
    for (const auto& s : Sprites()) {
        if (s && s->name == name) {
            return s;
        }
    }
    return nullptr;
}

}  // namespace tavrik
