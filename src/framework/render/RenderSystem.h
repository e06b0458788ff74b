#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/render/TextRenderer.h"
#include "framework/scene/Node.h"

struct SDL_Renderer;

namespace fw {

class App;
class Camera;
class Drawable;

// Draws a scene through its main camera once a frame, in FrameStage::Render: every enabled
// Drawable component on an active node, sorted by sorting layer, then order in layer, then tree
// order (parents before children, earlier siblings first). Overlays (the UI canvas) draw after
// the world, in their order. Create it after app.Init() and destroy it before the app and the
// scene.
class RenderSystem {
public:
    using OverlayFn = std::function<void(SDL_Renderer*)>;
    static constexpr const char* kDefaultLayer = "Default";

    RenderSystem(App& app, Scene& scene);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The camera the world is drawn with; null to fall back to the first active camera in the
    // scene. Its viewport is set to the backend's output size now and every frame.
    void SetMainCamera(Camera* camera);
    // The set camera while it lives, else the first enabled Camera on an active node; null when
    // the scene has none (then only overlays draw).
    Camera* MainCamera() const;

    // Sorting layers, back to front. "Default" is put first when the list lacks it. A drawable
    // naming a layer not in the list is drawn in "Default" (with one warning per name).
    void SetSortingLayers(std::vector<std::string> backToFront);
    const std::vector<std::string>& SortingLayers() const { return m_Layers; }
    // Position of a layer in the list; that of "Default" for an unknown name.
    int SortingLayerIndex(std::string_view layer) const;

    // Adds a drawing pass after the world; lower order first, equal orders as added.
    int AddOverlay(std::string name, OverlayFn fn, int order = 0);
    void RemoveOverlay(int handle);

    // The drawables of this frame in drawing order.
    std::vector<Drawable*> CollectDrawables() const;
    // Draws the world and the overlays (the Render stage calls this; the frame is already
    // cleared).
    void Render();
    // Drawables drawn by the last Render().
    std::size_t LastDrawCount() const { return m_LastDrawCount; }

    // Text textures for the backend's renderer (shared with the UI).
    TextRenderer& Text() { return m_Text; }

private:
    struct Overlay {
        int handle;
        int order;
        std::string name;
        OverlayFn fn;
    };

    App& m_App;
    Scene& m_Scene;
    int m_StageHandle = 0;
    TextRenderer m_Text;
    NodeRef m_CameraNode;
    Camera* m_Camera = nullptr;  // valid only while m_CameraNode lives and still holds it
    std::vector<std::string> m_Layers{kDefaultLayer};
    std::unordered_map<std::string, int> m_LayerIndex{{kDefaultLayer, 0}};
    mutable std::set<std::string> m_WarnedLayers;
    std::vector<Overlay> m_Overlays;
    int m_NextOverlay = 1;
    std::size_t m_LastDrawCount = 0;
    bool m_WarnedNoCamera = false;
};

}  // namespace fw
