// Entity templates as the entity component reads them: any text, parsed as JSON and built
// through the component factory with the board's components (sprites, colliders, fruit logic)
// registered and the built asset tree behind their pictures. A template that cannot be built
// must be refused with an exception, never crash.
#include <SDL.h>
#include <cstddef>
#include <cstdint>
#include <exception>

#include <nlohmann/json.hpp>

#include "framework/core/ComponentFactory.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/Node.h"
#include "fuzz/FuzzSupport.h"
#include "game/board/BoardComponentFactories.h"
#include "game/board/BoardLayers.h"
#include "game/shell/GameEntryBase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzz::QuietLog();
        tavrik::RegisterBoardComponentFactories();
        // Pictures are real textures, made by a renderer that draws into memory.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
        static fw::ResourceComponent resources(FRUVIA_FUZZ_ASSET_DIR);
        resources.SetRenderer(SDL_CreateSoftwareRenderer(surface));
        tavrik::GameEntryBase::Resource() = &resources;
        return true;
    }();
    (void)ready;
    const nlohmann::json description =
        nlohmann::json::parse(fuzz::Text(data, size), nullptr, /*allow_exceptions=*/false);
    if (description.is_discarded() || !description.is_object()) {
        return 0;
    }
    fw::FactoryContext context;
    context.source = "FuzzEntity.json";
    context.layerByName = [](std::string_view name) { return tavrik::BoardLayers::Find(name); };
    try {
        auto node = fw::ComponentFactory::BuildNode(description, context, false);
        FUZZ_CHECK(node != nullptr);
    } catch (const std::exception&) {
    }
    return 0;
}
