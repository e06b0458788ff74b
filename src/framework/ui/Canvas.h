#pragma once

#include "framework/scene/Node.h"

namespace fw {

// A draw layer. With override sorting its subtree is drawn as one batch at its own sorting
// order, whatever the order of its parents: batches are drawn lowest order first (equal orders
// in tree order), and within a batch elements draw in tree order. The root of the UI is the
// batch of every element that no overriding canvas claims (sorting order 0).
class Canvas : public Component {
public:
    bool OverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool overrideSorting) { m_OverrideSorting = overrideSorting; }
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

private:
    bool m_OverrideSorting = false;
    int m_SortingOrder = 0;
};

}  // namespace fw
