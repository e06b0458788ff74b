#pragma once

#include <optional>

#include "framework/core/Vector.h"
#include "framework/render/Color.h"
#include "framework/render/Drawable.h"
#include "framework/render/Sprite.h"
#include "framework/scene/Node.h"

namespace fw {

// Draws a sprite at its node: the sprite's pivot lands on the node's world position, the node's
// world rotation turns it and its world scale stretches it (a negative scale mirrors it). The
// colour tints the texture; its alpha is what fades drive.
class SpriteRenderer : public Component, public Drawable, public AlphaTarget {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite sprite) : m_Sprite(sprite) {}

    const Sprite& GetSprite() const { return m_Sprite; }
    void SetSprite(const Sprite& sprite) { m_Sprite = sprite; }

    // Size before the node's scale, world units: the one set, else the sprite's natural size.
    Vec2 Size() const { return m_Size ? *m_Size : m_Sprite.WorldSize(); }
    void SetSize(Vec2 worldUnits) { m_Size = worldUnits; }
    void UseSpriteSize() { m_Size.reset(); }

    Color GetColor() const { return m_Color; }
    void SetColor(Color color) { m_Color = color; }
    float GetAlpha() const override { return m_Color.a; }
    void SetAlpha(float alpha) override { m_Color.a = alpha; }

    bool FlipX() const { return m_FlipX; }
    void SetFlipX(bool flip) { m_FlipX = flip; }
    bool FlipY() const { return m_FlipY; }
    void SetFlipY(bool flip) { m_FlipY = flip; }

    void Draw(const RenderContext& context) override;

private:
    Sprite m_Sprite;
    std::optional<Vec2> m_Size;  // world units
    Color m_Color;
    bool m_FlipX = false;
    bool m_FlipY = false;
};

}  // namespace fw
