#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/log/Log.h"
#include "framework/scene/Node.h"
#include "framework/tween/TweenManager.h"

namespace tweentest {

// Seconds of one frame, as the app steps game time.
constexpr float kDt = 1.f / 60.f;

// A sprite-like component whose alpha fades; AlphaTarget is its second base on purpose, so its
// AlphaTarget part does not share the object's address.
struct FadeSprite : fw::Component, fw::AlphaTarget {
    float alpha = 1.f;
    int writes = 0;
    float GetAlpha() const override { return alpha; }
    void SetAlpha(float a) override {
        alpha = a;
        ++writes;
    }
};

// Collects the warning and error lines written while it lives.
// A scene and a manager stepped by hand, one frame of game time per Step.
class TweenFixture {
public:
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            tweens.Update(kDt, kDt);
        }
    }
    fw::Node* NewNode(const char* name, fw::Vec3 position = {}) {
        fw::Node* n = scene.Root().CreateChild(name);
        n->SetLocalPosition(position);
        return n;
    }

    fw::Scene scene;
    fw::TweenManager tweens;
};

}  // namespace tweentest
