/*
 * Builds the components of a node from JSON parameters. RegisterBoardComponentFactories ties each
 * type name to a function that rejects unknown keys, reads the values over defaults and adds the
 * component to the node; it has to run before nodes naming these types are built. Bad parameters
 * end in an exception, mostly std::invalid_argument, and some are found only after the component
 * was added, so a node whose factory threw may be half set up. Pictures and clip files are the
 * only things that need the resource component of GameEntryBase, and its absence is reported only
 * when one is asked for.
 */
#include "game/board/BoardComponentFactories.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/core/ComponentFactory.h"
#include "framework/physics/BoxCollider2D.h"
#include "framework/physics/CircleCollider2D.h"
#include "framework/physics/PolygonCollider2D.h"
#include "framework/physics/Rigidbody2D.h"
#include "framework/render/Animation.h"
#include "framework/render/Color.h"
#include "framework/render/ParticleEmitter.h"
#include "framework/render/ShapeRenderer.h"
#include "framework/render/Sprite.h"
#include "framework/render/SpriteRenderer.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/Node.h"
#include "game/board/CurveMove.h"
#include "game/board/FinalWarningLine.h"
#include "game/board/RedLine.h"
#include "game/config/AssetUtility.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

using nlohmann::json;

// Every key of params must be "type" or one of allowed: a typo never passes silently.
void CheckKeys(const json& params, std::initializer_list<std::string_view> allowed) {
    // The first unknown key throws. Null params have no keys and pass, which leaves the component
    // with its defaults.
    for (auto it = params.begin(); it != params.end(); ++it) {
        const std::string& key = it.key();
        if (key != "type" && std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            throw std::invalid_argument("unknown parameter \"" + key + "\"");
        }
    }
}

int ReadInt(const json& obj, std::string_view key, int fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        return fallback;
    }
    // The check is on the JSON type and not on the value: 2 passes, while 2.0 is a floating-point
    // number and is refused.
    if (!it->is_number_integer()) {
        throw std::invalid_argument("\"" + std::string(key) + "\" must be an integer");
    }
    return it->get<int>();
}

fw::Color ReadColor(const json& obj, std::string_view key, fw::Color fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        return fallback;
    }
    // Only an absent key gives the fallback; a key set to null is present, is not a string and
    // throws.
    if (!it->is_string()) {
        throw std::invalid_argument("\"" + std::string(key) + "\" must be a colour text");
    }
    return fw::Color::FromHex(it->get<std::string>());
}

// [min, max] (a single number gives min = max).
void ReadRange(const json& obj, std::string_view key, float& lo, float& hi) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        return;
    }
    // Without the key both references stay as they were, so the caller's defaults survive. No
    // order is enforced here, which lets "size" of a particle run from large to small.
    const fw::Vec2 v = fw::ReadVec2(*it, true);
    lo = v.x;
    hi = v.y;
}

