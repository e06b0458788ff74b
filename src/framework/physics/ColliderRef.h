#pragma once

#include <cstdint>

namespace fw {

class Collider2D;

// A weak reference to a collider that reads as null once the collider is destroyed, and keeps
// its identity after that: two refs to the same collider compare equal even when it is gone.
// Contact callbacks hand these out so a listener can forget a collider that left because it
// was destroyed (its exit event still arrives, with Get() null).
class ColliderRef {
public:
    ColliderRef() = default;
    explicit ColliderRef(const Collider2D* collider);
    // The collider, or null when it was destroyed (or the ref is empty).
    Collider2D* Get() const;
    Collider2D* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ColliderRef&) const = default;
    // True for a ref made from a collider, alive or not.
    bool IsSet() const { return m_Generation != 0; }

private:
    std::uint32_t m_Index = 0;
    std::uint32_t m_Generation = 0;  // 0: the empty ref
};

}  // namespace fw
