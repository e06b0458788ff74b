#pragma once

#include "framework/scene/Node.h"
#include "framework/ui/UIGroupHelper.h"

namespace fw {
class Canvas;
}

namespace tavrik {

// The game's hook on a UI group: the group's node gets its own draw layer at depth x 10000
// (forms then sort at their group's depth plus their place, see UGuiForm::OnDepthChanged),
// fills the canvas and sits at z 0.
class UGuiGroupHelper : public fw::UIGroupHelper {
public:
    // Sort-order distance between two groups.
    static constexpr int DepthFactor = 10000;

    void OnCreate(fw::Node& groupNode) override;
    void SetDepth(int depth) override;
    int Depth() const { return m_Depth; }
    fw::Canvas* CachedCanvas() const;

private:
    int m_Depth = 0;
    fw::NodeRef m_Node;
};

}  // namespace tavrik
