/*
 * Turns JSON descriptions into node trees, looking up each component's type name in one registry
 * that is shared by the whole process. BuildNode makes an inactive root, and Fill then walks the
 * description depth first: keys are checked, the node's own fields set, components created, and
 * children built the same way. The Read helpers and Create report bad input as
 * std::invalid_argument; Fill catches it and rethrows a std::runtime_error that adds the node path
 * and the component's index and type. The readers at the end serve both this code and component
 * factories.
 */
#include "framework/core/ComponentFactory.h"

#include <charconv>
#include <map>
#include <stdexcept>

#include "framework/scene/Node.h"

namespace fw {

using nlohmann::json;

namespace {

std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// Used for a node description as well as for a "Transform" component, since both carry the same
// keys. A missing key leaves the node's current value alone, so a "Transform" component that gives
// only "rotation" keeps the position set by the node's own keys.
void ApplyTransform(Node& node, const json& params) {
    if (auto it = params.find("position"); it != params.end()) {
        node.SetLocalPosition(ReadVec3(*it));
    }
    if (auto it = params.find("rotation"); it != params.end()) {
        node.SetLocalRotation(ReadFloat(*it));
    }
    if (auto it = params.find("scale"); it != params.end()) {
        // A single number is accepted here, so "scale": 2 reads as (2, 2).
        node.SetLocalScale(ReadVec2(*it, true));
    }
}

void ApplyTag(Node& node, const json& value) {
    if (!value.is_string()) {
        throw std::invalid_argument("\"tag\" must be a string");
    }
    node.SetTag(value.get<std::string>());
}

// An integer goes to the node as an index without a lookup; a string is resolved through the
// context. A fractional number such as 3.5 is neither and throws.
void ApplyLayer(Node& node, const json& value, const FactoryContext& ctx) {
    if (value.is_number_integer()) {
        node.SetLayer(value.get<int>());
    } else if (value.is_string()) {
        node.SetLayer(ctx.LayerIndex(value.get<std::string>()));
    } else {
        throw std::invalid_argument("\"layer\" must be a layer name or an index");
    }
}

// The returned reference points into params, so it is valid only as long as params is. The type
// argument serves the error message alone.
const json& Required(const json& params, const char* key, const char* type) {
    auto it = params.find(key);
    if (it == params.end()) {
        throw std::invalid_argument(std::string("component \"") + type + "\" needs \"" + key +
                                    "\"");
    }
    return *it;
}

using Registry = std::map<std::string, ComponentFactory::Fn, std::less<>>;

// Builds a new map on every call, which lets Reset reuse it to discard registrations without
// tracking which entries were built in.
Registry Builtins() {
    Registry r;
    r["Transform"] = [](Node& node, const json& params, const FactoryContext&) {
        ApplyTransform(node, params);
    };
    r["Tag"] = [](Node& node, const json& params, const FactoryContext&) {
        ApplyTag(node, Required(params, "tag", "Tag"));
    };
    r["Layer"] = [](Node& node, const json& params, const FactoryContext& ctx) {
        ApplyLayer(node, Required(params, "layer", "Layer"), ctx);
    };
    return r;
}

Registry& GetRegistry() {
    // Constructed on the first call, so a Register call made during static initialization
    // elsewhere still finds a registry that holds the built-ins.
    static Registry registry = Builtins();
    return registry;
}

// Runs before the node exists, so its errors can name only the parent's path; the root has none
// and is reported as under '/'. It also proves that desc is an object, which Fill relies on when
// it iterates the keys.
std::string NodeName(const json& desc, const std::string& parentPath) {
    auto where = [&] { return "node under " + Quote(parentPath.empty() ? "/" : parentPath); };
    if (!desc.is_object()) {
        throw std::runtime_error(where() + ": a node must be a JSON object");
    }
    try {
        return ReadString(desc, "name", "Node");
    } catch (const std::exception& e) {
        throw std::runtime_error(where() + ": " + e.what());
    }
}

// Fills a node that sits inactive in its hierarchy (an inactive root, or a child of one), so
// components are attached without being enabled half-made. The node's own active flag is set
// last; the caller activates the root.
void Fill(Node& node, const json& desc, const FactoryContext& ctx, const std::string& path,
          bool& active) {
    auto fail = [&](const std::string& what) -> std::runtime_error {
        return std::runtime_error("node " + Quote(path) + ": " + what);
    };
    try {
        // The key check comes before any change to the node, so a misspelled key is reported
        // before a factory has run for this node.
        for (auto it = desc.begin(); it != desc.end(); ++it) {
            const std::string& key = it.key();
            if (key != "name" && key != "active" && key != "position" && key != "rotation" &&
                key != "scale" && key != "layer" && key != "tag" && key != "components" &&
                key != "children") {
                throw std::invalid_argument("unknown key \"" + key + "\"");
            }
        }
        // Transform, tag and layer are set ahead of the components, so a factory already sees the
        // node's described values.
        ApplyTransform(node, desc);
        if (auto it = desc.find("tag"); it != desc.end()) {
            ApplyTag(node, *it);
        }
        if (auto it = desc.find("layer"); it != desc.end()) {
            ApplyLayer(node, *it, ctx);
        }
        // Only read here, not applied: the caller passes it to SetActive once this call has
        // returned and the whole subtree is in place.
        active = ReadBool(desc, "active", true);
    } catch (const std::exception& e) {
        throw fail(e.what());
    }

    if (auto it = desc.find("components"); it != desc.end()) {
        if (!it->is_array()) {
            throw fail("\"components\" must be an array");
        }
        // Components are created in array order and before the children, so a factory can count on
        // earlier entries but not on the described child nodes.
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& c = (*it)[i];
            // The object test must come first, because only an object can be searched for "type";
            // the next condition repeats it before the iterator is dereferenced.
            auto type = c.is_object() ? c.find("type") : c.end();
            if (!c.is_object() || type == c.end() || !type->is_string()) {
                throw fail("component " + std::to_string(i) +
                           " must be an object with a string \"type\"");
            }
            std::string typeName = type->get<std::string>();
            try {
                ComponentFactory::Create(node, typeName, c, ctx);
            } catch (const std::exception& e) {
                throw fail("component " + std::to_string(i) + " (" + typeName + "): " + e.what());
            }
        }
    }
    if (auto it = desc.find("children"); it != desc.end()) {
        if (!it->is_array()) {
            throw fail("\"children\" must be an array");
        }
        for (const json& childDesc : *it) {
            std::string name = NodeName(childDesc, path);
            Node* child = node.CreateChild(name);
            bool childActive = true;
            // This recursion stays outside any try block, so an error is wrapped once, by the node
            // where it occurred. A bad first component in child B of root A reads "node 'A/B':
            // component 0 (...): ...", without another prefix for A.
            Fill(*child, childDesc, ctx, path + "/" + name, childActive);
            child->SetActive(childActive);
        }
    }
}

}  // namespace

