#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// Node properties a clip can drive. Positions, rotation and scale are the node's local ones;
// Alpha goes to every AlphaTarget component on the node.
enum class AnimProperty { PositionX, PositionY, Rotation, ScaleX, ScaleY, Scale, Alpha };

// How values between two keyframes are found.
enum class Interpolation {
    Linear,
    Step,    // hold the earlier key's value until the next key
    Smooth,  // ease in and out between keys (smoothstep)
};

// Name used in clip files ("position.x", "rotation", "alpha", ...); nullopt for an unknown one.
std::optional<AnimProperty> AnimPropertyFromName(std::string_view name);
const char* AnimPropertyName(AnimProperty property);

struct Keyframe {
    float time = 0.f;   // seconds from the clip's start
    float value = 0.f;  // world units, degrees, scale factor or alpha 0..1 (by property)
};

// The values of one property of one node over time.
struct AnimationTrack {
    std::string path;  // node relative to the animated node ("" = itself, "a/b" = a descendant)
    AnimProperty property = AnimProperty::PositionX;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe> keys;  // kept sorted by time

    // Value at time (seconds): the first key's before it, the last key's after.
    float Evaluate(float time) const;
};

// A named animation: tracks over a length of seconds, played once or looping.
struct AnimationClip {
    std::string name;
    float length = 0.f;  // seconds; 0 = up to the last keyframe
    bool loop = false;
    // Times per second (on the game clock) the values change while it plays; 0 = every frame. A
    // slow, large motion sampled at a low rate leaves most frames unchanged, so they are not drawn.
    float sampleRate = 0.f;
    std::vector<AnimationTrack> tracks;

    // Length used when playing: length, or the time of the latest keyframe when length is 0.
    float Duration() const;
    // Sorts every track's keys by time (done when a clip is added to an Animation).
    void SortKeys();

    // Clips from JSON text: {"clips": [clip, ...]} or [clip, ...], each clip
    // {"name": "xunhuan", "length": 1.0, "loop": true, "sampleRate": 15, "tracks": [{"path": "",
    // "property": "scale.x", "interpolation": "linear", "keys": [[0, 1], [0.5, 1.2], {"time": 1,
    // "value": 1}]}]}. Throws std::runtime_error naming source, the clip and the field at fault.
    static std::vector<AnimationClip> ParseJson(std::string_view text,
                                                std::string_view source = "animation clips");
};

}  // namespace fw
