/*
 * Registers a render stage with the app and, each time it runs, draws the scene's sorted drawables
 * through the main camera and then the overlays. Layer names are resolved to indexes while the
 * drawables are collected, so a change of layers or components shows in the next Render. Without a
 * backend Render does nothing, and without a camera the overlays are still drawn.
 */
#include "framework/render/RenderSystem.h"

#include <SDL_render.h>

#include <algorithm>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/render/Camera.h"
#include "framework/render/Drawable.h"

namespace fw {

RenderSystem::RenderSystem(App& app, Scene& scene)
    : m_App(app), m_Scene(scene), m_Text(app.HasBackend() ? app.GetBackend().Renderer() : nullptr) {
    // The stage's callback captures this, so the destructor has to remove the stage by its handle.
    m_StageHandle =
        m_App.AddStage(FrameStage::Render, "render", [this](const FrameTime&) { Render(); });
}

RenderSystem::~RenderSystem() {
    m_App.RemoveStage(m_StageHandle);
}

void RenderSystem::SetMainCamera(Camera* camera) {
    m_Camera = camera;
    // The node reference is kept beside the raw pointer so that MainCamera can tell whether the
    // camera still exists.
    m_CameraNode = NodeRef(camera ? camera->GetNode() : nullptr);
    if (camera && m_App.HasBackend()) {
        camera->SetViewportSize(m_App.GetBackend().OutputSize());
    }
}

Camera* RenderSystem::MainCamera() const {
    if (m_Camera) {
        if (Node* node = m_CameraNode.Get()) {
            for (const auto& c : node->Components()) {
                // m_Camera is only compared here, not dereferenced, since it may dangle once the
                // component is gone. A set camera that is found is returned even when it is
                // disabled.
                if (c.get() == m_Camera) {
                    return m_Camera;
                }
            }
        }
    }
    Camera* found = nullptr;
    m_Scene.Root().Visit([&found](Node& node) {
        // Returning from the callback does not end the visit, so this test keeps later nodes from
        // replacing the first match.
        if (found) {
            return;
        }
        for (const auto& c : node.Components()) {
            auto* cam = dynamic_cast<Camera*>(c.get());
            if (cam && cam->Enabled()) {
                found = cam;
                return;
            }
        }
    });
    return found;
}

// Rebuilds the list and the name-to-index map together. For example, {"A", "B", "A"} becomes
// Default 0, A 1, B 2.
void RenderSystem::SetSortingLayers(std::vector<std::string> backToFront) {
    if (std::find(backToFront.begin(), backToFront.end(), kDefaultLayer) == backToFront.end()) {
        backToFront.insert(backToFront.begin(), kDefaultLayer);
    }
    m_Layers.clear();
    m_LayerIndex.clear();
    for (auto& name : backToFront) {
        // A repeated name keeps its first place.
        if (m_LayerIndex.emplace(name, static_cast<int>(m_Layers.size())).second) {
            m_Layers.push_back(std::move(name));
        }
    }
    // Names already warned about may be defined now, or be missing again, so warnings start
    // afresh.
    m_WarnedLayers.clear();
}

int RenderSystem::SortingLayerIndex(std::string_view layer) const {
    auto it = m_LayerIndex.find(std::string(layer));
    if (it != m_LayerIndex.end()) {
        return it->second;
    }
    if (m_WarnedLayers.insert(std::string(layer)).second) {
        Log::Warning("Sorting layer '" + std::string(layer) +
                     "' is not defined; drawing it in 'Default'.");
    }
    // at() finds its key because the map starts with "Default" and SetSortingLayers puts it back
    // when the list lacks it.
    return m_LayerIndex.at(kDefaultLayer);
}

int RenderSystem::AddOverlay(std::string name, OverlayFn fn, int order) {
    int handle = m_NextOverlay++;
    Overlay o{handle, order, std::move(name), std::move(fn)};
    // upper_bound places the new overlay after those of equal order: adding order 0 to orders 0,
    // 0, 5 inserts it at index 2.
    auto pos = std::upper_bound(m_Overlays.begin(), m_Overlays.end(), order,
                                [](int v, const Overlay& e) { return v < e.order; });
    m_Overlays.insert(pos, std::move(o));
    return handle;
}

void RenderSystem::RemoveOverlay(int handle) {
    std::erase_if(m_Overlays, [handle](const Overlay& o) { return o.handle == handle; });
}

std::vector<Drawable*> RenderSystem::CollectDrawables() const {
    struct Item {
        int layer;
        int order;
        std::size_t tree;
        Drawable* drawable;
    };
    std::vector<Item> items;
    m_Scene.Root().Visit([&](Node& node) {
        for (const auto& c : node.Components()) {
            if (!c->Enabled()) {
                continue;
            }
            if (auto* d = dynamic_cast<Drawable*>(c.get())) {
                items.push_back(
                    {SortingLayerIndex(d->SortingLayer()), d->OrderInLayer(), items.size(), d});
            }
        }
    });
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) {
            return a.layer < b.layer;
        }
        if (a.order != b.order) {
            return a.order < b.order;
        }
        return a.tree < b.tree;
    });
    std::vector<Drawable*> out;
    out.reserve(items.size());
    for (const Item& i : items) {
        out.push_back(i.drawable);
    }
    return out;
}

void RenderSystem::Render() {
    if (!m_App.HasBackend()) {
        return;
    }
    SDL_Renderer* renderer = m_App.GetBackend().Renderer();
    // Reset first, so a frame without a camera reports zero.
    m_LastDrawCount = 0;
    if (Camera* camera = MainCamera()) {
        camera->SetViewportSize(m_App.GetBackend().OutputSize());
        RenderContext context{renderer, camera, &m_Text};
        std::vector<Drawable*> drawables = CollectDrawables();
        for (Drawable* d : drawables) {
            d->Draw(context);
        }
        m_LastDrawCount = drawables.size();
    } else if (!m_WarnedNoCamera && !CollectDrawables().empty()) {
        m_WarnedNoCamera = true;
        Log::Warning("The scene has no camera; only overlays are drawn.");
    }
    // Copy: an overlay may add or remove overlays while it draws; a removed one is skipped.
    std::vector<Overlay> overlays = m_Overlays;
    for (const Overlay& o : overlays) {
        // Handles are not reused, so a match means this very overlay is still registered. One
        // added during this loop is absent from the copy and first draws in the next Render.
        bool live = std::any_of(m_Overlays.begin(), m_Overlays.end(),
                                [&o](const Overlay& e) { return e.handle == o.handle; });
        // Calling an empty std::function would throw, so an overlay without one is passed over.
        if (live && o.fn) {
            o.fn(renderer);
        }
    }
}

}  // namespace fw
