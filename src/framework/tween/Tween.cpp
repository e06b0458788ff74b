/*
 * Builds tweens from a driver, which reads and writes the animated value, and registers them with
 * the TweenManager. A factory checks its arguments, wraps getter and setter lambdas in a driver
 * and passes it to Make, which returns a Tween around the new id. Plain moves, scales, rotations
 * and fades use ValueDriver, while shakes and punches use OffsetDriver subclasses that compute a
 * displacement which returns to zero. The target pointer is what KillTarget and IsTweening search
 * by, and the link names the node the tween depends on.
 */
#include "framework/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/Random.h"
#include "framework/scene/Node.h"
#include "framework/tween/TweenDriver.h"
#include "framework/tween/TweenManager.h"

namespace fw {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;

// Called first in the factories that animate a node, so a null is reported with the factory's name
// before a lambda captures the pointer or the manager is touched.
Node* NeedNode(Node* node, const char* factory) {
    if (!node) {
        throw std::invalid_argument(std::string("Tween::") + factory + " needs a node, got null.");
    }
    return node;
}

// Takes the function by value, so a caller that ignores the result still holds its own copy and
// can move it into the driver afterwards.
template <typename F>
F NeedFn(F fn, const char* factory, const char* what) {
    if (!fn) {
        throw std::invalid_argument(std::string("Tween::") + factory + " needs a " + what + ".");
    }
    return fn;
}

// T has to be written out at the call, as in Values<Vec3>, because a lambda does not deduce to a
// std::function parameter.
template <typename T>
std::unique_ptr<detail::TweenDriver> Values(std::function<T()> get, std::function<void(T)> set,
                                            T to) {
    return std::make_unique<detail::ValueDriver<T>>(std::move(get), std::move(set), to);
}

// Number of way points a shake visits: `vibrato` per second, at least two.
int ShakePoints(int vibrato, float duration) {
    // Below two there would be no way point between the resting ends and the shake would not move.
    // Vibrato 10 over 0.3 s gives 3, while over 0.04 s it rounds to 0 and is raised to 2.
    return std::max(2, static_cast<int>(std::lround(static_cast<float>(vibrato) * duration)));
}

float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

// Random way points around the origin, each roughly opposite the one before, ending at the
// origin; the offset moves linearly between them.
class ShakePositionDriver final : public detail::OffsetDriver<Vec3> {
public:
    ShakePositionDriver(Node* node, float duration, Vec2 strength, int vibrato, float randomness,
                        bool snapping, bool fadeOut)
        : OffsetDriver([node] { return node->LocalPosition(); },
                       [node](Vec3 p) { node->SetLocalPosition(p); }),
          m_Strength(strength),
          m_Count(ShakePoints(vibrato, duration)),
          m_Randomness(std::clamp(randomness, 0.f, 180.f)),
          m_Snapping(snapping),
          m_FadeOut(fadeOut) {}

protected:
    // Has to run before Offset, which indexes m_Points. The assign zeroes the whole path, and the
    // loop leaves the first and last entries alone, so a shake starts and ends with no
    // displacement. Running it again draws a new path.
    void Prepare() override {
        m_Points.assign(static_cast<std::size_t>(m_Count) + 1, Vec3{});
        float angle = Random::Range(0.f, 360.f);
        for (int i = 1; i < m_Count; ++i) {
            if (i > 1) {
                // Turns half a circle and then strays by up to m_Randomness degrees. At 0 the
                // shake stays on one line; at 180 the next direction can be any. The angle may
                // leave 0 to 360, which cos and sin accept.
                angle = angle - 180.f + Random::Range(-m_Randomness, m_Randomness);
            }
            // Strength falls in even steps towards the end: with m_Count = 5 the points get 0.8,
            // 0.6, 0.4 and 0.2 of it.
            const float fade = m_FadeOut ? static_cast<float>(m_Count - i) / m_Count : 1.f;
            m_Points[static_cast<std::size_t>(i)] =
                Vec3(std::cos(angle * kDegToRad) * m_Strength.x * fade,
                     std::sin(angle * kDegToRad) * m_Strength.y * fade, 0.f);
        }
    }
    // Finds the segment that progress falls in and blends its two ends. With m_Count = 5, progress
    // 0.5 gives seg 2.5, halfway from point 2 to point 3. The clamp is needed because an
    // overshooting ease would otherwise index outside the path.
    Vec3 Offset(float progress) const override {
        const float seg = Clamp01(progress) * static_cast<float>(m_Count);
        // At progress 1 seg equals m_Count, so the index is held at the last segment and f becomes
        // 1, which yields the final zero point.
        const int i = std::min(static_cast<int>(seg), m_Count - 1);
        const float f = seg - static_cast<float>(i);
        const Vec3 a = m_Points[static_cast<std::size_t>(i)];
        const Vec3 b = m_Points[static_cast<std::size_t>(i) + 1];
        return a + (b - a) * f;
    }
    // Rounds x and y to whole units and leaves z as it is, so depth is not disturbed.
    Vec3 Snap(Vec3 v) const override {
        return m_Snapping ? Vec3(std::round(v.x), std::round(v.y), v.z) : v;
    }

private:
    Vec2 m_Strength;
    // At least 2, from ShakePoints, so dividing by it is defined.
    int m_Count;
    // In degrees, 0 to 180. ShakeRotationDriver stores the same setting as a fraction instead.
    float m_Randomness;
    bool m_Snapping;
    bool m_FadeOut;
    // Holds m_Count + 1 entries once Prepare has run: one per segment start plus the end.
    std::vector<Vec3> m_Points;
};

// One axis (rotation): way points alternate in sign; randomness shortens some swings.
class ShakeRotationDriver final : public detail::OffsetDriver<float> {
public:
    ShakeRotationDriver(Node* node, float duration, float strength, int vibrato, float randomness,
                        bool fadeOut)
        : OffsetDriver([node] { return node->LocalRotation(); },
                       [node](float r) { node->SetLocalRotation(r); }),
          m_Strength(strength),
          m_Count(ShakePoints(vibrato, duration)),
          m_Randomness(std::clamp(randomness, 0.f, 180.f) / 180.f),
          m_FadeOut(fadeOut) {}

protected:
    // Fills the path that Offset reads, so it must run first. The starting side is random and then
    // flips at each point. With strength 10, m_Count = 5, fading on and no randomness, a positive
    // start gives 8, -6, 4, -2 between the zero ends.
    void Prepare() override {
        m_Points.assign(static_cast<std::size_t>(m_Count) + 1, 0.f);
        float sign = Random::Range(0, 2) == 0 ? -1.f : 1.f;
        for (int i = 1; i < m_Count; ++i) {
            const float fade = m_FadeOut ? static_cast<float>(m_Count - i) / m_Count : 1.f;
            // Swings lie between 1 - m_Randomness and full strength: a setting of 90 degrees is
            // stored as 0.5, so no swing drops below half before fading.
            const float swing = Random::Range(1.f - m_Randomness, 1.f);
            m_Points[static_cast<std::size_t>(i)] = sign * m_Strength * fade * swing;
            sign = -sign;
        }
    }
    // Same segment lookup as in ShakePositionDriver, with the index held at the last segment so
    // that progress 1 lands on the closing zero.
    float Offset(float progress) const override {
        const float seg = Clamp01(progress) * static_cast<float>(m_Count);
        const int i = std::min(static_cast<int>(seg), m_Count - 1);
        const float f = seg - static_cast<float>(i);
        const float a = m_Points[static_cast<std::size_t>(i)];
        return a + (m_Points[static_cast<std::size_t>(i) + 1] - a) * f;
    }

private:
    float m_Strength;
    int m_Count;
    // A fraction from 0 to 1, scaled down from 180 degrees in the constructor.
    float m_Randomness;
    bool m_FadeOut;
    std::vector<float> m_Points;
};

// Damped swing: full towards the punch, `elasticity` of it on the way back, settling at 0.
float PunchWave(float progress, int vibrato, float elasticity) {
    const float p = Clamp01(progress);
    const float swings = static_cast<float>(std::max(1, vibrato));
    const float s = std::sin(std::numbers::pi_v<float> * p * swings);
    return (1.f - p) * (s < 0.f ? s * Clamp01(elasticity) : s);
}

// Scales a fixed punch by PunchWave. The wave follows from progress alone, so unlike the shakes it
// has no random path to prepare. T must support multiplication by a float.
template <typename T>
class PunchDriver final : public detail::OffsetDriver<T> {
public:
    PunchDriver(std::function<T()> get, std::function<void(T)> set, T punch, int vibrato,
                float elasticity)
        : detail::OffsetDriver<T>(std::move(get), std::move(set)),
          m_Punch(punch),
          m_Vibrato(vibrato),
          m_Elasticity(elasticity) {}

protected:
    T Offset(float progress) const override {
        return m_Punch * PunchWave(progress, m_Vibrato, m_Elasticity);
    }

private:
    T m_Punch;
    int m_Vibrato;
    float m_Elasticity;
};

}  // namespace

