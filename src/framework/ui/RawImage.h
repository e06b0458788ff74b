#pragma once

#include "framework/ui/Graphic.h"
#include "framework/ui/UiPainter.h"

struct SDL_Texture;

namespace fw {

// A whole texture (a photo, a render target) drawn over the node's rectangle; uvRect picks the
// part of it that shows. The texture is borrowed.
class RawImage : public Graphic {
public:
    RawImage() : Graphic(true) {}

    SDL_Texture* Texture() const { return m_Texture; }
    void SetTexture(SDL_Texture* texture) { m_Texture = texture; }
    UiUv UvRect() const { return m_Uv; }
    void SetUvRect(UiUv uv) { m_Uv = uv; }

    void Draw(const UiDrawContext& context) override;

private:
    SDL_Texture* m_Texture = nullptr;
    UiUv m_Uv;
};

}  // namespace fw