// A sprite from "sprite" (picture name) or "texture" (logical path); none when neither is set.
fw::Sprite ReadSprite(const json& params, float defaultPixelsPerUnit) {
    std::string path;
    // When both keys are given "sprite" wins and "texture" is not looked at, not even for its
    // type.
    if (auto it = params.find("sprite"); it != params.end()) {
        if (!it->is_string()) {
            throw std::invalid_argument("\"sprite\" must be a picture name");
        }
        path = AssetUtility::Get2DSpriteAsset(it->get<std::string>());
    } else if (auto tex = params.find("texture"); tex != params.end()) {
        if (!tex->is_string()) {
            throw std::invalid_argument("\"texture\" must be a logical asset path");
        }
        path = tex->get<std::string>();
    } else {
        // Returns before the resource component is asked for, so a renderer or emitter without a
        // picture can be built with none present. "pivot", "rect" and "pixelsPerUnit" have no
        // effect in that case.
        return {};
    }
    fw::ResourceComponent* resources = GameEntryBase::Resource();
    if (resources == nullptr) {
        throw std::logic_error("pictures need the registry's resource component");
    }
    // defaultPixelsPerUnit applies only when the params give no "pixelsPerUnit". The pivot and
    // region set by FromTexture hold unless the two keys below replace them.
    fw::Sprite sprite = fw::Sprite::FromTexture(
        resources->GetTexture(path), fw::ReadFloat(params, "pixelsPerUnit", defaultPixelsPerUnit));
    if (auto it = params.find("pivot"); it != params.end()) {
        sprite.pivot = fw::ReadVec2(*it);
    }
    if (auto it = params.find("rect"); it != params.end()) {
        if (!it->is_array() || it->size() != 4) {
            throw std::invalid_argument("\"rect\" must be [x, y, w, h]");
        }
        // The entries go through get<int>, which cuts a fraction off (10.7 gives 10) and throws
        // for something that is not a number, such as a string.
        sprite.rect = {(*it)[0].get<int>(), (*it)[1].get<int>(), (*it)[2].get<int>(),
                       (*it)[3].get<int>()};
    }
    return sprite;
}

// Called last, with the component already on the node, so a wrong "order" throws with that
// component left in place.
void ApplyDrawable(fw::Drawable& drawable, const json& params) {
    drawable.SetSortingLayer(fw::ReadString(params, "sortingLayer", "Default"));
    drawable.SetOrderInLayer(ReadInt(params, "order", 0));
}

void MakeSpriteRenderer(fw::Node& node, const json& params, const fw::FactoryContext&) {
    CheckKeys(params, {"sprite", "texture", "pixelsPerUnit", "pivot", "rect", "size", "color",
                       "flipX", "flipY", "enabled", "sortingLayer", "order"});
    // The sprite is read while the arguments are evaluated, so a missing picture throws before any
    // component is added.
    auto* sr = node.AddComponent<fw::SpriteRenderer>(ReadSprite(params, 100.f));
    // Without "size" SetSize is not called at all and the renderer keeps the size it has by
    // itself; there is no neutral value to pass.
    if (auto it = params.find("size"); it != params.end()) {
        sr->SetSize(fw::ReadVec2(*it));
    }
    sr->SetColor(ReadColor(params, "color", fw::Color::White()));
    sr->SetFlipX(fw::ReadBool(params, "flipX", false));
    sr->SetFlipY(fw::ReadBool(params, "flipY", false));
    sr->SetEnabled(fw::ReadBool(params, "enabled", true));
    ApplyDrawable(*sr, params);
}

void MakeShapeRenderer(fw::Node& node, const json& params, const fw::FactoryContext&) {
    CheckKeys(params,
              {"kind", "size", "color", "cornerRadius", "enabled", "sortingLayer", "order"});
    // The names are matched exactly, capitals included, and an unknown one throws rather than
    // falling back to Ellipse.
    const std::string kind = fw::ReadString(params, "kind", "Ellipse");
    fw::ShapeKind shape = fw::ShapeKind::Ellipse;
    if (kind == "SoftEllipse") {
        shape = fw::ShapeKind::SoftEllipse;
    } else if (kind == "RoundedRect") {
        shape = fw::ShapeKind::RoundedRect;
    } else if (kind != "Ellipse") {
        throw std::invalid_argument("\"kind\" must be Ellipse, SoftEllipse or RoundedRect");
    }
    // The contains test is required: operator[] on a const json must not be used with a missing
    // key. A single number sets both sides, so "size": 2 gives 2 x 2.
    const fw::Vec2 size =
        params.contains("size") ? fw::ReadVec2(params["size"], true) : fw::Vec2{1.f, 1.f};
    auto* shapeRenderer = node.AddComponent<fw::ShapeRenderer>(
        shape, size, ReadColor(params, "color", fw::Color::White()));
    shapeRenderer->SetCornerRadius(fw::ReadFloat(params, "cornerRadius", 0.f));
    shapeRenderer->SetEnabled(fw::ReadBool(params, "enabled", true));
    ApplyDrawable(*shapeRenderer, params);
}

