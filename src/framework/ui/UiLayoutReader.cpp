/*
 * Turns a JSON layout description into a tree of nodes with their UI components. BuildNode works
 * depth first: it makes a node, fills its built-in components through the Read methods, builds the
 * children, then creates the custom components and the logic, and sets the active flag at the end.
 * References from one node to another are queued as closures in m_Links and run by BuildRoot when
 * the tree is complete. The value helpers report bad input as FieldError; Field prefixes the field
 * name on the way up, and BuildNode turns the result into a UiLayoutError with the source and the
 * node path.
 */
#include "framework/ui/UiLayoutReader.h"

#include <functional>
#include <map>
#include <vector>

#include "framework/render/Animation.h"
#include "framework/render/Color.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/ui/Button.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/Image.h"
#include "framework/ui/LayoutGroup.h"
#include "framework/ui/RawImage.h"
#include "framework/ui/RectMask.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/ScrollView.h"
#include "framework/ui/Slider.h"
#include "framework/ui/Text.h"
#include "framework/ui/Toggle.h"
#include "framework/ui/UiLayoutSource.h"
#include "framework/ui/UiParticleSystem.h"
#include "framework/ui/UiSpriteCache.h"

namespace fw {

namespace {

using json = nlohmann::json;

// A field that cannot be read; the reader adds the file and the node path.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws the internal error type, so it must be reached from inside one of the try blocks in
// BuildNode. Those blocks are what add the source and the node path; outside them a FieldError
// would leave the reader without either.
[[noreturn]] void Fail(const std::string& message) {
    throw FieldError(message);
}

// Compares each key of the object with the list of known names and fails on the first stranger, so
// a misspelt optional field stops the build and does not silently fall back to its default. A new
// field must be added to the matching list as well as to the code that reads it. An empty object
// passes.
void CheckKeys(const json& obj, std::initializer_list<std::string_view> known,
               const std::string& what) {
    if (!obj.is_object()) {
        Fail(what + " must be an object");
    }
    for (const auto& [key, value] : obj.items()) {
        bool ok = false;
        for (std::string_view k : known) {
            ok = ok || key == k;
        }
        if (!ok) {
            Fail(what + ": unknown field '" + key + "'");
        }
    }
}

// Runs one read and puts the field name in front of whatever error it raises. Calls nest, so a bad
// anchor in a rect reads "field 'rect': field 'anchor': ...". Errors of the JSON library and of
// other called code that derive from std::exception are folded into FieldError too, which is why
// helpers may use at() or value() without their own checks. The return type follows the callable,
// so it also works for one that returns nothing.
template <typename Fn>
auto Field(const std::string& name, Fn&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const FieldError& e) {
        throw FieldError("field '" + name + "': " + e.what());
    } catch (const std::exception& e) {
        throw FieldError("field '" + name + "': " + e.what());
    }
}

// Accepts integers and fractions alike, but not numbers written as text. Callers that need an int
// cast the result, which cuts the fraction: 2.9 becomes 2 and -2.9 becomes -2.
float Number(const json& v) {
    if (!v.is_number()) {
        Fail("expected a number, got " + v.dump());
    }
    return v.get<float>();
}

// Strict on purpose of type: 0, 1 and "true" are refused, since only a JSON boolean passes.
bool Bool(const json& v) {
    if (!v.is_boolean()) {
        Fail("expected true or false, got " + v.dump());
    }
    return v.get<bool>();
}

std::string String(const json& v) {
    if (!v.is_string()) {
        Fail("expected a text, got " + v.dump());
    }
    return v.get<std::string>();
}

// The flag is passed on to ReadVec2 and is off by default; callers turn it on for fields such as
// scale and spacing, where one number may stand for both parts.
Vec2 Pair(const json& v, bool uniformAllowed = false) {
    return ReadVec2(v, uniformAllowed);
}

// Text goes to the hex parser of Color; an array is taken part by part. The array values are
// stored unscaled, and a missing fourth part means an alpha of 1, so [1, 0.5, 0] gives r 1, g 0.5,
// b 0, a 1. Arrays of other lengths fall through to the error.
Color ColorOf(const json& v) {
    if (v.is_string()) {
        return Color::FromHex(v.get<std::string>());
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        return Color{Number(v[0]), Number(v[1]), Number(v[2]), v.size() == 4 ? Number(v[3]) : 1.f};
    }
    Fail("expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]), got " + v.dump());
}

// Looks the text up exactly, so upper and lower case matter. On a miss the error lists the
// accepted names taken from the same map, in the map's sorted order, so a name added to a table
// shows up in the message without further work.
template <typename E>
E Enum(const json& v, const std::map<std::string, E, std::less<>>& names) {
    const std::string s = String(v);
    auto it = names.find(s);
    if (it == names.end()) {
        std::string list;
        for (const auto& [k, e] : names) {
            list += (list.empty() ? "\"" : ", \"") + k + "\"";
        }
        Fail("unknown value \"" + s + "\" (expected one of " + list + ")");
    }
    return it->second;
}

// Several names share one value: "left" is the same as "middle-left", "top" the same as
// "upper-center", and "center" the same as "middle-center". The table is static, so it is built on
// the first call and reused.
TextAnchor AnchorOf(const json& v) {
    static const std::map<std::string, TextAnchor, std::less<>> names{
        {"upper-left", TextAnchor::UpperLeft},     {"upper-center", TextAnchor::UpperCenter},
        {"upper-right", TextAnchor::UpperRight},   {"middle-left", TextAnchor::MiddleLeft},
        {"center", TextAnchor::MiddleCenter},      {"middle-center", TextAnchor::MiddleCenter},
        {"middle-right", TextAnchor::MiddleRight}, {"lower-left", TextAnchor::LowerLeft},
        {"lower-center", TextAnchor::LowerCenter}, {"lower-right", TextAnchor::LowerRight},
        {"left", TextAnchor::MiddleLeft},          {"right", TextAnchor::MiddleRight},
        {"top", TextAnchor::UpperCenter},          {"bottom", TextAnchor::LowerCenter}};
    return Enum(v, names);
}

LayoutFit FitOf(const json& v) {
    static const std::map<std::string, LayoutFit, std::less<>> names{
        {"none", LayoutFit::None},
        {"horizontal", LayoutFit::Horizontal},
        {"vertical", LayoutFit::Vertical},
        {"both", LayoutFit::Both}};
    return Enum(v, names);
}

// Takes three forms. A number sets all four sides, so 8 gives 8 everywhere. A list is read in the
// order left, right, top, bottom, so [4, 4, 10, 0] gives 10 at the top and 0 at the bottom. An
// object may name some of the sides.
UiPadding PaddingOf(const json& v) {
    UiPadding p;
    if (v.is_number()) {
        p.left = p.right = p.top = p.bottom = Number(v);
    } else if (v.is_array() && v.size() == 4) {
        p = {Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])};
    } else if (v.is_object()) {
        CheckKeys(v, {"left", "right", "top", "bottom"}, "padding");
        // A side left out counts as 0. A side of the wrong type makes value() throw a JSON error,
        // which the Field call around the padding turns into a field error.
        p.left = v.value("left", 0.f);
        p.right = v.value("right", 0.f);
        p.top = v.value("top", 0.f);
        p.bottom = v.value("bottom", 0.f);
    } else {
        Fail("expected a number, [left, right, top, bottom] or an object, got " + v.dump());
    }
    return p;
}

