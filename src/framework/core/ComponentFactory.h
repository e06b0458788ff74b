#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/core/Vector.h"

namespace fw {

class App;
class Node;

// What a component factory may need besides its own parameters. Every field may be empty;
// factories that need one say so in their error message.
struct FactoryContext {
    // The running app, or null (tools, tests that build nodes without one).
    App* app = nullptr;
    // Maps a logical asset path ("Assets/GameMain/...") to a file on disk.
    std::function<std::filesystem::path(std::string_view)> resolve;
    // Maps a layer name ("Ground") to the layer index of fw::Node. Empty: only "Default" (0) and
    // decimal numbers are known. Returns nullopt for an unknown name.
    std::function<std::optional<int>(std::string_view)> layerByName;
    // Where the description came from (a file name), for error messages only.
    std::string source;

    // The layer index of a name through layerByName (or the defaults). Throws
    // std::invalid_argument naming the layer when it is unknown.
    int LayerIndex(std::string_view name) const;
};

// The registry of component factories by type name. Content files (entity templates, layouts)
// name their components ("SpriteRenderer", "RigidBody2D") and this registry turns each such
// description into components on a node, so a new component kind is one Register call and never
// a change to the readers. The built-ins "Transform", "Tag" and "Layer" set the node's own fields.
//
// A node tree description (BuildNode) is a JSON object:
//   { "name": "Level", "active": true, "position": [x, y] or [x, y, z] (world units),
//     "rotation": degrees counter-clockwise, "scale": s or [sx, sy], "layer": "Ground" or 3,
//     "tag": "Fruit", "components": [ { "type": "SpriteRenderer", ...its parameters } ],
//     "children": [ ...node descriptions ] }
// Every key is optional; an unknown key is an error, so a typo never passes silently.
//
// The registry is process-wide and main-thread only; Reset() puts it back to the built-ins.
class ComponentFactory {
public:
    // Adds the components described by params (the whole component object, "type" included) to
    // node. Throws (any std::exception) with a clear message when the parameters are wrong.
    using Fn = std::function<void(Node&, const nlohmann::json&, const FactoryContext&)>;

    // Registers (or replaces: the last registration wins) the factory of a type name.
    // Throws std::invalid_argument on an empty name or an empty function.
    static void Register(std::string typeName, Fn fn);
    // Returns true when the type was registered.
    static bool Unregister(std::string_view typeName);
    static bool Has(std::string_view typeName);
    // Registered type names in alphabetical order.
    static std::vector<std::string> TypeNames();
    // Drops every registration except the built-ins (tests).
    static void Reset();

    // Runs the factory of typeName on node. Throws std::invalid_argument "Unknown component type
    // 'X'." when nothing is registered under that name; the factory's own exceptions pass through.
    static void Create(Node& node, std::string_view typeName, const nlohmann::json& params,
                       const FactoryContext& ctx);

    // Builds a detached node tree from a description (format above). Nodes are built inactive
    // and activated at the end, so no component is enabled half-made; activate false leaves the
    // root inactive (whatever the description says) for a caller that places the tree first.
    // Throws std::runtime_error whose message names the node path and the component at fault.
    static std::unique_ptr<Node> BuildNode(const nlohmann::json& description,
                                           const FactoryContext& ctx, bool activate = true);
};

// Typed reads for factories. Each throws std::invalid_argument naming what was expected.
// [x, y] or {"x": x, "y": y}; a single number s reads as (s, s) when uniformAllowed.
Vec2 ReadVec2(const nlohmann::json& value, bool uniformAllowed = false);
// [x, y], [x, y, z] or {"x", "y", "z"}; z defaults to 0.
Vec3 ReadVec3(const nlohmann::json& value);
// A number.
float ReadFloat(const nlohmann::json& value);
// obj[key] when present, else the fallback.
float ReadFloat(const nlohmann::json& obj, std::string_view key, float fallback);
std::string ReadString(const nlohmann::json& obj, std::string_view key, std::string fallback);
bool ReadBool(const nlohmann::json& obj, std::string_view key, bool fallback);

}  // namespace fw