// The context's own mapping is asked first and may therefore redefine even "Default" or a numeric
// name; the fixed rules apply only when it is empty or returns nullopt.
int FactoryContext::LayerIndex(std::string_view name) const {
    if (layerByName) {
        if (auto index = layerByName(name)) {
            return *index;
        }
    }
    if (name == "Default") {
        return 0;
    }
    int value = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    // The whole name must be consumed: "12" gives 12, while "12a" stops early and is rejected. A
    // number too large for int sets ec and ends in the same exception.
    if (ec == std::errc() && end == name.data() + name.size() && !name.empty()) {
        return value;
    }
    throw std::invalid_argument("Unknown layer " + Quote(name) + ".");
}

void ComponentFactory::Register(std::string typeName, Fn fn) {
    if (typeName.empty()) {
        throw std::invalid_argument("Component type name is empty.");
    }
    if (!fn) {
        throw std::invalid_argument("Component factory of " + Quote(typeName) + " is empty.");
    }
    GetRegistry()[std::move(typeName)] = std::move(fn);
}

bool ComponentFactory::Unregister(std::string_view typeName) {
    auto& r = GetRegistry();
    // The map's transparent comparator lets a string_view be looked up without building a
    // std::string.
    auto it = r.find(typeName);
    if (it == r.end()) {
        return false;
    }
    r.erase(it);
    return true;
}

bool ComponentFactory::Has(std::string_view typeName) {
    return GetRegistry().count(typeName) != 0;
}

std::vector<std::string> ComponentFactory::TypeNames() {
    std::vector<std::string> names;
    for (const auto& [name, fn] : GetRegistry()) {
        names.push_back(name);
    }
    // The order comes from the map, which keeps its keys sorted.
    return names;
}