// A plain text names a handler without an argument; the object form can add one. The argument is
// kept as raw JSON of any type and is not checked here.
UiHandlerBinding BindingOf(const json& v) {
    UiHandlerBinding b;
    if (v.is_string()) {
        b.name = v.get<std::string>();
    } else if (v.is_object()) {
        CheckKeys(v, {"handler", "arg"}, "binding");
        // at() throws when "handler" is absent, and the caller's Field call reports it.
        b.name = String(v.at("handler"));
        if (v.contains("arg")) {
            b.argument = v.at("arg");
        }
    } else {
        Fail("expected a handler name or {\"handler\": name, \"arg\": value}, got " + v.dump());
    }
    // Checked after both forms are read, so neither "" nor an object with an empty handler yields
    // a binding without a name.
    if (b.name.empty()) {
        Fail("the handler name is empty");
    }
    return b;
}

// A pair of anchor corners as fractions of the parent: equal corners pin the rect to a point,
// different ones make it follow the parent along that axis.
struct Anchors {
    Vec2 min;
    Vec2 max;
};

// Here y grows upwards: "top" has y 1 and "bottom" has y 0. The plain names put both corners on
// one point, while the "-stretch" names span one axis: "top-stretch" runs from (0, 1) to (1, 1),
// the full width along the top edge. Only "stretch" spans both axes.
Anchors AnchorPreset(const json& v) {
    static const std::map<std::string, Anchors, std::less<>> names{
        {"stretch", {{0.f, 0.f}, {1.f, 1.f}}},
        {"center", {{0.5f, 0.5f}, {0.5f, 0.5f}}},
        {"top", {{0.5f, 1.f}, {0.5f, 1.f}}},
        {"bottom", {{0.5f, 0.f}, {0.5f, 0.f}}},
        {"left", {{0.f, 0.5f}, {0.f, 0.5f}}},
        {"right", {{1.f, 0.5f}, {1.f, 0.5f}}},
        {"top-left", {{0.f, 1.f}, {0.f, 1.f}}},
        {"top-right", {{1.f, 1.f}, {1.f, 1.f}}},
        {"bottom-left", {{0.f, 0.f}, {0.f, 0.f}}},
        {"bottom-right", {{1.f, 0.f}, {1.f, 0.f}}},
        {"top-stretch", {{0.f, 1.f}, {1.f, 1.f}}},
        {"bottom-stretch", {{0.f, 0.f}, {1.f, 0.f}}},
        {"middle-stretch", {{0.f, 0.5f}, {1.f, 0.5f}}},
        {"left-stretch", {{0.f, 0.f}, {0.f, 1.f}}},
        {"right-stretch", {{1.f, 0.f}, {1.f, 1.f}}},
        {"center-stretch", {{0.5f, 0.f}, {0.5f, 1.f}}}};
    return Enum(v, names);
}

// Holds the state of one build. The closures in m_Links keep raw pointers to nodes and components
// and also to the Builder itself, so they are valid only while both the tree and this object
// exist. The list is not cleared after use, so each Builder serves a single BuildRoot call.
class Builder {
public:
    // The context is kept by reference and must outlive the Builder, while the document is shared.
    Builder(std::shared_ptr<const json> document, const UiLayoutContext& ctx)
        : m_Document(std::move(document)), m_Ctx(ctx) {}

    // Builds the tree first and then runs the queued links in the order they were added, a
    // parent's before those of its children. By then the custom components and the logic have been
    // created, so their creation cannot count on toggle graphics, slider rects or scroll content
    // being set. If a node fails to build, the exception leaves before the links run, and the
    // partial tree is freed by its owning pointers.
    std::unique_ptr<Node> BuildRoot(const json& description) {
        auto node = BuildNode(description, "");
        // Bindings between nodes are resolved once the whole tree exists.
        for (auto& link : m_Links) {
            try {
                link();
            } catch (const UiLayoutError&) {
                throw;
            }
        }
        return node;
    }

private:
    // Gives the final form of a message, for example "menu: node 'Root/Play': field 'button': ..."
    // for a source named menu.
    [[noreturn]] void Error(const std::string& path, const std::string& message) const {
        throw UiLayoutError(m_Ctx.source + ": node '" + path + "': " + message);
    }

    // Looks up a path relative to the node that carries the field, not to the root. The other two
    // texts serve only the error: nodePath is the full path of that node and field is a label such
    // as "toggle/on". The result is not null, because a miss throws.
    Node* Resolve(Node& from, const std::string& path, const std::string& nodePath,
                  const std::string& field) const {
        Node* target = from.Find(path);
        if (!target) {
            Error(nodePath, "field '" + field + "': no child at '" + path + "'");
        }
        return target;
    }