// The single place where this code registers a tween. The manager takes ownership of the driver,
// and the returned Tween carries just the id. target2 is a second address for the same object,
// used by Fade.
Tween Tween::Make(std::unique_ptr<detail::TweenDriver> driver, float duration, const void* target,
                  Node* link, Ease ease, const void* target2) {
    TweenManager& m = TweenManager::Require();
    return Tween(m.AddTweener(std::move(driver), duration, target, link, ease, target2));
}

// The node serves as both target and link: it can be searched for by address, and the lambdas' raw
// pointer relies on the link to end the tween with the node.
Tween Tween::Move(Node* node, Vec3 to, float duration) {
    NeedNode(node, "Move");
    return Make(Values<Vec3>([node] { return node->WorldPosition(); },
                             [node](Vec3 p) { node->SetWorldPosition(p); }, to),
                duration, node, node);
}

Tween Tween::MoveX(Node* node, float x, float duration) {
    NeedNode(node, "MoveX");
    return Make(Values<float>([node] { return node->WorldPosition().x; },
                              [node](float v) {
                                  // Reads the position afresh on each write and replaces one axis,
                                  // so another tween or game code can move y and z at the same
                                  // time. The other single-axis setters work the same way.
                                  Vec3 p = node->WorldPosition();
                                  p.x = v;
                                  node->SetWorldPosition(p);
                              },
                              x),
                duration, node, node);
}

