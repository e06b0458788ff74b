#pragma once

#include <string>
#include <string_view>

#include "framework/render/Color.h"
#include "framework/ui/Affine2D.h"
#include "framework/ui/UiRect.h"

struct SDL_Texture;

namespace fw {

class Font;
class TextRenderer;
class UiPainter;
struct UiSprite;

// What UI elements need from the UI while they draw: fonts, the text cache and grey copies of
// pictures. The UI component provides it.
class UiDrawServices {
public:
    virtual ~UiDrawServices() = default;
    // The face at pixelSize; the default font when path is empty. Null (with one warning) when
    // neither the file nor the system's CJK face can be opened.
    virtual Font* GetFont(std::string_view logicalPath, int pixelSize) = 0;
    virtual TextRenderer& Text() = 0;
    // A desaturated copy of the sprite's texture, or null.
    virtual SDL_Texture* GreyTexture(const UiSprite& sprite) = 0;
};

// One element's drawing call: where its space lands on the screen and how it is tinted.
struct UiDrawContext {
    UiPainter* painter = nullptr;
    UiDrawServices* services = nullptr;
    float screenScale = 1.f;  // screen pixels per canvas pixel
    Affine2D toScreen;        // element space -> screen pixels
    UiRect rect;              // the element's rectangle in its space
    Color tint;               // group alpha and control tint, multiplied into the colour
};

}  // namespace fw
