/*
 * Sets up the board's collision layers and looks layer indices up by name in whichever physics
 * world is current at the time of the call.
 */
#include "game/board/BoardLayers.h"

#include "framework/physics/PhysicsLayers.h"
#include "framework/physics/PhysicsWorld.h"

namespace tavrik {

void BoardLayers::Install(fw::PhysicsLayers& layers) {
    layers.Register(Ground);
    const int hammer = layers.Register(HummerSelect);
    // Covers all possible indices, so the hammer layer's pairs with itself and with layers not
    // named yet are switched off too.
    for (int other = 0; other < fw::PhysicsLayers::kMaxLayers; ++other) {
        layers.SetCollision(hammer, other, false);
    }
}

void BoardLayers::Install(fw::PhysicsWorld& world) {
    Install(world.Layers());
}

std::optional<int> BoardLayers::Find(std::string_view name) {
    fw::PhysicsWorld* world = fw::PhysicsWorld::Current();
    if (world == nullptr) {
        return std::nullopt;
    }
    const int index = world->Layers().NameToLayer(name);
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

int BoardLayers::IndexOf(std::string_view name) {
    return Find(name).value_or(-1);
}

}  // namespace tavrik
