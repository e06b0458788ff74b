/*
 * Connects component names used in layouts to the code that builds them. Each registered function
 * wraps the layout's JSON in a FormParams, reads its parameters with defaults, rejects leftover
 * keys with CheckAllUsed and puts the component on the node. A parameter of the wrong type
 * surfaces as std::invalid_argument. Reads have to come before CheckAllUsed, or a valid key would
 * be reported as unknown.
 */
#include "game/ui/GameUiTypes.h"

#include <nlohmann/json.hpp>

#include "framework/core/ComponentFactory.h"
#include "framework/scene/Node.h"
#include "game/ui/AspectRatioAdapter.h"
#include "game/ui/FormParams.h"
#include "game/ui/GraphicRect.h"
#include "game/ui/ScrollList.h"
#include "game/ui/SpriteHelper.h"
#include "game/ui/UGuiForm.h"
#include "game/ui/UIAlphaButton.h"

namespace tavrik {

namespace {

using json = nlohmann::json;

void RegisterComponents() {
    fw::ComponentFactory::Register(
        "SpriteHelper", [](fw::Node& node, const json& p, const fw::FactoryContext&) {
            FormParams params(p);
            std::vector<std::string> names;
            // A missing list leaves names empty. A lone string also works, as iterating a JSON
            // scalar visits the value itself once: "sprites": "a" gives one name.
            if (const json* list = params.Get("sprites")) {
                for (const json& v : *list) {
                    if (!v.is_string()) {
                        throw std::invalid_argument("parameter 'sprites': expected sprite names");
                    }
                    names.push_back(v.get<std::string>());
                }
            }
            params.CheckAllUsed("SpriteHelper");
            node.AddComponent<SpriteHelper>(std::move(names));
        });
    fw::ComponentFactory::Register(
        "ScrollList", [](fw::Node& node, const json& p, const fw::FactoryContext&) {
            FormParams params(p);
            auto* list = node.AddComponent<ScrollList>();
            // Only the exact text "horizontal" selects that axis; any other text means vertical.
            list->arrangement = params.String("arrangement", "vertical") == "horizontal"
                                    ? ScrollList::Arrangement::Horizontal
                                    : ScrollList::Arrangement::Vertical;
            list->maxPerLine = params.Int("maxPerLine", 1);
            list->rowSpace = params.Float("rowSpace", 0.f);
            list->columuSpace = params.Float("columuSpace", 0.f);
            list->marginTop = params.Float("marginTop", 0.f);
            list->marginBottom = params.Float("marginBottom", 0.f);
            list->marginLeft = params.Float("marginLeft", 0.f);
            list->marginRight = params.Float("marginRight", 0.f);
            list->horizontalAlign =
                static_cast<ScrollList::HorizontalAlign>(params.Int("horizontalAlign", 0));
            list->verticalAlign =
                static_cast<ScrollList::VerticalAlign>(params.Int("verticalAlign", 0));
            list->mHorizontalCenter = params.Bool("horizontalCenter", false);
            list->mForceRender = params.Bool("forceRender", false);
            // Read ahead of its use below so that CheckAllUsed counts the key as known.
            const std::string item = params.String("item", "");
            params.CheckAllUsed("ScrollList");
            if (!item.empty()) {
                // Sought from this node, so the template has to be in place before the component
                // is built.
                fw::Node* template_ = node.Find(item);
                if (!template_) {
                    throw std::invalid_argument("parameter 'item': no child at '" + item + "'");
                }
                // Comes last because SetItem computes the item size and layout from the fields set
                // above, such as maxPerLine, columuSpace and the margins.
                list->SetItem(template_);
            }
        });
    fw::ComponentFactory::Register(
        "AspectRatioAdapter", [](fw::Node& node, const json& p, const fw::FactoryContext&) {
            FormParams params(p);
            auto* a = node.AddComponent<AspectRatioAdapter>();
            // The fields are filled after AddComponent; the adapter derives its ratio from them
            // again in OnEnable, so values set here still take effect there.
            a->prefWidth = params.Float("prefWidth", 1080.f);
            a->prefHeight = params.Float("prefHeight", 1920.f);
            a->prefOrthographicSize = params.Float("prefOrthographicSize", 960.f);
            a->match = params.Float("match", 0.f);
            a->WorldSpaceMode = params.Bool("worldSpaceMode", false);
            params.CheckAllUsed("AspectRatioAdapter");
        });
    fw::ComponentFactory::Register("UIAlphaButton",
                                   [](fw::Node& node, const json& p, const fw::FactoryContext&) {
                                       FormParams params(p);
                                       // Takes no parameters of its own: any key except "type"
                                       // throws, before the component is added.
                                       params.CheckAllUsed("UIAlphaButton");
                                       node.AddComponent<UIAlphaButton>();
                                   });
    fw::ComponentFactory::Register("GraphicRect",
                                   [](fw::Node& node, const json& p, const fw::FactoryContext&) {
                                       FormParams params(p);
                                       params.CheckAllUsed("GraphicRect");
                                       node.AddComponent<GraphicRect>();
                                   });
}

}  // namespace

void GameUiTypes::Register() {
    RegisterComponents();
    UGuiForm::RegisterForm<UGuiForm>("UGuiForm");
}

}  // namespace tavrik