void MakeRigidbody(fw::Node& node, const json& params, const fw::FactoryContext&) {
    CheckKeys(params, {"bodyType", "gravityScale", "linearDrag", "angularDrag", "mass",
                       "fixedRotation", "bullet", "allowSleep", "simulated"});
    // The fresh def supplies the fallbacks below, so a template lists only what differs from them.
    fw::Rigidbody2DDef def;
    const std::string type = fw::ReadString(params, "bodyType", "Dynamic");
    if (type == "Static") {
        def.type = fw::BodyType2D::Static;
    } else if (type == "Kinematic") {
        def.type = fw::BodyType2D::Kinematic;
    } else if (type != "Dynamic") {
        throw std::invalid_argument("\"bodyType\" must be Dynamic, Kinematic or Static");
    }
    def.gravityScale = fw::ReadFloat(params, "gravityScale", def.gravityScale);
    def.linearDrag = fw::ReadFloat(params, "linearDrag", def.linearDrag);
    def.angularDrag = fw::ReadFloat(params, "angularDrag", def.angularDrag);
    def.mass = fw::ReadFloat(params, "mass", def.mass);
    // Written as a negation so that a NaN is refused too, which mass <= 0 would let through. The
    // rule holds for Static and Kinematic bodies as well.
    if (!(def.mass > 0.f)) {
        throw std::invalid_argument("\"mass\" must be positive");
    }
    def.fixedRotation = fw::ReadBool(params, "fixedRotation", def.fixedRotation);
    def.bullet = fw::ReadBool(params, "bullet", def.bullet);
    def.allowSleep = fw::ReadBool(params, "allowSleep", def.allowSleep);
    def.simulated = fw::ReadBool(params, "simulated", def.simulated);
    // Added only once the whole def has been read and checked, so a bad parameter leaves no body
    // on the node.
    node.AddComponent<fw::Rigidbody2D>(def);
}

// Reads what the circle, box and polygon share, keeping the def's own value for each absent key.
// "enabled" is not among them: it is no part of the def, so each factory sets it on the finished
// collider.
void ReadColliderDef(fw::Collider2DDef& def, const json& params) {
    def.isTrigger = fw::ReadBool(params, "isTrigger", def.isTrigger);
    def.friction = fw::ReadFloat(params, "friction", def.friction);
    def.bounciness = fw::ReadFloat(params, "bounciness", def.bounciness);
    if (auto it = params.find("offset"); it != params.end()) {
        def.offset = fw::ReadVec2(*it);
    }
}

void MakeCircle(fw::Node& node, const json& params, const fw::FactoryContext&) {
    CheckKeys(params, {"radius", "isTrigger", "friction", "bounciness", "offset", "enabled"});
    fw::CircleCollider2DDef def;
    ReadColliderDef(def, params);
    def.radius = fw::ReadFloat(params, "radius", def.radius);
    // Zero is allowed and only values below it throw. The check comes before AddComponent, so a
    // refused radius leaves no collider behind.
    if (def.radius < 0.f) {
        throw std::invalid_argument("\"radius\" must not be negative");
    }
    node.AddComponent<fw::CircleCollider2D>(def)->SetEnabled(fw::ReadBool(params, "enabled", true));
}

void MakeBox(fw::Node& node, const json& params, const fw::FactoryContext&) {
    CheckKeys(params,
              {"size", "angle", "isTrigger", "friction", "bounciness", "offset", "enabled"});
    fw::BoxCollider2DDef def;
    ReadColliderDef(def, params);
    if (auto it = params.find("size"); it != params.end()) {
        // A single number makes a square: "size": 2 gives 2 x 2.
        def.size = fw::ReadVec2(*it, true);
    }
    // Either side being negative is enough to throw: [2, -1] fails though its x is fine. Zero
    // passes.
    if (def.size.x < 0.f || def.size.y < 0.f) {
        throw std::invalid_argument("\"size\" must not be negative");
    }
    def.angle = fw::ReadFloat(params, "angle", def.angle);
    node.AddComponent<fw::BoxCollider2D>(def)->SetEnabled(fw::ReadBool(params, "enabled", true));
}

