#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/core/ComponentFactory.h"
#include "framework/scene/Node.h"

namespace fw {

class ResourceComponent;
class UiSpriteCache;

// A layout file that cannot be read: the message names the file, the node path and the field.
class UiLayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What building a layout may use. Without sprites, images get no picture (checks and tools).
struct UiLayoutContext {
    UiSpriteCache* sprites = nullptr;
    ResourceComponent* resources = nullptr;  // raw-image textures and animation clip files
    FactoryContext factory;                  // for "components" and "logic"
    std::string source;                      // the file, for messages
    // The text of a dictionary key in the current language; without it a keyed text shows its
    // "text" or else the key itself.
    std::function<std::string(std::string_view key)> localize;
};

// Builds UI node trees from layout descriptions (JSON). A node:
//
//   { "name": "HintForm", "active": true, "tag": "HintForm",
//     "rect": { "anchor": "stretch" | "center" | "top" | "top-left" | ... ,
//               "anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//               "size": [w, h], "pos": [x, y], "offsetMin": [l, b], "offsetMax": [r, t],
//               "scale": s | [sx, sy], "rotation": degrees, "z": z },
//     "canvas": sortingOrder | { "sortingOrder": n, "override": true },
//     "canvasGroup": { "alpha": 1, "interactable": true, "blocksRaycasts": true },
//     "mask": true,
//     "image": { "sprite": "panel", "color": "#ffffff", "type": "simple" | "sliced" | "filled",
//                "fillMethod": "horizontal" | "vertical" | "radial", "fillOrigin": 0,
//                "fillAmount": 1, "clockwise": true, "preserveAspect": false,
//                "nativeSize": false, "cornerRadius": 0, "material": "greyscale",
//                "raycastTarget": true },
//     "rawImage": { "texture": "Assets/...png", "color": ..., "raycastTarget": true },
//     "text": { "text": "...", "key": "Form.Child", "font": "Assets/...ttf", "size": 40, "color":
//     "#ffffff",
//               "align": "upper-left" ... "center" ... "lower-right", "wrap": false,
//               "outline": width | { "width": 3, "color": "#000000" }, "bestFit": minSize,
//               "raycastTarget": false },
//     "button": { "onClick": "Handler" | { "handler": "Handler", "arg": value },
//                 "interactable": true, "pressedScale": 0.94, "pressedTint": "#cccccc",
//                 "disabledTint": "#bfbfbf", "submit": false, "cancel": false },
//     "toggle": { "isOn": false, "on": "child/path", "off": "child/path",
//                 "onValueChanged": "Handler", "interactable": true },
//     "slider": { "value": 0, "min": 0, "max": 1, "wholeNumbers": false, "fill": "path",
//                 "handle": "path", "direction": "leftToRight" | "rightToLeft" | "bottomToTop" |
//                 "topToBottom", "interactable": true, "onValueChanged": "Handler" },
//     "scrollView": { "content": "path", "viewport": "path", "horizontal": false,
//                     "vertical": true, "movement": "elastic" | "clamped" | "unrestricted",
//                     "elasticity": 0.1, "inertia": true, "decelerationRate": 0.135,
//                     "onValueChanged" / "onBeginDrag" / "onDrag" / "onEndDrag": "Handler" },
//     "grid": { "cellSize": [w, h], "spacing": [x, y], "padding": [l, r, t, b],
//               "constraint": "flexible" | "columns" | "rows", "count": n,
//               "align": "upper-left", "fit": "none" | "horizontal" | "vertical" | "both" },
//     "layout": { "direction": "horizontal" | "vertical", "spacing": 0, "padding": [...],
//                 "align": "...", "controlCrossSize": false, "fit": "none" },
//     "particles": { "sortingOrder": 0, "sprite": "glow", "rate": 20, ... },
//     "animation": { "clips": [...] | "file": "Assets/...json", "playOnEnable": "name" },
//     "components": [ { "type": "Registered", ...parameters } ],
//     "logic": { "type": "RegisteredFormLogic", ...parameters },
//     "children": [ ...nodes ] }
//
// A text with "key" shows that dictionary entry (UiLayoutContext::localize) instead of "text".
// Every key is optional. A node without "rect" fills its parent. Paths in widgets are
// relative to the node that names them. Colours are "#RRGGBB", "#RRGGBBAA" or [r, g, b, a]
// with 0..1 channels. Unknown keys and bad values are errors: UiLayoutError naming the file,
// the node path and the field. Every built node remembers its description (UiLayoutSource).
class UiLayoutReader {
public:
    // Builds from a parsed document (kept alive by the built nodes).
    static std::unique_ptr<Node> Build(std::shared_ptr<const nlohmann::json> document,
                                       const UiLayoutContext& context);
    // Builds one node description inside a document (a template).
    static std::unique_ptr<Node> Build(std::shared_ptr<const nlohmann::json> document,
                                       const nlohmann::json& description,
                                       const UiLayoutContext& context);
    // Parses layout text and builds it. Throws UiLayoutError for JSON that does not parse.
    static std::unique_ptr<Node> BuildFromText(std::string_view text,
                                               const UiLayoutContext& context);
    static std::shared_ptr<const nlohmann::json> Parse(std::string_view text,
                                                       std::string_view source);
};

}  // namespace fw
