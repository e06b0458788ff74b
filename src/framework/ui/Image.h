#pragma once

#include <memory>

#include "framework/ui/Graphic.h"
#include "framework/ui/UiMaterial.h"
#include "framework/ui/UiSprite.h"

namespace fw {

// How an image covers its rectangle.
enum class ImageType {
    Simple,  // the sprite stretched over the rectangle
    Sliced,  // 9-slice: corners kept, edges and middle stretched (Simple without insets)
    Filled,  // only the fill amount of the sprite shows (bars, countdown rings)
};

// Which way a filled image grows.
enum class FillMethod {
    Horizontal,  // origin 0: from the left, 1: from the right
    Vertical,    // origin 0: from the bottom, 1: from the top
    Radial360,   // origin 0: bottom, 1: right, 2: top, 3: left; clockwise or not
};

// A sprite (or, without one, a flat colour, optionally with rounded corners) drawn over the
// node's rectangle and tinted by its colour. A greyscale material draws the sprite desaturated.
class Image : public Graphic {
public:
    Image() : Graphic(true) {}

    const std::shared_ptr<const UiSprite>& GetSprite() const { return m_Sprite; }
    void SetSprite(std::shared_ptr<const UiSprite> sprite) { m_Sprite = std::move(sprite); }
    ImageType Type() const { return m_Type; }
    void SetType(ImageType type) { m_Type = type; }
    FillMethod GetFillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod method) { m_FillMethod = method; }
    int FillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int origin) { m_FillOrigin = origin; }
    // Fraction shown by a filled image, clamped to 0..1.
    float FillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);
    bool FillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool clockwise) { m_FillClockwise = clockwise; }
    // Keep the sprite's proportions inside the rectangle (simple and filled images).
    bool PreserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool preserve) { m_PreserveAspect = preserve; }
    // Corner radius of a flat-colour image, canvas pixels.
    float CornerRadius() const { return m_CornerRadius; }
    void SetCornerRadius(float radius) { m_CornerRadius = radius; }
    // The material; null is the default look.
    const std::shared_ptr<const UiMaterial>& Material() const { return m_Material; }
    void SetMaterial(std::shared_ptr<const UiMaterial> material) {
        m_Material = std::move(material);
    }

    // Touches count only where the sprite's alpha is at least threshold (0 = everywhere in
    // the rectangle); the mask is the sprite's alpha channel (UiSpriteCache::AlphaMask).
    void SetAlphaHitTest(float threshold, std::shared_ptr<const UiAlphaMask> mask);
    float AlphaHitTestMinimumThreshold() const { return m_AlphaThreshold; }
    bool HitTest(Vec2 localPoint, const UiRect& rect) const override;

    // Sizes the rectangle to the sprite's pixels (one canvas pixel per texture pixel).
    void SetNativeSize();

    void Draw(const UiDrawContext& context) override;

private:
    std::shared_ptr<const UiSprite> m_Sprite;
    std::shared_ptr<const UiMaterial> m_Material;
    ImageType m_Type = ImageType::Simple;
    FillMethod m_FillMethod = FillMethod::Horizontal;
    int m_FillOrigin = 0;
    float m_FillAmount = 1.f;
    bool m_FillClockwise = true;
    bool m_PreserveAspect = false;
    float m_CornerRadius = 0.f;
    float m_AlphaThreshold = 0.f;
    std::shared_ptr<const UiAlphaMask> m_AlphaMask;
};

}  // namespace fw