void MakePolygon(fw::Node& node, const json& params, const fw::FactoryContext&) {
    CheckKeys(params, {"points", "isTrigger", "friction", "bounciness", "offset", "enabled"});
    fw::PolygonCollider2DDef def;
    ReadColliderDef(def, params);
    auto it = params.find("points");
    // Unlike the other shapes' measures, "points" has no default: an absent key throws just like a
    // value that is not an array.
    if (it == params.end() || !it->is_array()) {
        throw std::invalid_argument("\"points\" must be an array of [x, y]");
    }
    // The points are kept in the order of the file, since that order is what defines the outline.
    for (const json& p : *it) {
        def.points.push_back(fw::ReadVec2(p));
    }
    // Decompose checks the outline now, so a bad template fails where it is read.
    fw::PolygonCollider2D::Decompose(def.points);
    node.AddComponent<fw::PolygonCollider2D>(def)->SetEnabled(
        fw::ReadBool(params, "enabled", true));
}

void MakeParticleEmitter(fw::Node& node, const json& params, const fw::FactoryContext&) {
    CheckKeys(params,
              {"count", "speed", "angle", "lifetime", "spawnRadius", "gravity", "drag", "size",
               "startColor", "endColor", "spin", "sprite", "texture", "pixelsPerUnit",
               "burstOnEnable", "destroyWhenDone", "sortingLayer", "order"});
    // Everything is read into the def before the emitter exists, so an error in a range, colour or
    // picture leaves the node without one.
    fw::ParticleBurstDef def;
    def.count = ReadInt(params, "count", def.count);
    ReadRange(params, "speed", def.speedMin, def.speedMax);
    ReadRange(params, "angle", def.angleMin, def.angleMax);
    ReadRange(params, "lifetime", def.lifetimeMin, def.lifetimeMax);
    // This pair is not a minimum and a maximum but the size at the start and at the end: [0.5,
    // 0.1] shrinks and a single 0.5 stays constant.
    ReadRange(params, "size", def.startSize, def.endSize);
    ReadRange(params, "spin", def.spinMin, def.spinMax);
    def.spawnRadius = fw::ReadFloat(params, "spawnRadius", def.spawnRadius);
    if (auto it = params.find("gravity"); it != params.end()) {
        def.gravity = fw::ReadVec2(*it);
    }
    def.drag = fw::ReadFloat(params, "drag", def.drag);
    def.startColor = ReadColor(params, "startColor", def.startColor);
    def.endColor = ReadColor(params, "endColor", def.endColor);
    def.sprite = ReadSprite(params, 100.f);
    auto* emitter = node.AddComponent<fw::ParticleEmitter>(def);
    emitter->SetBurstOnEnable(fw::ReadBool(params, "burstOnEnable", false));
    emitter->SetDestroyNodeWhenDone(fw::ReadBool(params, "destroyWhenDone", false));
    ApplyDrawable(*emitter, params);
}

