#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/scene/Node.h"

namespace fw {
struct UiSprite;
}

namespace tavrik {

// An ordered list of sprites set in a layout ({"type": "SpriteHelper", "sprites": ["num_1",
// ...]}, UI sprite names), looked up by position or by name: countdown digits, runner frames.
// Names are read into sprites on first use through the registry's UI.
class SpriteHelper : public fw::Component {
public:
    SpriteHelper() = default;
    explicit SpriteHelper(std::vector<std::string> names) : m_Names(std::move(names)) {}

    const std::vector<std::shared_ptr<const fw::UiSprite>>& Sprites();
    void SetSprites(std::vector<std::shared_ptr<const fw::UiSprite>> sprites);
    // The first sprite of that name, or null.
    std::shared_ptr<const fw::UiSprite> GetSprite(std::string_view name);

private:
    std::vector<std::string> m_Names;
    std::vector<std::shared_ptr<const fw::UiSprite>> m_Sprites;
    bool m_Loaded = false;
};

}  // namespace tavrik
