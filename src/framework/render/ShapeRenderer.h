#pragma once

#include "framework/core/Vector.h"
#include "framework/render/Color.h"
#include "framework/render/Drawable.h"
#include "framework/scene/Node.h"

namespace fw {

enum class ShapeKind {
    Ellipse,      // filled; a circle when both sides are equal
    SoftEllipse,  // full colour at the centre fading to transparent at the rim
    RoundedRect,  // cornerRadius 0 gives a plain rectangle
};

// Draws a flat shape centred on its node, turned and scaled with it: placeholders, glows,
// lines and frames that need no texture.
class ShapeRenderer : public Component, public Drawable, public AlphaTarget {
public:
    ShapeRenderer() = default;
    ShapeRenderer(ShapeKind kind, Vec2 size, Color color)
        : m_Kind(kind), m_Size(size), m_Color(color) {}

    ShapeKind Kind() const { return m_Kind; }
    void SetKind(ShapeKind kind) { m_Kind = kind; }
    // Width and height before the node's scale, world units (the diameters of an ellipse).
    Vec2 Size() const { return m_Size; }
    void SetSize(Vec2 size) { m_Size = size; }
    // Corner radius of a rounded rectangle, world units.
    float CornerRadius() const { return m_CornerRadius; }
    void SetCornerRadius(float radius) { m_CornerRadius = radius; }
    Color GetColor() const { return m_Color; }
    void SetColor(Color color) { m_Color = color; }
    float GetAlpha() const override { return m_Color.a; }
    void SetAlpha(float alpha) override { m_Color.a = alpha; }

    void Draw(const RenderContext& context) override;

private:
    ShapeKind m_Kind = ShapeKind::Ellipse;
    Vec2 m_Size{1.f, 1.f};       // world units
    float m_CornerRadius = 0.f;  // world units
    Color m_Color;
};

}  // namespace fw