    // Builds one node with everything below it and hands over ownership. The steps depend on their
    // order: the name first, because error paths need it, then the built-in components, the
    // children, the custom components with the logic, and the active flag. Each lookup with []
    // sits behind contains(), since reading an absent key of a const JSON object with [] is
    // undefined behaviour.
    std::unique_ptr<Node> BuildNode(const json& d, const std::string& parentPath) {
        if (!d.is_object()) {
            // The node has no name of its own yet, so the error carries the path of its parent,
            // which is empty for the root.
            Error(parentPath, "a node must be an object, got " + d.dump());
        }
        std::string name = "Node";
        if (d.contains("name")) {
            if (!d["name"].is_string()) {
                Error(parentPath, "field 'name': expected a text");
            }
            name = d["name"].get<std::string>();
        }
        // Paths start with the root's name: a node "Play" under "Root" gets "Root/Play". Siblings
        // with the same name, or several unnamed ones that all become "Node", share one path in
        // error messages.
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        auto node = std::make_unique<Node>(name);
        node->SetActive(false);  // activated last, so nothing enables half-made
        bool active = true;
        try {
            CheckKeys(d,
                      {"name",       "active",     "tag",      "rect",   "canvas",    "canvasGroup",
                       "mask",       "image",      "rawImage", "text",   "button",    "toggle",
                       "slider",     "scrollView", "grid",     "layout", "particles", "animation",
                       "components", "logic",      "children"},
                      "node");
            // The flag is only read here and applied at the end of the method. When absent, the
            // node becomes active.
            if (d.contains("active")) {
                active = Field("active", [&] { return Bool(d["active"]); });
            }
            if (d.contains("tag")) {
                node->SetTag(Field("tag", [&] { return String(d["tag"]); }));
            }
            // Keeps the link from the node to the JSON it was made from. The raw pointer to d is
            // valid only while the document holding it lives, so the shared document is handed
            // over with it.
            node->AddComponent<UiLayoutSource>(m_Document, &d, m_Ctx.source);
            // Runs for every node, with or without a "rect" field, and before the other components
            // are added, so each node has a RectTransform.
            ReadRect(*node, d);
            if (d.contains("canvas")) {
                Field("canvas", [&] { ReadCanvas(*node, d["canvas"]); });
            }
            if (d.contains("canvasGroup")) {
                Field("canvasGroup", [&] { ReadCanvasGroup(*node, d["canvasGroup"]); });
            }
            // The value is checked even when it is false; false then adds no component, the same
            // as leaving the field out.
            if (d.contains("mask") && Field("mask", [&] { return Bool(d["mask"]); })) {
                node->AddComponent<RectMask>();
            }
            if (d.contains("image")) {
                Field("image", [&] { ReadImage(*node, d["image"]); });
            }
            if (d.contains("rawImage")) {
                Field("rawImage", [&] { ReadRawImage(*node, d["rawImage"]); });
            }
            if (d.contains("text")) {
                Field("text", [&] { ReadText(*node, d["text"]); });
            }
            if (d.contains("button")) {
                Field("button", [&] { ReadButton(*node, d["button"]); });
            }
            if (d.contains("toggle")) {
                // Toggle, slider and scroll view also receive the path, because their links run
                // later and must still be able to name this node in an error.
                Field("toggle", [&] { ReadToggle(*node, d["toggle"], path); });
            }
            if (d.contains("slider")) {
                Field("slider", [&] { ReadSlider(*node, d["slider"], path); });
            }
            if (d.contains("scrollView")) {
                Field("scrollView", [&] { ReadScrollView(*node, d["scrollView"], path); });
            }
            if (d.contains("grid")) {
                Field("grid", [&] { ReadGrid(*node, d["grid"]); });
            }
            if (d.contains("layout")) {
                Field("layout", [&] { ReadLayout(*node, d["layout"]); });
            }
            if (d.contains("particles")) {
                Field("particles", [&] { ReadParticles(*node, d["particles"]); });
            }
            if (d.contains("animation")) {
                Field("animation", [&] { ReadAnimation(*node, d["animation"]); });
            }
        } catch (const FieldError& e) {
            Error(path, e.what());
        }
        // This part stays outside the try blocks: a child reports its own failure as a
        // UiLayoutError with the deeper path, and nothing needs to be added on the way up.
        if (d.contains("children")) {
            if (!d["children"].is_array()) {
                Error(path, "field 'children': expected a list of nodes");
            }
            for (const json& child : d["children"]) {
                node->AddChild(BuildNode(child, path));
            }
        }
        // Components and the logic come last: they may look at the children.
        try {
            if (d.contains("components")) {
                const json& list = d["components"];
                if (!list.is_array()) {
                    Fail("field 'components': expected a list");
                }
                for (const json& c : list) {
                    // The type must be known to be a text before it is read, because it also
                    // becomes part of the field name, as in "components/Timer" for a type Timer.
                    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                        Fail("field 'components': each component needs a \"type\" text");
                    }
                    const std::string type = c["type"].get<std::string>();
                    // The factory receives the whole object, "type" included. Its other fields are
                    // not checked against a list here, since they differ from type to type.
                    Field("components/" + type,
                          [&] { ComponentFactory::Create(*node, type, c, m_Ctx.factory); });
                }
            }
            // Created after the whole component list, so the logic can find those components on
            // its node. Unlike "components", this field takes a single object.
            if (d.contains("logic")) {
                const json& logic = d["logic"];
                if (!logic.is_object() || !logic.contains("type") || !logic["type"].is_string()) {
                    Fail("field 'logic': expected {\"type\": name, ...}");
                }
                const std::string type = logic["type"].get<std::string>();
                Field("logic",
                      [&] { ComponentFactory::Create(*node, type, logic, m_Ctx.factory); });
            }
        } catch (const FieldError& e) {
            Error(path, e.what());
        }
        node->SetActive(active);
        return node;
    }

    // No "rect" means the node fills its parent. Once a "rect" is given, even an empty one, that
    // stretch is not applied and the fields present are set one after the other, with the later
    // ones building on the earlier.
    void ReadRect(Node& node, const json& d) {
        RectTransform& r = *node.AddComponent<RectTransform>();
        if (!d.contains("rect")) {
            r.StretchToParent();
            return;
        }
        Field("rect", [&] {
            const json& v = d["rect"];
            CheckKeys(v,
                      {"anchor", "anchorMin", "anchorMax", "pivot", "size", "pos", "offsetMin",
                       "offsetMax", "scale", "rotation", "z"},
                      "rect");
            // Starts from a zero size, so a rect that gives no "size" does not keep the size delta
            // a new RectTransform comes with.
            r.SetSizeDelta({});
            if (v.contains("anchor")) {
                const Anchors a = Field("anchor", [&] { return AnchorPreset(v["anchor"]); });
                r.SetAnchors(a.min, a.max);
            }
            // Read after the preset, so a single corner can replace half of it: "anchor": "top"
            // with "anchorMin": [0, 1] leaves the minimum at (0, 1) and the maximum at (0.5, 1).
            if (v.contains("anchorMin")) {
                r.SetAnchorMin(Field("anchorMin", [&] { return Pair(v["anchorMin"]); }));
            }
            if (v.contains("anchorMax")) {
                r.SetAnchorMax(Field("anchorMax", [&] { return Pair(v["anchorMax"]); }));
            }
            if (v.contains("pivot")) {
                r.SetPivot(Field("pivot", [&] { return Pair(v["pivot"]); }));
            }
            if (v.contains("size")) {
                r.SetSizeDelta(Field("size", [&] { return Pair(v["size"]); }));
            }
            if (v.contains("pos")) {
                r.SetAnchoredPosition(Field("pos", [&] { return Pair(v["pos"]); }));
            }
            // The offsets come after anchors, pivot, size and position, so where they describe the
            // same edges they have the last word.
            if (v.contains("offsetMin")) {
                r.SetOffsetMin(Field("offsetMin", [&] { return Pair(v["offsetMin"]); }));
            }
            if (v.contains("offsetMax")) {
                r.SetOffsetMax(Field("offsetMax", [&] { return Pair(v["offsetMax"]); }));
            }
            // Scale, rotation and z are set on the node itself and not on the RectTransform. One
            // number may be allowed for scale, as the flag shows.
            if (v.contains("scale")) {
                node.SetLocalScale(Field("scale", [&] { return Pair(v["scale"], true); }));
            }
            if (v.contains("rotation")) {
                node.SetLocalRotation(Field("rotation", [&] { return Number(v["rotation"]); }));
            }
            if (v.contains("z")) {
                // Reads the current position back and changes only z, so x and y stay as the steps
                // above left them.
                Vec3 p = node.LocalPosition();
                p.z = Field("z", [&] { return Number(v["z"]); });
                node.SetLocalPosition(p);
            }
        });
    }

    // Both forms turn sorting override on first. A bare number is the short form and sets only the
    // order, so 5 means order 5 with override on. The object form uses order 0 when none is given
    // and can switch the override off again.
    void ReadCanvas(Node& node, const json& v) {
        Canvas& c = *node.AddComponent<Canvas>();
        c.SetOverrideSorting(true);
        if (v.is_number()) {
            c.SetSortingOrder(v.get<int>());
            return;
        }
        CheckKeys(v, {"sortingOrder", "override"}, "canvas");
        c.SetSortingOrder(v.value("sortingOrder", 0));
        if (v.contains("override")) {
            c.SetOverrideSorting(Bool(v["override"]));
        }
    }

    // Fields left out are not touched, so the component keeps its own defaults.
    void ReadCanvasGroup(Node& node, const json& v) {
        CheckKeys(v, {"alpha", "interactable", "blocksRaycasts"}, "canvasGroup");
        CanvasGroup& g = *node.AddComponent<CanvasGroup>();
        if (v.contains("alpha")) {
            g.SetAlpha(Number(v["alpha"]));
        }
        if (v.contains("interactable")) {
            g.SetInteractable(Bool(v["interactable"]));
        }
        if (v.contains("blocksRaycasts")) {
            g.SetBlocksRaycasts(Bool(v["blocksRaycasts"]));
        }
    }

    // Without a sprite cache in the context the result is null and the build goes on, so a layout
    // can be built without graphics. The callers have already checked that the name is a text.
    std::shared_ptr<const UiSprite> SpriteNamed(const std::string& name) {
        if (!m_Ctx.sprites) {
            return nullptr;
        }
        return m_Ctx.sprites->Get(name);
    }

    // Each field is optional and leaves the Image default in place when absent. The value tables
    // sit next to their fields as static maps, so they are built once and not for each image.
    void ReadImage(Node& node, const json& v) {
        CheckKeys(v,
                  {"sprite", "color", "type", "fillMethod", "fillOrigin", "fillAmount", "clockwise",
                   "preserveAspect", "nativeSize", "cornerRadius", "material", "raycastTarget"},
                  "image");
        Image& img = *node.AddComponent<Image>();
        if (v.contains("sprite")) {
            img.SetSprite(Field("sprite", [&] { return SpriteNamed(String(v["sprite"])); }));
        }
        if (v.contains("color")) {
            img.SetColor(Field("color", [&] { return ColorOf(v["color"]); }));
        }
        if (v.contains("type")) {
            static const std::map<std::string, ImageType, std::less<>> names{
                {"simple", ImageType::Simple},
                {"sliced", ImageType::Sliced},
                {"filled", ImageType::Filled}};
            img.SetType(Field("type", [&] { return Enum(v["type"], names); }));
        }
        if (v.contains("fillMethod")) {
            static const std::map<std::string, FillMethod, std::less<>> names{
                {"horizontal", FillMethod::Horizontal},
                {"vertical", FillMethod::Vertical},
                {"radial", FillMethod::Radial360}};
            img.SetFillMethod(Field("fillMethod", [&] { return Enum(v["fillMethod"], names); }));
        }
        if (v.contains("fillOrigin")) {
            img.SetFillOrigin(
                Field("fillOrigin", [&] { return static_cast<int>(Number(v["fillOrigin"])); }));
        }
        if (v.contains("fillAmount")) {
            img.SetFillAmount(Field("fillAmount", [&] { return Number(v["fillAmount"]); }));
        }
        if (v.contains("clockwise")) {
            img.SetFillClockwise(Field("clockwise", [&] { return Bool(v["clockwise"]); }));
        }
        if (v.contains("preserveAspect")) {
            img.SetPreserveAspect(
                Field("preserveAspect", [&] { return Bool(v["preserveAspect"]); }));
        }
        if (v.contains("cornerRadius")) {
            img.SetCornerRadius(Field("cornerRadius", [&] { return Number(v["cornerRadius"]); }));
        }
        if (v.contains("material")) {
            static const std::map<std::string, UiMaterialEffect, std::less<>> names{
                {"none", UiMaterialEffect::None}, {"greyscale", UiMaterialEffect::Greyscale}};
            const UiMaterialEffect effect =
                Field("material", [&] { return Enum(v["material"], names); });
            // "none" sets no material at all. Otherwise each image gets a UiMaterial of its own,
            // not one shared with other images. The fixed name fits because greyscale is the one
            // effect besides "none" in the table; a further effect would need its own name here.
            if (effect != UiMaterialEffect::None) {
                img.SetMaterial(std::make_shared<UiMaterial>(UiMaterial{"Greyscale", effect}));
            }
        }
        if (v.contains("raycastTarget")) {
            img.SetRaycastTarget(Field("raycastTarget", [&] { return Bool(v["raycastTarget"]); }));
        }
        // Stands last so that the sprite, the type and the size from "rect" are already in place
        // when the native size is applied. A value of false does nothing.
        if (v.contains("nativeSize") &&
            Field("nativeSize", [&] { return Bool(v["nativeSize"]); })) {
            img.SetNativeSize();
        }
    }

    void ReadRawImage(Node& node, const json& v) {
        CheckKeys(v, {"texture", "color", "raycastTarget"}, "rawImage");
        RawImage& img = *node.AddComponent<RawImage>();
        // Without the resource component the texture field is skipped entirely, its type check
        // included, and the RawImage is left without a texture from the layout.
        if (v.contains("texture") && m_Ctx.resources) {
            img.SetTexture(Field(
                "texture", [&] { return m_Ctx.resources->GetTexture(String(v["texture"])); }));
        }
        if (v.contains("color")) {
            img.SetColor(Field("color", [&] { return ColorOf(v["color"]); }));
        }
        if (v.contains("raycastTarget")) {
            img.SetRaycastTarget(Field("raycastTarget", [&] { return Bool(v["raycastTarget"]); }));
        }
    }

    // "text" is read before "key", because the key may fall back on the text already set. The
    // remaining fields do not depend on each other.
    void ReadText(Node& node, const json& v) {
        CheckKeys(v,
                  {"text", "key", "font", "size", "color", "align", "wrap", "outline", "bestFit",
                   "raycastTarget"},
                  "text");
        Text& t = *node.AddComponent<Text>();
        if (v.contains("text")) {
            t.SetText(Field("text", [&] { return String(v["text"]); }));
        }
        if (v.contains("key")) {
            std::string key = Field("key", [&] {
                std::string k = String(v["key"]);
                // An empty key is refused because the key itself can end up as the visible text
                // when there is nothing else to show.
                if (k.empty()) {
                    Fail("expected a dictionary key, got an empty text");
                }
                return k;
            });
            // Picks the visible text in three steps: the translation if the context can localize,
            // else the "text" field, else the key. With key "menu.play", text "Play" and no
            // localizer the result is "Play"; without the text it is "menu.play". This must happen
            // before the key is moved away in the next statement.
            std::string text =
                m_Ctx.localize ? m_Ctx.localize(key) : (v.contains("text") ? t.GetText() : key);
            t.SetLocalizedText(std::move(key), std::move(text));
        }
        if (v.contains("font")) {
            t.SetFontPath(Field("font", [&] { return String(v["font"]); }));
        }
        if (v.contains("size")) {
            t.SetFontSize(Field("size", [&] { return static_cast<int>(Number(v["size"])); }));
        }
        if (v.contains("color")) {
            t.SetColor(Field("color", [&] { return ColorOf(v["color"]); }));
        }
        if (v.contains("align")) {
            t.SetAlignment(Field("align", [&] { return AnchorOf(v["align"]); }));
        }
        if (v.contains("wrap")) {
            t.SetWrap(Field("wrap", [&] { return Bool(v["wrap"]); }));
        }
        if (v.contains("outline")) {
            Field("outline", [&] {
                const json& o = v["outline"];
                // A number is the short form for the width alone and leaves the outline colour
                // untouched. In the object form a missing width becomes 2, so giving just a colour
                // still sets a width.
                if (o.is_number()) {
                    t.SetOutlineWidth(Number(o));
                    return;
                }
                CheckKeys(o, {"width", "color"}, "outline");
                t.SetOutlineWidth(o.contains("width") ? Number(o["width"]) : 2.f);
                if (o.contains("color")) {
                    t.SetOutlineColor(ColorOf(o["color"]));
                }
            });
        }
        if (v.contains("bestFit")) {
            Field("bestFit", [&] {
                const json& b = v["bestFit"];
                // A boolean switches best fit on or off. A number switches it on and is passed
                // along as a whole number, so 0 also turns it on.
                if (b.is_boolean()) {
                    t.SetBestFit(b.get<bool>());
                } else {
                    t.SetBestFit(true, static_cast<int>(Number(b)));
                }
            });
        }
        if (v.contains("raycastTarget")) {
            t.SetRaycastTarget(Field("raycastTarget", [&] { return Bool(v["raycastTarget"]); }));
        }
    }

    // Reads the fields shared by button, toggle and slider. It does not check for unknown keys, so
    // each caller must list these four names in its own CheckKeys call.
    void ReadSelectable(Selectable& s, const json& v) {
        if (v.contains("interactable")) {
            s.SetInteractable(Field("interactable", [&] { return Bool(v["interactable"]); }));
        }
        if (v.contains("pressedScale")) {
            s.SetPressedScale(Field("pressedScale", [&] { return Number(v["pressedScale"]); }));
        }
        if (v.contains("pressedTint")) {
            s.SetPressedTint(Field("pressedTint", [&] { return ColorOf(v["pressedTint"]); }));
        }
        if (v.contains("disabledTint")) {
            s.SetDisabledTint(Field("disabledTint", [&] { return ColorOf(v["disabledTint"]); }));
        }
    }

    // The component works without "onClick"; in that case no binding is set.
    void ReadButton(Node& node, const json& v) {
        CheckKeys(v,
                  {"onClick", "interactable", "pressedScale", "pressedTint", "disabledTint",
                   "submit", "cancel"},
                  "button");
        Button& b = *node.AddComponent<Button>();
        ReadSelectable(b, v);
        if (v.contains("submit")) {
            b.SetSubmit(Field("submit", [&] { return Bool(v["submit"]); }));
        }
        if (v.contains("cancel")) {
            b.SetCancel(Field("cancel", [&] { return Bool(v["cancel"]); }));
        }
        if (v.contains("onClick")) {
            b.SetBinding(Field("onClick", [&] { return BindingOf(v["onClick"]); }));
        }
    }

    // The values are read and checked at once, but the graphics and the starting state wait for
    // the link, since the nodes named by "on" and "off" are children that do not exist yet.
    void ReadToggle(Node& node, const json& v, const std::string& path) {
        CheckKeys(v,
                  {"isOn", "on", "off", "onValueChanged", "interactable", "pressedScale",
                   "pressedTint", "disabledTint"},
                  "toggle");
        Toggle& t = *node.AddComponent<Toggle>();
        ReadSelectable(t, v);
        const bool isOn =
            v.contains("isOn") ? Field("isOn", [&] { return Bool(v["isOn"]); }) : false;
        if (v.contains("onValueChanged")) {
            t.SetBinding(Field("onValueChanged", [&] { return BindingOf(v["onValueChanged"]); }));
        }
        const std::string on = v.contains("on") ? Field("on", [&] { return String(v["on"]); }) : "";
        const std::string off =
            v.contains("off") ? Field("off", [&] { return String(v["off"]); }) : "";
        Node* self = &node;
        // Texts and path are captured by copy because the originals are locals that are gone when
        // the link runs. The node and the Toggle are captured by address, which stays good because
        // the node lives on the heap and only its owning pointer moves into the parent.
        m_Links.push_back([this, self, &t, on, off, isOn, path] {
            // An empty path counts as not given and yields null, so a toggle may have one graphic
            // or none.
            Node* onNode = on.empty() ? nullptr : Resolve(*self, on, path, "toggle/on");
            Node* offNode = off.empty() ? nullptr : Resolve(*self, off, path, "toggle/off");
            t.SetGraphics(onNode, offNode);
            // The state is set after the graphics, so they are known when it is applied, and
            // without notifying, so that loading a layout does not count as a user's change.
            t.SetIsOnWithoutNotify(isOn);
        });
    }

    // The order matters here: range, whole numbers and direction are set before the value, so the
    // value meets the final limits. Fill and handle are looked up later through a link.
    void ReadSlider(Node& node, const json& v, const std::string& path) {
        CheckKeys(v,
                  {"value", "min", "max", "wholeNumbers", "fill", "handle", "direction",
                   "interactable", "onValueChanged", "pressedScale", "pressedTint", "disabledTint"},
                  "slider");
        Slider& s = *node.AddComponent<Slider>();
        ReadSelectable(s, v);
        // Overrides the default that Selectable brings: a slider without "pressedScale" gets 1 and
        // so does not change size when pressed. If the field is given, the value just read by
        // ReadSelectable is put back unchanged.
        s.SetPressedScale(v.contains("pressedScale") ? s.PressedScale() : 1.f);
        // Each limit has its own default, so "max": 10 alone gives a range of 0 to 10, and no
        // limits give 0 to 1.
        const float min = v.contains("min") ? Field("min", [&] { return Number(v["min"]); }) : 0.f;
        const float max = v.contains("max") ? Field("max", [&] { return Number(v["max"]); }) : 1.f;
        s.SetRange(min, max);
        if (v.contains("wholeNumbers")) {
            s.SetWholeNumbers(Field("wholeNumbers", [&] { return Bool(v["wholeNumbers"]); }));
        }
        if (v.contains("direction")) {
            static const std::map<std::string, SliderDirection, std::less<>> names{
                {"leftToRight", SliderDirection::LeftToRight},
                {"rightToLeft", SliderDirection::RightToLeft},
                {"bottomToTop", SliderDirection::BottomToTop},
                {"topToBottom", SliderDirection::TopToBottom}};
            s.SetDirection(Field("direction", [&] { return Enum(v["direction"], names); }));
        }
        if (v.contains("value")) {
            s.SetValueWithoutNotify(Field("value", [&] { return Number(v["value"]); }));
        }
        if (v.contains("onValueChanged")) {
            s.SetBinding(Field("onValueChanged", [&] { return BindingOf(v["onValueChanged"]); }));
        }
        const std::string fill =
            v.contains("fill") ? Field("fill", [&] { return String(v["fill"]); }) : "";
        const std::string handle =
            v.contains("handle") ? Field("handle", [&] { return String(v["handle"]); }) : "";
        Node* self = &node;
        m_Links.push_back([this, self, &s, fill, handle, path] {
            // Unlike the toggle, an empty path skips the setter, so the slider keeps what it had.
            if (!fill.empty()) {
                s.SetFillRect(Resolve(*self, fill, path, "slider/fill"));
            }
            if (!handle.empty()) {
                s.SetHandleRect(Resolve(*self, handle, path, "slider/handle"));
            }
        });
    }

    // Settings and handler bindings are stored straight away; content and viewport are paths to
    // child nodes and wait for the link.
    void ReadScrollView(Node& node, const json& v, const std::string& path) {
        CheckKeys(
            v,
            {"content", "viewport", "horizontal", "vertical", "movement", "elasticity", "inertia",
             "decelerationRate", "onValueChanged", "onBeginDrag", "onDrag", "onEndDrag"},
            "scrollView");
        ScrollView& s = *node.AddComponent<ScrollView>();
        if (v.contains("horizontal")) {
            s.SetHorizontal(Field("horizontal", [&] { return Bool(v["horizontal"]); }));
        }
        if (v.contains("vertical")) {
            s.SetVertical(Field("vertical", [&] { return Bool(v["vertical"]); }));
        }
        if (v.contains("movement")) {
            static const std::map<std::string, ScrollMovement, std::less<>> names{
                {"elastic", ScrollMovement::Elastic},
                {"clamped", ScrollMovement::Clamped},
                {"unrestricted", ScrollMovement::Unrestricted}};
            s.SetMovementType(Field("movement", [&] { return Enum(v["movement"], names); }));
        }
        if (v.contains("elasticity")) {
            s.SetElasticity(Field("elasticity", [&] { return Number(v["elasticity"]); }));
        }
        if (v.contains("inertia")) {
            s.SetInertia(Field("inertia", [&] { return Bool(v["inertia"]); }));
        }
        if (v.contains("decelerationRate")) {
            s.SetDecelerationRate(
                Field("decelerationRate", [&] { return Number(v["decelerationRate"]); }));
        }
        // Must stay a reference: the assignments below write into the ScrollView's own bindings,
        // and a copy would lose them.
        auto& b = s.GetBindings();
        if (v.contains("onValueChanged")) {
            b.valueChanged =
                Field("onValueChanged", [&] { return BindingOf(v["onValueChanged"]); });
        }
        if (v.contains("onBeginDrag")) {
            b.beginDrag = Field("onBeginDrag", [&] { return BindingOf(v["onBeginDrag"]); });
        }
        if (v.contains("onDrag")) {
            b.drag = Field("onDrag", [&] { return BindingOf(v["onDrag"]); });
        }
        if (v.contains("onEndDrag")) {
            b.endDrag = Field("onEndDrag", [&] { return BindingOf(v["onEndDrag"]); });
        }
        const std::string content =
            v.contains("content") ? Field("content", [&] { return String(v["content"]); }) : "";
        const std::string viewport =
            v.contains("viewport") ? Field("viewport", [&] { return String(v["viewport"]); }) : "";
        Node* self = &node;
        m_Links.push_back([this, self, &s, content, viewport, path] {
            if (!content.empty()) {
                s.SetContent(Resolve(*self, content, path, "scrollView/content"));
            }
            if (!viewport.empty()) {
                s.SetViewport(Resolve(*self, viewport, path, "scrollView/viewport"));
            }
        });
    }

    // Reads what grid and linear layouts have in common. Like ReadSelectable it leaves the check
    // for unknown keys to its callers, whose lists must contain these three names.
    void ReadLayoutCommon(LayoutGroup& g, const json& v) {
        if (v.contains("padding")) {
            g.SetPadding(Field("padding", [&] { return PaddingOf(v["padding"]); }));
        }
        if (v.contains("align")) {
            g.SetChildAlignment(Field("align", [&] { return AnchorOf(v["align"]); }));
        }
        if (v.contains("fit")) {
            g.SetFit(Field("fit", [&] { return FitOf(v["fit"]); }));
        }
    }

    void ReadGrid(Node& node, const json& v) {
        CheckKeys(v, {"cellSize", "spacing", "padding", "constraint", "count", "align", "fit"},
                  "grid");
        GridLayoutGroup& g = *node.AddComponent<GridLayoutGroup>();
        ReadLayoutCommon(g, v);
        if (v.contains("cellSize")) {
            g.SetCellSize(Field("cellSize", [&] { return Pair(v["cellSize"]); }));
        }
        // One number may be allowed for both directions here, while ReadLayout takes spacing
        // strictly as a single number, since it has only one direction.
        if (v.contains("spacing")) {
            g.SetSpacing(Field("spacing", [&] { return Pair(v["spacing"], true); }));
        }
        GridConstraint constraint = GridConstraint::Flexible;
        if (v.contains("constraint")) {
            static const std::map<std::string, GridConstraint, std::less<>> names{
                {"flexible", GridConstraint::Flexible},
                {"columns", GridConstraint::FixedColumnCount},
                {"rows", GridConstraint::FixedRowCount}};
            constraint = Field("constraint", [&] { return Enum(v["constraint"], names); });
        }
        const int count = v.contains("count")
                              ? Field("count", [&] { return static_cast<int>(Number(v["count"])); })
                              : 1;
        // Constraint and count go in together, after both are known, so their order in the JSON
        // has no effect. "columns" with a count of 4 fixes four columns; without a count it fixes
        // one. With neither field the call still runs, with the flexible constraint and 1.
        g.SetConstraint(constraint, count);
    }

    void ReadLayout(Node& node, const json& v) {
        CheckKeys(v, {"direction", "spacing", "padding", "align", "controlCrossSize", "fit"},
                  "layout");
        auto& g = *node.AddComponent<HorizontalOrVerticalLayoutGroup>();
        ReadLayoutCommon(g, v);
        if (v.contains("direction")) {
            // The table maps the direction to the bool that SetVertical takes, so Enum checks the
            // text and gives the usual list of names on a miss.
            static const std::map<std::string, bool, std::less<>> names{{"horizontal", false},
                                                                        {"vertical", true}};
            g.SetVertical(Field("direction", [&] { return Enum(v["direction"], names); }));
        }
        if (v.contains("spacing")) {
            g.SetSpacing(Field("spacing", [&] { return Number(v["spacing"]); }));
        }
        if (v.contains("controlCrossSize")) {
            g.SetControlCrossSize(
                Field("controlCrossSize", [&] { return Bool(v["controlCrossSize"]); }));
        }
    }

    // Collects the settings in a UiParticleDef first, because the component is constructed from
    // the finished definition. Fields that are absent keep the defaults of that struct.
    void ReadParticles(Node& node, const json& v) {
        CheckKeys(v,
                  {"sortingOrder", "sprite", "rate", "burst", "duration", "loop", "playOnEnable",
                   "speed", "angle", "lifetime", "spawnRadius", "gravity", "size", "startColor",
                   "endColor", "spin"},
                  "particles");
        UiParticleDef def;
        // Reads a pair into two separate members, first value into lo and second into hi, without
        // sorting them. An absent key leaves both as they were. For example, "speed": [20, 50]
        // gives a minimum of 20 and a maximum of 50.
        auto range = [&](const char* key, float& lo, float& hi) {
            if (v.contains(key)) {
                const Vec2 r = Field(key, [&] { return Pair(v[key], true); });
                lo = r.x;
                hi = r.y;
            }
        };
        if (v.contains("sprite")) {
            def.sprite = Field("sprite", [&] { return SpriteNamed(String(v["sprite"])); });
        }
        if (v.contains("rate")) {
            def.rate = Field("rate", [&] { return Number(v["rate"]); });
        }
        if (v.contains("burst")) {
            def.burst = Field("burst", [&] { return static_cast<int>(Number(v["burst"])); });
        }
        if (v.contains("duration")) {
            def.duration = Field("duration", [&] { return Number(v["duration"]); });
        }
        if (v.contains("loop")) {
            def.loop = Field("loop", [&] { return Bool(v["loop"]); });
        }
        if (v.contains("playOnEnable")) {
            def.playOnEnable = Field("playOnEnable", [&] { return Bool(v["playOnEnable"]); });
        }
        range("speed", def.speedMin, def.speedMax);
        range("angle", def.angleMin, def.angleMax);
        range("lifetime", def.lifetimeMin, def.lifetimeMax);
        // Here the pair is not a minimum and maximum but the size at the start and at the end, so
        // [10, 0] describes a particle that shrinks away.
        range("size", def.startSize, def.endSize);
        range("spin", def.spinMin, def.spinMax);
        if (v.contains("spawnRadius")) {
            def.spawnRadius = Field("spawnRadius", [&] { return Number(v["spawnRadius"]); });
        }
        if (v.contains("gravity")) {
            def.gravity = Field("gravity", [&] { return Pair(v["gravity"]); });
        }
        if (v.contains("startColor")) {
            def.startColor = Field("startColor", [&] { return ColorOf(v["startColor"]); });
        }
        if (v.contains("endColor")) {
            def.endColor = Field("endColor", [&] { return ColorOf(v["endColor"]); });
        }
        auto& p = *node.AddComponent<UiParticleSystem>(def);
        // The sorting order belongs to the component and not to the definition, so it can be set
        // only after the component exists.
        if (v.contains("sortingOrder")) {
            p.SetSortingOrder(
                Field("sortingOrder", [&] { return static_cast<int>(Number(v["sortingOrder"])); }));
        }
    }

    // Clips can come from the layout itself, from a separate file or from both; the inline ones
    // are loaded first. The clip to play is set after loading.
    void ReadAnimation(Node& node, const json& v) {
        CheckKeys(v, {"clips", "file", "playOnEnable"}, "animation");
        Animation& a = *node.AddComponent<Animation>();
        if (v.contains("clips")) {
            // The loader takes text, so the parsed clips are written out again for it. The
            // layout's source name goes along to identify where they came from.
            Field("clips", [&] { a.LoadClipsFromJson(v["clips"].dump(), m_Ctx.source); });
        }
        if (v.contains("file")) {
            Field("file", [&] {
                const std::string file = String(v["file"]);
                // Unlike a missing texture or sprite cache, this stops the build, because the
                // file's text cannot be read without the resource component.
                if (!m_Ctx.resources) {
                    Fail("clip files need the resource component");
                }
                a.LoadClipsFromJson(m_Ctx.resources->ReadText(file), file);
            });
        }
        if (v.contains("playOnEnable")) {
            // A text here, while the particle field of the same name is a boolean.
            a.SetPlayOnEnable(Field("playOnEnable", [&] { return String(v["playOnEnable"]); }));
        }
    }

    // Shared with the UiLayoutSource of each node built.
    std::shared_ptr<const json> m_Document;
    const UiLayoutContext& m_Ctx;
    // Filled by BuildNode through the toggle, slider and scroll view readers, and run once by
    // BuildRoot.
    std::vector<std::function<void()>> m_Links;
};

}  // namespace

