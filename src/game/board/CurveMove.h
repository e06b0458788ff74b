#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/Vector.h"
#include "framework/scene/Node.h"

namespace tavrik {

// Moves one node back and forth along the Bézier curve of some control points at a constant
// speed and says when a full out-and-back trip has ended (the garden's reward box floats this
// way). The curve is sampled once, from the control points' world positions, when the component
// first updates (or when Init() is called); the target then heads for one sample after the
// other, out to the last and back to the first, where the trip ends: IsCanMove clears and
// MoveInit is called (callers usually set CurIndex to 1 and IsCanMove again).
class CurveMove : public fw::Component {
public:
    // The curve's control points, in order.
    std::vector<fw::NodeRef> gameOjbet_tran;
    // The node that is moved.
    fw::NodeRef Target;
    // The target is moving.
    bool IsCanMove = true;
    // Called when a trip has ended.
    std::function<void()> MoveInit;
    // Speed factor: the target moves 100 x Speed units (of its world space) per second.
    float Speed = 2.f;
    // The sampled curve, world positions.
    std::vector<fw::Vec3> paths;
    // Index of the sample the target is heading for.
    int CurIndex = 1;
    // Heading back towards the first sample.
    bool isRevese = false;

    // Samples the curve of the control points (step 0.02) into paths. Node paths given with
    // SetNodePaths are resolved first (a path that is not there is logged as a warning).
    void Init();
    // Control points and target as node paths below this component's node (templates); an
    // empty target path keeps Target (this node when it is unset).
    void SetNodePaths(std::vector<std::string> controlPoints, std::string target);

    // Points of the curve of `count` control points at t = 0, step, 2 step, ... while t <= 1
    // (t summed in single precision); just the first point when count <= 1.
    static std::vector<fw::Vec3> draw_bezier_curves(const std::vector<fw::Vec3>& points, int count,
                                                    float step);
    // The curve point at t: the sum over i of binom(n-1, i) (1-t)^(n-1-i) t^i P_i.
    static fw::Vec3 bezier_interpolation_func(const std::vector<fw::Vec3>& points, int count,
                                              float t);
    // The binomial coefficient n over k from row n of Pascal's triangle; 0 when k > n.
    static std::uint64_t calc_combination_number(int n, int k);

    void Update(const fw::FrameTime& time) override;

private:
    bool m_Started = false;
    std::vector<std::string> m_ControlPointPaths;
    std::string m_TargetPath;
};

}  // namespace tavrik
