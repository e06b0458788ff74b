#pragma once

#include <optional>
#include <string_view>

namespace fw {
class PhysicsLayers;
class PhysicsWorld;
}  // namespace fw

namespace tavrik {

// The object layers of the board and who collides with whom. "Default" holds the fruit waiting
// to be dropped, "Ground" the container and every landed fruit (the only layer the line zones
// count), "HummerSelect" the hammer targets of landed fruits, which only the hammer's ray sees.
class BoardLayers {
public:
    static constexpr std::string_view Default = "Default";
    static constexpr std::string_view Ground = "Ground";
    static constexpr std::string_view HummerSelect = "HummerSelect";

    // Registers "Ground" and "HummerSelect" and makes "HummerSelect" collide with nothing, so
    // a hammer target never pushes or reports anything. Safe to call again.
    static void Install(fw::PhysicsLayers& layers);
    static void Install(fw::PhysicsWorld& world);

    // The index of a layer name in the current physics world (fw::PhysicsWorld::Current()),
    // or nullopt when there is no world or no such layer. Suits FactoryContext::layerByName.
    static std::optional<int> Find(std::string_view name);
    // As Find, but -1 when unknown (a node layer index that no collider uses).
    static int IndexOf(std::string_view name);
};

}  // namespace tavrik
