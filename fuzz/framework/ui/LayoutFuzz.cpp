// Form layouts as the UI reads them: any text, parsed and built into a node tree with the
// game's own layout components known (form logics are stood in for: their behaviour is not
// the reader's). A layout that cannot be read must be refused as
// fw::UiLayoutError naming the file; anything else escaping is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/ComponentFactory.h"
#include "framework/scene/Node.h"
#include "framework/ui/UiLayoutReader.h"
#include "fuzz/FuzzSupport.h"
#include "game/ui/GameUiTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzz::QuietLog();
        tavrik::GameUiTypes::Register();
        for (const char* form :
             {"CommentForm", "ForeknowForm", "FruitItem", "GMForm", "GameForm", "GravityModelForm",
              "GrowFruitForm", "HintForm", "HomeForm", "LoadingForm", "LoseForm", "PrivacyForm",
              "RebornForm", "SettingForm", "UserProtoForm"}) {
            if (!fw::ComponentFactory::Has(form)) {
                fw::ComponentFactory::Register(
                    form, [](fw::Node&, const nlohmann::json&, const fw::FactoryContext&) {});
            }
        }
        return true;
    }();
    (void)ready;
    fw::UiLayoutContext context;
    context.source = "FuzzForm.json";
    context.factory.source = context.source;
    try {
        auto node = fw::UiLayoutReader::BuildFromText(fuzz::Text(data, size), context);
        FUZZ_CHECK(node != nullptr);
    } catch (const fw::UiLayoutError& e) {
        FUZZ_CHECK(std::string(e.what()).find("FuzzForm.json") != std::string::npos);
    }
    return 0;
}