void MakeAnimation(fw::Node& node, const json& params, const fw::FactoryContext& ctx) {
    CheckKeys(params, {"clips", "file", "playOnEnable", "speed"});
    // The component comes first because loading clips is its own method. A clip source that cannot
    // be read therefore throws with the Animation already on the node.
    auto* animation = node.AddComponent<fw::Animation>();
    if (auto it = params.find("clips"); it != params.end()) {
        // The loader takes text, so the parsed value is written back to a string. The second
        // argument names the source, with "animation" standing in when the context has none.
        animation->LoadClipsFromJson(it->dump(), ctx.source.empty() ? "animation" : ctx.source);
    }
    // Not an alternative to "clips": both keys may be given, and the file is then loaded after the
    // inline clips.
    if (auto it = params.find("file"); it != params.end()) {
        if (!it->is_string()) {
            throw std::invalid_argument("\"file\" must be a logical asset path");
        }
        fw::ResourceComponent* resources = GameEntryBase::Resource();
        if (resources == nullptr) {
            throw std::logic_error("clip files need the registry's resource component");
        }
        const std::string path = it->get<std::string>();
        animation->LoadClipsFromJson(resources->ReadText(path), path);
    }
    animation->SetSpeed(fw::ReadFloat(params, "speed", 1.f));
    const std::string play = fw::ReadString(params, "playOnEnable", "");
    // Checked after both sources are loaded, since the clip may come from either. An empty name is
    // not checked and is passed on as it is.
    if (!play.empty() && !animation->HasClip(play)) {
        throw std::invalid_argument("\"playOnEnable\" names no clip: '" + play + "'");
    }
    animation->SetPlayOnEnable(play);
}

void MakeCurveMove(fw::Node& node, const json& params, const fw::FactoryContext&) {
    CheckKeys(params, {"controlPoints", "target", "speed", "canMove"});
    auto* curve = node.AddComponent<CurveMove>();
    // CurveMove has no def, so the default speed is read from the new component itself. For the
    // same reason the component exists before the paths are checked.
    curve->Speed = fw::ReadFloat(params, "speed", curve->Speed);
    curve->IsCanMove = fw::ReadBool(params, "canMove", true);
    std::vector<std::string> points;
    if (auto it = params.find("controlPoints"); it != params.end()) {
        if (!it->is_array()) {
            throw std::invalid_argument("\"controlPoints\" must be an array of node paths");
        }
        for (const json& p : *it) {
            // Each entry is checked here, so a wrong type fails while the params are read and not
            // later, when the paths are resolved.
            if (!p.is_string()) {
                throw std::invalid_argument("\"controlPoints\" must be an array of node paths");
            }
            points.push_back(p.get<std::string>());
        }
    }
    // The target starts out as the node itself; a "target" path is only handed on as text below,
    // and stays empty when the key is absent.
    curve->Target = fw::NodeRef(&node);
    // The node's children are built after its components: the paths are resolved in Init.
    curve->SetNodePaths(std::move(points), fw::ReadString(params, "target", ""));
}

}  // namespace

// These strings are what "type" values in templates must match, so renaming one breaks the
// templates that use it.
void RegisterBoardComponentFactories() {
    fw::ComponentFactory::Register("SpriteRenderer", MakeSpriteRenderer);
    fw::ComponentFactory::Register("ShapeRenderer", MakeShapeRenderer);
    fw::ComponentFactory::Register("Rigidbody2D", MakeRigidbody);
    fw::ComponentFactory::Register("CircleCollider2D", MakeCircle);
    fw::ComponentFactory::Register("BoxCollider2D", MakeBox);
    fw::ComponentFactory::Register("PolygonCollider2D", MakePolygon);
    fw::ComponentFactory::Register("ParticleEmitter", MakeParticleEmitter);
    fw::ComponentFactory::Register("Animation", MakeAnimation);
    fw::ComponentFactory::Register(
        "RedLine", [](fw::Node& node, const json& params, const fw::FactoryContext&) {
            // The empty list still lets "type" through; any other key throws, so a parameter given
            // to a component that takes none is noticed.
            CheckKeys(params, {});
            node.AddComponent<RedLine>();
        });
    fw::ComponentFactory::Register(
        "FinalWarningLine", [](fw::Node& node, const json& params, const fw::FactoryContext&) {
            CheckKeys(params, {});
            node.AddComponent<FinalWarningLine>();
        });
    fw::ComponentFactory::Register("CurveMove", MakeCurveMove);
}

}  // namespace tavrik
