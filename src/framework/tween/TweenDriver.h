#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/core/Vector.h"

// Private to the tween module: what a tweener animates. The manager owns one driver per tween and
// only calls it after checking that the tween's linked node is still alive.
namespace fw::detail {

class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    // Reads the start value when the tween starts; relative makes the end an offset from it.
    virtual void Capture(bool relative) = 0;
    // From(): the current value becomes the end, the given one the start, and is written now.
    // Returns false when the driver cannot play backwards from a value (shakes, punches).
    virtual bool CaptureFrom(bool relative) = 0;
    // Writes the value at eased progress `eased` of a loop; `repeats` is how many whole changes
    // to add first (incremental loops).
    virtual void Apply(float eased, int repeats) = 0;
};

// Interpolation that lands exactly on b at progress 1, whatever the rounding.
template <typename T>
T LerpExact(const T& a, const T& b, float t) {
    if (t == 1.f) {
        return b;
    }
    return a + (b - a) * t;
}

// A value of type T (float, Vec2, Vec3) read and written through functions. Without a getter the
// start is fixed (value tweens).
template <typename T>
class ValueDriver final : public TweenDriver {
public:
    ValueDriver(std::function<T()> get, std::function<void(T)> set, T end)
        : m_Get(std::move(get)), m_Set(std::move(set)), m_Given(end), m_End(end) {}
    ValueDriver(T start, T end, std::function<void(T)> set)
        : m_Set(std::move(set)), m_Given(end), m_Start(start), m_End(end), m_FixedStart(true) {}

    void Capture(bool relative) override {
        if (m_FixedStart || m_FromDone) {
            return;
        }
        m_Start = m_Get();
        m_End = relative ? m_Start + m_Given : m_Given;
    }
    bool CaptureFrom(bool relative) override {
        if (m_FixedStart) {
            std::swap(m_Start, m_End);
        } else {
            T current = m_Get();
            m_End = current;
            m_Start = relative ? current + m_Given : m_Given;
        }
        m_FromDone = true;
        if (m_Set) {
            m_Set(m_Start);
        }
        return true;
    }
    void Apply(float eased, int repeats) override {
        if (!m_Set) {
            return;
        }
        if (repeats == 0) {
            m_Set(LerpExact(m_Start, m_End, eased));
            return;
        }
        T change = m_End - m_Start;
        T base = m_Start + change * static_cast<float>(repeats);
        m_Set(LerpExact(base, base + change, eased));
    }

private:
    std::function<T()> m_Get;
    std::function<void(T)> m_Set;
    T m_Given{};
    T m_Start{};
    T m_End{};
    bool m_FixedStart = false;
    bool m_FromDone = false;
};

// An offset path around the value the tween starts from (shakes and punches): the driver writes
// origin + Offset(progress) and exactly the origin at the end.
template <typename T>
class OffsetDriver : public TweenDriver {
public:
    OffsetDriver(std::function<T()> get, std::function<void(T)> set)
        : m_Get(std::move(get)), m_Set(std::move(set)) {}

    void Capture(bool) override {
        m_Origin = m_Get();
        Prepare();
    }
    bool CaptureFrom(bool) override { return false; }
    void Apply(float eased, int) override {
        m_Set(eased >= 1.f ? m_Origin : Snap(m_Origin + Offset(eased)));
    }

protected:
    virtual void Prepare() {}
    virtual T Offset(float progress) const = 0;
    virtual T Snap(T v) const { return v; }

private:
    std::function<T()> m_Get;
    std::function<void(T)> m_Set;
    T m_Origin{};
};

}  // namespace fw::detail
