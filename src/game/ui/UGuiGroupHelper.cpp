/*
 * Readies a UI group's node once and later writes its sort order, looking the canvas up through
 * the stored node reference on each call, so a group without a live node only records its depth.
 */
#include "game/ui/UGuiGroupHelper.h"

#include "framework/ui/Canvas.h"
#include "framework/ui/RectTransform.h"

namespace tavrik {

void UGuiGroupHelper::OnCreate(fw::Node& groupNode) {
    m_Node = fw::NodeRef(&groupNode);
    if (!groupNode.GetComponent<fw::Canvas>()) {
        groupNode.AddComponent<fw::Canvas>();
    }
    fw::RectTransform::Of(groupNode).StretchToParent();
    const fw::Vec3 p = groupNode.LocalPosition();
    groupNode.SetLocalPosition({p.x, p.y, 0.f});
}

fw::Canvas* UGuiGroupHelper::CachedCanvas() const {
    fw::Node* node = m_Node.Get();
    return node ? node->GetComponent<fw::Canvas>() : nullptr;
}

void UGuiGroupHelper::SetDepth(int depth) {
    m_Depth = depth;
    if (fw::Canvas* canvas = CachedCanvas()) {
        canvas->SetOverrideSorting(true);
        // Depth 2 gives 20000, leaving room for 100 form steps of 100 before depth 3.
        canvas->SetSortingOrder(depth * DepthFactor);
    }
}

}  // namespace tavrik
