#pragma once

#include <algorithm>

#include "framework/scene/Node.h"

namespace fw {

// Group settings for a subtree: its alpha multiplies every element below it, interactable off
// makes every control below it ignore touches (they still block them), and blocksRaycasts off
// lets touches pass through every element below it as if they were not there.
class CanvasGroup : public Component, public AlphaTarget {
public:
    float GetAlpha() const override { return m_Alpha; }
    void SetAlpha(float alpha) override { m_Alpha = std::clamp(alpha, 0.f, 1.f); }
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    bool BlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_BlocksRaycasts = blocks; }

private:
    float m_Alpha = 1.f;  // 0..1
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
};

}  // namespace fw
