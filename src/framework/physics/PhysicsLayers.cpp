/*
 * Maps layer names to indices in registration order and keeps a symmetric collision matrix, one
 * 16-bit row per layer. Matrix calls accept any index in 0..15, named or not, so collision rules
 * can be set before a layer is registered.
 */
#include "framework/physics/PhysicsLayers.h"

#include <stdexcept>

#include "framework/log/Log.h"

namespace fw {

// Layer 0 exists from the start, and all pairs collide until SetCollision clears them.
PhysicsLayers::PhysicsLayers() {
    m_Names.emplace_back("Default");
    m_Matrix.fill(0xFFFF);
}

int PhysicsLayers::Register(std::string_view name) {
    if (name.empty()) {
        throw std::invalid_argument("physics layers: a layer needs a name");
    }
    // Looking the name up before the capacity check lets a known name be registered again when the
    // table is full.
    int existing = NameToLayer(name);
    if (existing >= 0) {
        return existing;
    }
    if (Count() >= kMaxLayers) {
        throw std::length_error("physics layers: cannot register '" + std::string(name) +
                                "', all 16 layers are taken");
    }
    m_Names.emplace_back(name);
    return Count() - 1;
}

int PhysicsLayers::NameToLayer(std::string_view name) const {
    for (std::size_t i = 0; i < m_Names.size(); ++i) {
        if (m_Names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const std::string& PhysicsLayers::LayerToName(int layer) const {
    static const std::string kNone;
    if (layer < 0 || layer >= Count()) {
        return kNone;
    }
    return m_Names[static_cast<std::size_t>(layer)];
}

// Layers 0 and 2 give 1 | 4 = 5; an empty list gives 0.
std::uint32_t PhysicsLayers::GetMask(std::initializer_list<std::string_view> names) const {
    std::uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        if (layer < 0) {
            Log::Warning("physics layers: unknown layer '" + std::string(n) +
                         "' left out of the mask");
            continue;
        }
        mask |= 1u << layer;
    }
    return mask;
}

void PhysicsLayers::CheckIndex(int layer) {
    if (layer < 0 || layer >= kMaxLayers) {
        throw std::out_of_range("physics layers: layer index " + std::to_string(layer) +
                                " is outside 0..15");
    }
}

void PhysicsLayers::SetCollision(int a, int b, bool collide) {
    // Both checks come before the first write, so a throw leaves the matrix unchanged.
    CheckIndex(a);
    CheckIndex(b);
    auto bitA = static_cast<std::uint16_t>(1u << a);
    auto bitB = static_cast<std::uint16_t>(1u << b);
    std::uint16_t beforeA = m_Matrix[a], beforeB = m_Matrix[b];
    // Both rows change together to stay symmetric: clearing 1 against 3 in a full matrix leaves
    // row 1 at 0xFFF7 and row 3 at 0xFFFD.
    if (collide) {
        m_Matrix[a] |= bitB;
        m_Matrix[b] |= bitA;
    } else {
        m_Matrix[a] &= static_cast<std::uint16_t>(~bitB);
        m_Matrix[b] &= static_cast<std::uint16_t>(~bitA);
    }
    // Repeating a setting leaves the version alone.
    if (beforeA != m_Matrix[a] || beforeB != m_Matrix[b]) {
        ++m_Version;
    }
}

bool PhysicsLayers::GetCollision(int a, int b) const {
    CheckIndex(a);
    CheckIndex(b);
    return (m_Matrix[a] & (1u << b)) != 0;
}

std::uint16_t PhysicsLayers::CollisionMask(int layer) const {
    CheckIndex(layer);
    return m_Matrix[layer];
}

}  // namespace fw