// Builds from the whole document. The reference is taken before the pointer is moved, because the
// order in which arguments are evaluated is not fixed; it stays valid, as moving a shared pointer
// does not move the object. The document must not be null.
std::unique_ptr<Node> UiLayoutReader::Build(std::shared_ptr<const nlohmann::json> document,
                                            const UiLayoutContext& context) {
    const nlohmann::json& root = *document;
    return Build(std::move(document), root, context);
}

// Builds from one part of a document, for example a single template in it. The description should
// lie inside the given document: nodes keep pointers into the description, and only the document
// is kept alive through the shared pointer.
std::unique_ptr<Node> UiLayoutReader::Build(std::shared_ptr<const nlohmann::json> document,
                                            const nlohmann::json& description,
                                            const UiLayoutContext& context) {
    Builder builder(std::move(document), context);
    return builder.BuildRoot(description);
}

// The source name serves only the error message. Empty text is not valid JSON either and ends in
// the same UiLayoutError. The result is shared and const, so several trees can be built from one
// parsed document.
std::shared_ptr<const nlohmann::json> UiLayoutReader::Parse(std::string_view text,
                                                            std::string_view source) {
    try {
        return std::make_shared<const nlohmann::json>(nlohmann::json::parse(text));
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax: a number JSON cannot hold (1e999) is an out_of_range here.
        throw UiLayoutError(std::string(source) + ": not valid JSON: " + e.what());
    }
}

// Parses and builds in one step. The context's source names the text in syntax errors and in node
// errors alike.
std::unique_ptr<Node> UiLayoutReader::BuildFromText(std::string_view text,
                                                    const UiLayoutContext& context) {
    return Build(Parse(text, context.source), context);
}

}  // namespace fw