void ComponentFactory::Reset() {
    GetRegistry() = Builtins();
}

void ComponentFactory::Create(Node& node, std::string_view typeName, const json& params,
                              const FactoryContext& ctx) {
    auto& r = GetRegistry();
    auto it = r.find(typeName);
    if (it == r.end()) {
        throw std::invalid_argument("Unknown component type " + Quote(typeName) + ".");
    }
    // Copy: a factory may register further types while it runs.
    Fn fn = it->second;
    fn(node, params, ctx);
}

std::unique_ptr<Node> ComponentFactory::BuildNode(const json& description,
                                                  const FactoryContext& ctx, bool activate) {
    std::string name = NodeName(description, {});
    // The tree is owned here while it is filled, so an exception from Fill destroys the partly
    // built root instead of leaking it.
    auto root = std::make_unique<Node>(name);
    root->SetActive(false);
    bool active = true;
    Fill(*root, description, ctx, name, active);
    // Both flags must agree: a description with "active": false stays inactive even when activate
    // is true.
    root->SetActive(active && activate);
    return root;
}

Vec2 ReadVec2(const json& value, bool uniformAllowed) {
    if (value.is_number()) {
        if (!uniformAllowed) {
            throw std::invalid_argument("expected [x, y], got a single number");
        }
        float s = value.get<float>();
        return {s, s};
    }
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
        return {value[0].get<float>(), value[1].get<float>()};
    }
    // Exactly two keys are required, so an object that also has a "z" is refused rather than
    // losing that value. Testing contains first matters because operator[] on a const json must
    // not be given a missing key.
    if (value.is_object() && value.size() == 2 && value.contains("x") && value.contains("y") &&
        value["x"].is_number() && value["y"].is_number()) {
        return {value["x"].get<float>(), value["y"].get<float>()};
    }
    throw std::invalid_argument("expected [x, y], got " + value.dump());
}

Vec3 ReadVec3(const json& value) {
    // An array of the right length with a non-number in it falls through to the final throw, so
    // every malformed array gets the same message.
    if (value.is_array() && (value.size() == 2 || value.size() == 3)) {
        bool numbers = true;
        for (const json& v : value) {
            numbers = numbers && v.is_number();
        }
        if (numbers) {
            return {value[0].get<float>(), value[1].get<float>(),
                    value.size() == 3 ? value[2].get<float>() : 0.f};
        }
    }
    if (value.is_object() && value.contains("x") && value.contains("y")) {
        // Only "z" can actually be absent here, since "x" and "y" were checked above; [1, 2] and
        // {"x": 1, "y": 2} both give (1, 2, 0).
        auto num = [&](const char* k) {
            auto it = value.find(k);
            if (it == value.end()) {
                return 0.f;
            }
            if (!it->is_number()) {
                throw std::invalid_argument("expected [x, y, z], got " + value.dump());
            }
            return it->get<float>();
        };
        if (value.size() <= 3) {
            return {num("x"), num("y"), num("z")};
        }
    }
    throw std::invalid_argument("expected [x, y, z], got " + value.dump());
}

// Integers count as numbers too, so 3 and 3.0 read the same.
float ReadFloat(const json& value) {
    if (!value.is_number()) {
        throw std::invalid_argument("expected a number, got " + value.dump());
    }
    return value.get<float>();
}

// The fallback covers only an absent key. A key that is present with the wrong type, null
// included, throws, and ReadString and ReadBool follow the same rule.
float ReadFloat(const json& obj, std::string_view key, float fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        return fallback;
    }
    if (!it->is_number()) {
        throw std::invalid_argument("\"" + std::string(key) + "\" must be a number");
    }
    return it->get<float>();
}

std::string ReadString(const json& obj, std::string_view key, std::string fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        return fallback;
    }
    if (!it->is_string()) {
        throw std::invalid_argument("\"" + std::string(key) + "\" must be a string");
    }
    return it->get<std::string>();
}

bool ReadBool(const json& obj, std::string_view key, bool fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        return fallback;
    }
    // Numbers are not converted, so 0 and 1 are rejected.
    if (!it->is_boolean()) {
        throw std::invalid_argument("\"" + std::string(key) + "\" must be true or false");
    }
    return it->get<bool>();
}

}  // namespace fw
