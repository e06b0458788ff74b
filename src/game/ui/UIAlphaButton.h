#pragma once

#include "framework/scene/Node.h"

namespace tavrik {

// On an image that is a button of an irregular shape: when it starts, the image on the same
// node takes touches only where its picture's alpha is at least 0.5.
class UIAlphaButton : public fw::Component {
public:
    static constexpr float kThreshold = 0.5f;

    void OnEnable() override;

private:
    bool m_Done = false;
};

}  // namespace tavrik
