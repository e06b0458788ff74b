#pragma once

#include <string>
#include <utility>

struct SDL_Renderer;

namespace fw {

class Camera;
class TextRenderer;

// What a drawable gets to draw one frame with.
struct RenderContext {
    SDL_Renderer* renderer = nullptr;
    const Camera* camera = nullptr;  // the main camera; never null while drawing
    TextRenderer* text = nullptr;    // text texture cache bound to renderer
};

// Something the render system draws in world space: sprites, shapes, particles. A component
// that is also a Drawable is found in the scene each frame and drawn in sorting order: sorting
// layer, then order in layer, then tree order.
class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void Draw(const RenderContext& context) = 0;

    // Name of the sorting layer ("Default" unless set); see RenderSystem::SetSortingLayers.
    const std::string& SortingLayer() const { return m_SortingLayer; }
    void SetSortingLayer(std::string layer) { m_SortingLayer = std::move(layer); }
    // Higher draws later (on top) within a layer.
    int OrderInLayer() const { return m_OrderInLayer; }
    void SetOrderInLayer(int order) { m_OrderInLayer = order; }

private:
    std::string m_SortingLayer = "Default";
    int m_OrderInLayer = 0;
};

}  // namespace fw
