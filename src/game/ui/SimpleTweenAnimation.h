#pragma once

#include <string_view>

#include "framework/tween/Ease.h"

namespace fw {
class Node;
}

namespace tavrik {

// The shared settings of a form's opening animation, given in the form's layout
// ("openAnimation": {"time": 0.5, "ease": "OutBack"}). The base writes a debug line when a form
// opens; derived animations move the form's content.
class SimpleTweenAnimation {
public:
    virtual ~SimpleTweenAnimation() = default;

    float time = 0.5f;  // seconds
    fw::Ease ease = fw::Ease::OutBack;

    virtual void Init() {}
    virtual void Open(fw::Node* tran);
    virtual void Close() {}

    // The curve of a name ("OutBack", "Linear", ...). Throws std::invalid_argument for others.
    static fw::Ease EaseFromName(std::string_view name);
};

}  // namespace tavrik