Tween Tween::MoveY(Node* node, float y, float duration) {
    NeedNode(node, "MoveY");
    return Make(Values<float>([node] { return node->WorldPosition().y; },
                              [node](float v) {
                                  Vec3 p = node->WorldPosition();
                                  p.y = v;
                                  node->SetWorldPosition(p);
                              },
                              y),
                duration, node, node);
}

// Works in the parent's space, so the node still follows its parent while it moves. Move writes
// the world position instead.
Tween Tween::LocalMove(Node* node, Vec3 to, float duration) {
    NeedNode(node, "LocalMove");
    return Make(Values<Vec3>([node] { return node->LocalPosition(); },
                             [node](Vec3 p) { node->SetLocalPosition(p); }, to),
                duration, node, node);
}

Tween Tween::LocalMoveX(Node* node, float x, float duration) {
    NeedNode(node, "LocalMoveX");
    return Make(Values<float>([node] { return node->LocalPosition().x; },
                              [node](float v) {
                                  Vec3 p = node->LocalPosition();
                                  p.x = v;
                                  node->SetLocalPosition(p);
                              },
                              x),
                duration, node, node);
}

Tween Tween::LocalMoveY(Node* node, float y, float duration) {
    NeedNode(node, "LocalMoveY");
    return Make(Values<float>([node] { return node->LocalPosition().y; },
                              [node](float v) {
                                  Vec3 p = node->LocalPosition();
                                  p.y = v;
                                  node->SetLocalPosition(p);
                              },
                              y),
                duration, node, node);
}

// The position lives behind the caller's functions, so the link is the only node known here, and
// it doubles as the target. It is not checked for null, unlike the node in Move.
Tween Tween::MoveAnchored(Node* link, std::function<Vec2()> get, std::function<void(Vec2)> set,
                          Vec2 to, float duration) {
    NeedFn(get, "MoveAnchored", "getter");
    NeedFn(set, "MoveAnchored", "setter");
    return Make(Values<Vec2>(std::move(get), std::move(set), to), duration, link, link);
}

