#pragma once

#include <string>

#include "framework/ui/Graphic.h"

namespace fw {

// Where a text block sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A UTF-8 label (Chinese included) drawn in its node's rectangle: font size in canvas pixels,
// colour, alignment, an optional outline, wrapping at the rectangle's width, and best fit
// (shrinks the size until the text fits, down to a minimum). The glyphs are rendered at the
// screen's resolution, so texts stay sharp at any window size. Texts do not catch touches
// unless told to.
class Text : public Graphic {
public:
    Text() : Graphic(false) {}

    const std::string& GetText() const { return m_Text; }
    // A text set directly belongs to whoever set it: it is no longer tied to a dictionary key.
    void SetText(std::string text) {
        m_Text = std::move(text);
        m_Key.clear();
    }
    // The text of a dictionary key; UIComponent::Relocalize looks the key up again when the
    // language changes.
    void SetLocalizedText(std::string key, std::string text) {
        m_Text = std::move(text);
        m_Key = std::move(key);
    }
    // The dictionary key of the text ("" when it was set directly).
    const std::string& Key() const { return m_Key; }
    // Logical path of the font file; empty for the UI's default font.
    const std::string& FontPath() const { return m_Font; }
    void SetFontPath(std::string path) { m_Font = std::move(path); }
    int FontSize() const { return m_FontSize; }  // canvas pixels
    void SetFontSize(int size) { m_FontSize = size > 0 ? size : 1; }
    TextAnchor Alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor anchor) { m_Alignment = anchor; }
    bool Wrap() const { return m_Wrap; }
    void SetWrap(bool wrap) { m_Wrap = wrap; }
    // Outline width in canvas pixels (0: none) and colour.
    float OutlineWidth() const { return m_OutlineWidth; }
    void SetOutlineWidth(float width) { m_OutlineWidth = width; }
    Color OutlineColor() const { return m_OutlineColor; }
    void SetOutlineColor(Color color) { m_OutlineColor = color; }
    bool BestFit() const { return m_BestFit; }
    void SetBestFit(bool bestFit, int minSize = 10) {
        m_BestFit = bestFit;
        m_MinSize = minSize;
    }

    void Draw(const UiDrawContext& context) override;

private:
    std::string m_Text;
    std::string m_Key;
    std::string m_Font;
    int m_FontSize = 40;
    int m_MinSize = 10;
    TextAnchor m_Alignment = TextAnchor::MiddleCenter;
    bool m_Wrap = false;
    bool m_BestFit = false;
    float m_OutlineWidth = 0.f;
    Color m_OutlineColor = Color::Black();
};

}  // namespace fw
