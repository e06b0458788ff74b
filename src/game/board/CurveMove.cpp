/*
 * Samples a Bézier curve into a list of world positions and walks a node along that list, out and
 * back. Init() resolves the nodes and fills the list; Update() runs it on the first frame if
 * nobody has, then steers towards the sample at CurIndex. The static functions build on each
 * other: binomial weights give a curve point, and curve points give the list. Control points that
 * move after sampling don't change the path until Init() runs again.
 */
#include "game/board/CurveMove.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/log/Log.h"

namespace tavrik {

namespace {
constexpr float kSampleStep = 0.02f;
constexpr float kBaseSpeed = 100.f;      // units per second at Speed 1
constexpr float kArriveDistance = 0.1f;  // units
}  // namespace

std::uint64_t CurveMove::calc_combination_number(int n, int k) {
    if (n < 0 || k < 0 || k > n) {
        return 0;
    }
    std::vector<std::uint64_t> row(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        row[static_cast<std::size_t>(i)] = 1;
        // Runs downwards so that each sum still reads the previous row. From 1 2 1 the row becomes
        // 1 3 3 1; upwards, the third entry would add the already raised 3 and give 4.
        for (int j = i - 1; j >= 1; --j) {
            row[static_cast<std::size_t>(j)] += row[static_cast<std::size_t>(j) - 1];
        }
        row[0] = 1;
    }
    // The loop above doesn't run for n = 0, so the single entry of that row is set here.
    if (n == 0) {
        row[0] = 1;
    }
    return row[static_cast<std::size_t>(k)];
}

fw::Vec3 CurveMove::bezier_interpolation_func(const std::vector<fw::Vec3>& points, int count,
                                              float t) {
    fw::Vec3 result;
    // A count beyond the list lowers the curve's degree instead of reading past the end.
    const int n = std::min(count, static_cast<int>(points.size()));
    for (int i = 0; i < n; ++i) {
        // With three points at t = 0.5 the weights are 0.25, 0.5 and 0.25. At t = 0 the first
        // weight is 1 and the others 0, as pow(0, 0) is 1.
        const float weight = static_cast<float>(calc_combination_number(n - 1, i)) *
                             std::pow(1.f - t, static_cast<float>(n - 1 - i)) *
                             std::pow(t, static_cast<float>(i));
        result += points[static_cast<std::size_t>(i)] * weight;
    }
    return result;
}

std::vector<fw::Vec3> CurveMove::draw_bezier_curves(const std::vector<fw::Vec3>& points, int count,
                                                    float step) {
    std::vector<fw::Vec3> samples;
    // Written as a negation to reject NaN as well; a zero step would never end the loop.
    if (!(step > 0.f)) {
        return samples;
    }
    float t = 0.f;
    do {
        samples.push_back(bezier_interpolation_func(points, count, t));
        if (count <= 1) {
            break;
        }
        t += step;
    } while (t <= 1.f);
    return samples;
}

void CurveMove::SetNodePaths(std::vector<std::string> controlPoints, std::string target) {
    m_ControlPointPaths = std::move(controlPoints);
    m_TargetPath = std::move(target);
}

void CurveMove::Init() {
    m_Started = true;
    fw::Node* node = GetNode();
    if (node != nullptr && !m_ControlPointPaths.empty()) {
        // The given paths replace the list as a whole; a point not found is left out and the curve
        // is built from the rest.
        gameOjbet_tran.clear();
        for (const std::string& path : m_ControlPointPaths) {
            if (fw::Node* point = node->Find(path)) {
                gameOjbet_tran.emplace_back(point);
            } else {
                fw::Log::Warning("CurveMove on '" + node->Path() + "': no control point '" + path +
                                 "'.");
            }
        }
    }
    if (node != nullptr && !m_TargetPath.empty()) {
        if (fw::Node* target = node->Find(m_TargetPath)) {
            Target = fw::NodeRef(target);
        } else {
            fw::Log::Warning("CurveMove on '" + node->Path() + "': no target '" + m_TargetPath +
                             "'.");
        }
    }
    std::vector<fw::Vec3> points;
    for (const fw::NodeRef& ref : gameOjbet_tran) {
        if (fw::Node* point = ref.Get()) {
            points.push_back(point->WorldPosition());
        }
    }
    paths = draw_bezier_curves(points, static_cast<int>(points.size()), kSampleStep);
}

void CurveMove::Update(const fw::FrameTime& time) {
    if (!m_Started) {
        Init();
    }
    fw::Node* target = Target.Get();
    // A path to move along needs two samples at least.
    if (!IsCanMove || target == nullptr || paths.size() < 2 || CurIndex < 0 ||
        CurIndex >= static_cast<int>(paths.size())) {
        return;
    }
    const fw::Vec3 goal = paths[static_cast<std::size_t>(CurIndex)];
    const fw::Vec3 from = target->WorldPosition();
    const fw::Vec3 delta = goal - from;
    const float distance = delta.Length();
    // At Speed 2 and a frame of 0.02 s this is 4 units: a goal 10 units away is approached by 0.4
    // of delta, while one within 4 units is reached exactly.
    const float maxStep = kBaseSpeed * Speed * time.deltaTime;
    const fw::Vec3 now =
        distance <= maxStep || distance == 0.f ? goal : from + delta * (maxStep / distance);
    target->SetWorldPosition(now);
    if ((goal - now).Length() >= kArriveDistance) {
        return;
    }
    // The index moves by one sample per update at most. With three samples it runs 1, 2, 1, 0, and
    // reaching 0 ends the trip.
    CurIndex += isRevese ? -1 : 1;
    const int last = static_cast<int>(paths.size()) - 1;
    if (CurIndex >= last) {
        CurIndex = last;
        isRevese = true;
    }
    if (CurIndex <= 0) {
        CurIndex = 0;
        isRevese = false;
        IsCanMove = false;
        // Called last, so a CurIndex or IsCanMove set by the callback isn't overwritten here.
        if (MoveInit) {
            MoveInit();
        }
    }
}

}  // namespace tavrik