Tween Tween::MoveAnchoredX(Node* link, std::function<Vec2()> get, std::function<void(Vec2)> set,
                           float x, float duration) {
    NeedFn(get, "MoveAnchoredX", "getter");
    NeedFn(set, "MoveAnchoredX", "setter");
    // Both lambdas need the getter, so it is copied rather than moved. State kept inside the
    // function object itself is therefore not shared between the copies; state it refers to is.
    return Make(Values<float>([get] { return get().x; },
                              [get, set](float v) {
                                  Vec2 p = get();
                                  p.x = v;
                                  set(p);
                              },
                              x),
                duration, link, link);
}

Tween Tween::MoveAnchoredY(Node* link, std::function<Vec2()> get, std::function<void(Vec2)> set,
                           float y, float duration) {
    NeedFn(get, "MoveAnchoredY", "getter");
    NeedFn(set, "MoveAnchoredY", "setter");
    return Make(Values<float>([get] { return get().y; },
                              [get, set](float v) {
                                  // The full Vec2 is fetched and put back, so x keeps the value it
                                  // has at that moment.
                                  Vec2 p = get();
                                  p.y = v;
                                  set(p);
                              },
                              y),
                duration, link, link);
}

Tween Tween::Scale(Node* node, Vec2 to, float duration) {
    NeedNode(node, "Scale");
    return Make(Values<Vec2>([node] { return node->LocalScale(); },
                             [node](Vec2 s) { node->SetLocalScale(s); }, to),
                duration, node, node);
}

Tween Tween::Scale(Node* node, float to, float duration) {
    // The null check is left to the Vec2 overload, which reports the same factory name.
    return Scale(node, Vec2(to, to), duration);
}

Tween Tween::ScaleX(Node* node, float x, float duration) {
    NeedNode(node, "ScaleX");
    return Make(Values<float>([node] { return node->LocalScale().x; },
                              [node](float v) {
                                  // y is read at the time of the write, so ScaleX and ScaleY can
                                  // run together on one node.
                                  node->SetLocalScale({v, node->LocalScale().y});
                              },
                              x),
                duration, node, node);
}

Tween Tween::ScaleY(Node* node, float y, float duration) {
    NeedNode(node, "ScaleY");
    return Make(Values<float>([node] { return node->LocalScale().y; },
                              [node](float v) {
                                  node->SetLocalScale({node->LocalScale().x, v});
                              },
                              y),
                duration, node, node);
}

// The angle is passed on as a plain number with no wrapping here: a target of 370 stays 370 and
// does not become 10.
Tween Tween::Rotate(Node* node, float degrees, float duration) {
    NeedNode(node, "Rotate");
    return Make(Values<float>([node] { return node->WorldRotation(); },
                              [node](float r) { node->SetWorldRotation(r); }, degrees),
                duration, node, node);
}

Tween Tween::LocalRotate(Node* node, float degrees, float duration) {
    NeedNode(node, "LocalRotate");
    return Make(Values<float>([node] { return node->LocalRotation(); },
                              [node](float r) { node->SetLocalRotation(r); }, degrees),
                duration, node, node);
}

Tween Tween::Fade(AlphaTarget& target, float alpha, float duration) {
    // The lambdas keep this raw pointer. A target that is not a Component gets no link, so it has
    // to outlive the tween or have it killed first.
    AlphaTarget* t = &target;
    // A component's fade dies with its node.
    Node* link = nullptr;
    // A cross-cast: AlphaTarget and Component are separate bases of the same object, so only a
    // runtime check can tell. Such bases can also sit at different addresses, which is why two
    // target pointers are registered below.
    if (auto* component = dynamic_cast<Component*>(t)) {
        link = component->GetNode();
    }
    // Known both by the object's own address and by its AlphaTarget part.
    return Make(
        Values<float>([t] { return t->GetAlpha(); }, [t](float a) { t->SetAlpha(a); }, alpha),
        duration, dynamic_cast<const void*>(t), link, kDefaultEase, t);
}

// With neither target nor link, nothing here ties the tween to what the functions touch, so the
// caller has to keep that alive while the tween runs.
Tween Tween::To(std::function<float()> get, std::function<void(float)> set, float to,
                float duration) {
    NeedFn(get, "To", "getter");
    NeedFn(set, "To", "setter");
    return Make(Values<float>(std::move(get), std::move(set), to), duration, nullptr, nullptr);
}

Tween Tween::To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration) {
    NeedFn(get, "To", "getter");
    NeedFn(set, "To", "setter");
    return Make(Values<Vec2>(std::move(get), std::move(set), to), duration, nullptr, nullptr);
}

