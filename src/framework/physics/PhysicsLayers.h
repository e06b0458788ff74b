#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// Named object layers and which pairs of layers collide. A node's layer index (Node::Layer())
// is the layer of the colliders on it. Box2D filters with 16-bit category and mask words, so
// there are at most 16 layers. Layer 0 is "Default"; every other name is registered by the
// layer above (the game registers its own, e.g. "Ground"). All pairs collide until told not to.
class PhysicsLayers {
public:
    static constexpr int kMaxLayers = 16;
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;  // a query mask that takes every layer

    PhysicsLayers();

    // Index of the name, registering it as the next free index when it is new. Throws
    // std::length_error when all 16 layers are taken and std::invalid_argument for "".
    int Register(std::string_view name);
    // Index of a registered name, or -1 when it is unknown (as in Unity's NameToLayer).
    int NameToLayer(std::string_view name) const;
    // Name of a layer index, or "" when the index holds no layer.
    const std::string& LayerToName(int layer) const;
    // Query mask of the named layers; unknown names are logged as a warning and left out.
    std::uint32_t GetMask(std::initializer_list<std::string_view> names) const;
    int Count() const { return static_cast<int>(m_Names.size()); }

    // Whether colliders on layers a and b touch (symmetric). Throws std::out_of_range for an
    // index outside 0..15.
    void SetCollision(int a, int b, bool collide);
    bool GetCollision(int a, int b) const;
    // Box2D mask word of a layer: the layers it collides with.
    std::uint16_t CollisionMask(int layer) const;
    // Bumped at every matrix change so a world knows to re-filter its fixtures.
    std::uint64_t Version() const { return m_Version; }

private:
    static void CheckIndex(int layer);

    std::vector<std::string> m_Names;
    std::array<std::uint16_t, kMaxLayers> m_Matrix{};
    std::uint64_t m_Version = 0;
};

}  // namespace fw