Tween Tween::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration) {
    NeedFn(get, "To", "getter");
    NeedFn(set, "To", "setter");
    return Make(Values<Vec3>(std::move(get), std::move(set), to), duration, nullptr, nullptr);
}

// The start value is given up front, so there is no getter, and the values reach the caller only
// through onStep.
Tween Tween::Value(float from, float to, float duration, std::function<void(float)> onStep) {
    return Make(std::make_unique<detail::ValueDriver<float>>(from, to, std::move(onStep)), duration,
                nullptr, nullptr);
}

Tween Tween::Value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> onStep) {
    return Make(std::make_unique<detail::ValueDriver<Vec2>>(from, to, std::move(onStep)), duration,
                nullptr, nullptr);
}

Tween Tween::Value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> onStep) {
    return Make(std::make_unique<detail::ValueDriver<Vec3>>(from, to, std::move(onStep)), duration,
                nullptr, nullptr);
}

Tween Tween::ShakePosition(Node* node, float duration, float strength, int vibrato,
                           float randomness, bool snapping, bool fadeOut) {
    // Equal strength on both axes; the node is checked in the overload this calls.
    return ShakePosition(node, duration, Vec2(strength, strength), vibrato, randomness, snapping,
                         fadeOut);
}

Tween Tween::ShakePosition(Node* node, float duration, Vec2 strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut) {
    NeedNode(node, "ShakePosition");
    // The duration is used twice: the driver derives its number of way points from it and Make
    // sets the length of the tween. Linear ease keeps the points evenly spaced in time, since the
    // driver already shapes the fading.
    return Make(std::make_unique<ShakePositionDriver>(node, duration, strength, vibrato, randomness,
                                                      snapping, fadeOut),
                duration, node, node, Ease::Linear);
}

Tween Tween::ShakeRotation(Node* node, float duration, float strength, int vibrato,
                           float randomness, bool fadeOut) {
    NeedNode(node, "ShakeRotation");
    return Make(std::make_unique<ShakeRotationDriver>(node, duration, strength, vibrato, randomness,
                                                      fadeOut),
                duration, node, node, Ease::Linear);
}

// punch is a displacement, not a destination: the wave ends at 0, so the node settles where it
// began. Linear ease leaves the timing to PunchWave.
Tween Tween::PunchPosition(Node* node, Vec2 punch, float duration, int vibrato, float elasticity) {
    NeedNode(node, "PunchPosition");
    return Make(std::make_unique<PunchDriver<Vec3>>([node] { return node->LocalPosition(); },
                                                    [node](Vec3 p) { node->SetLocalPosition(p); },
                                                    Vec3(punch), vibrato, elasticity),
                duration, node, node, Ease::Linear);
}

// The punch is an offset in scale units. With 0.2 and vibrato 10, the first peak near progress
// 0.05 is about 0.95 * 0.2 = 0.19.
Tween Tween::PunchScale(Node* node, Vec2 punch, float duration, int vibrato, float elasticity) {
    NeedNode(node, "PunchScale");
    return Make(std::make_unique<PunchDriver<Vec2>>([node] { return node->LocalScale(); },
                                                    [node](Vec2 s) { node->SetLocalScale(s); },
                                                    punch, vibrato, elasticity),
                duration, node, node, Ease::Linear);
}

// With a punch of 30 and vibrato 1, the offset halfway through is 0.5 * 30 = 15.
Tween Tween::PunchRotation(Node* node, float punch, float duration, int vibrato, float elasticity) {
    NeedNode(node, "PunchRotation");
    return Make(std::make_unique<PunchDriver<float>>([node] { return node->LocalRotation(); },
                                                     [node](float r) { node->SetLocalRotation(r); },
                                                     punch, vibrato, elasticity),
                duration, node, node, Ease::Linear);
}

// Uses Current rather than Require, so calling it with no manager, as during shutdown, returns 0.
// For a Fade, either of its two registered addresses can be passed.
int Tween::KillTarget(const void* target, bool complete) {
    TweenManager* m = TweenManager::Current();
    return m ? m->KillTarget(target, complete) : 0;
}

bool Tween::IsTweening(const void* target) {
    TweenManager* m = TweenManager::Current();
    return m && m->IsTweening(target);
}

}  // namespace fw
