/*
 * Turns JSON text into clips and works out a track's value at a given time. ParseJson hands each
 * list entry to ParseClip, which hands each track to ParseTrack and each key to ParseKey, while a
 * "where" text grows along the way so that an error can name its place. A fault found on the way
 * throws, so a caller gets the complete list or none of it. ParseClip sorts the keys as its last
 * step, because Evaluate and Duration read the first and last key as the earliest and latest. Keys
 * filled in by other code need SortKeys before either is called.
 */
#include "framework/render/AnimationClip.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fw {

namespace {

struct PropertyName {
    AnimProperty property;
    const char* name;
};

// Read in both directions, by name when parsing and by value in AnimPropertyName. The error text
// in ParseTrack spells the same names out by hand, so a new property has to be added in both
// places.
constexpr PropertyName kPropertyNames[] = {
    {AnimProperty::PositionX, "position.x"}, {AnimProperty::PositionY, "position.y"},
    {AnimProperty::Rotation, "rotation"},    {AnimProperty::ScaleX, "scale.x"},
    {AnimProperty::ScaleY, "scale.y"},       {AnimProperty::Scale, "scale"},
    {AnimProperty::Alpha, "alpha"},
};

[[noreturn]] void Fail(std::string_view source, const std::string& where, const std::string& what) {
    throw std::runtime_error(std::string(source) + ": " + where + ": " + what);
}

// Accepts whole and fractional JSON numbers and converts them to float; a number written as a
// string is refused.
float Number(const nlohmann::json& j, std::string_view source, const std::string& where,
             const char* field) {
    if (!j.is_number()) {
        Fail(source, where, std::string("'") + field + "' must be a number");
    }
    return j.get<float>();
}

// The array form must hold exactly two elements, so [0.5, 1.2] is time 0.5 with value 1.2. The
// object form may carry other members, which are ignored.
Keyframe ParseKey(const nlohmann::json& k, std::string_view source, const std::string& where) {
    if (k.is_array() && k.size() == 2) {
        return {Number(k[0], source, where, "time"), Number(k[1], source, where, "value")};
    }
    if (k.is_object() && k.contains("time") && k.contains("value")) {
        return {Number(k["time"], source, where, "time"),
                Number(k["value"], source, where, "value")};
    }
    Fail(source, where, "a key must be [time, value] or {\"time\": t, \"value\": v}");
}

AnimationTrack ParseTrack(const nlohmann::json& t, std::string_view source,
                          const std::string& where) {
    if (!t.is_object()) {
        Fail(source, where, "a track must be an object");
    }
    AnimationTrack track;
    if (t.contains("path")) {
        if (!t["path"].is_string()) {
            Fail(source, where, "'path' must be a string");
        }
        track.path = t["path"].get<std::string>();
    }
    if (!t.contains("property") || !t["property"].is_string()) {
        Fail(source, where, "'property' is missing");
    }
    std::string prop = t["property"].get<std::string>();
    auto p = AnimPropertyFromName(prop);
    if (!p) {
        Fail(source, where,
             "unknown property '" + prop +
                 "' (expected position.x, position.y, rotation, scale, scale.x, scale.y or alpha)");
    }
    track.property = *p;
    if (t.contains("interpolation")) {
        // A value that is not a string ends in the same error as an unknown word, because it
        // matches none of the three modes.
        std::string mode =
            t["interpolation"].is_string() ? t["interpolation"].get<std::string>() : "";
        if (mode == "linear") {
            track.interpolation = Interpolation::Linear;
        } else if (mode == "step") {
            track.interpolation = Interpolation::Step;
        } else if (mode == "smooth") {
            track.interpolation = Interpolation::Smooth;
        } else {
            Fail(source, where, "'interpolation' must be \"linear\", \"step\" or \"smooth\"");
        }
    }
    if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) {
        Fail(source, where, "'keys' must be a non-empty array");
    }
    // Keys may stand in any order in the file and may share a time; ParseClip sorts them once all
    // the tracks are read.
    for (const auto& k : t["keys"]) {
        Keyframe key = ParseKey(k, source, where);
        if (key.time < 0.f) {
            Fail(source, where, "a key's time is negative");
        }
        track.keys.push_back(key);
    }
    return track;
}

AnimationClip ParseClip(const nlohmann::json& c, std::size_t index, std::string_view source) {
    // Errors go by index until the name is known, then by name, which is easier to find in a file.
    std::string where = "clip " + std::to_string(index);
    if (!c.is_object()) {
        Fail(source, where, "a clip must be an object");
    }
    AnimationClip clip;
    if (!c.contains("name") || !c["name"].is_string() || c["name"].get<std::string>().empty()) {
        Fail(source, where, "'name' is missing");
    }
    clip.name = c["name"].get<std::string>();
    where = "clip '" + clip.name + "'";
    if (c.contains("length")) {
        // An explicit 0 acts like a missing length: Duration then takes the time of the last key.
        clip.length = Number(c["length"], source, where, "length");
        if (clip.length < 0.f) {
            Fail(source, where, "'length' is negative");
        }
    }
    if (c.contains("loop")) {
        if (!c["loop"].is_boolean()) {
            Fail(source, where, "'loop' must be true or false");
        }
        clip.loop = c["loop"].get<bool>();
    }
    if (c.contains("sampleRate")) {
        clip.sampleRate = Number(c["sampleRate"], source, where, "sampleRate");
        // The negated comparison also catches NaN, which would pass a plain "< 0" test; isfinite
        // turns infinity away.
        if (!(clip.sampleRate >= 0.f) || !std::isfinite(clip.sampleRate)) {
            Fail(source, where, "'sampleRate' must be 0 or a positive number");
        }
    }
    if (c.contains("tracks")) {
        if (!c["tracks"].is_array()) {
            Fail(source, where, "'tracks' must be an array");
        }
        for (std::size_t i = 0; i < c["tracks"].size(); ++i) {
            clip.tracks.push_back(
                ParseTrack(c["tracks"][i], source, where + " track " + std::to_string(i)));
        }
    }
    clip.SortKeys();
    return clip;
}

}  // namespace

std::optional<AnimProperty> AnimPropertyFromName(std::string_view name) {
    for (const auto& p : kPropertyNames) {
        if (name == p.name) {
            return p.property;
        }
    }
    return std::nullopt;
}

const char* AnimPropertyName(AnimProperty property) {
    for (const auto& p : kPropertyNames) {
        if (property == p.property) {
            return p.name;
        }
    }
    return "?";
}

// The two early returns hold the ends flat and also guarantee that the search below finds a key
// with another one before it.
float AnimationTrack::Evaluate(float time) const {
    if (keys.empty()) {
        return 0.f;
    }
    if (time <= keys.front().time) {
        return keys.front().value;
    }
    if (time >= keys.back().time) {
        return keys.back().value;
    }
    // Finds the first key later than time. With keys at 0, 0.5 and 1, time 0.5 picks the pair 0.5
    // and 1 with u = 0, so a key's own value comes back exactly at its time. Where two keys share
    // a time, the later of them is the start of the next span, which gives a sudden jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float span = b.time - a.time;
    float u = span > 0.f ? (time - a.time) / span : 1.f;
    switch (interpolation) {
        case Interpolation::Step:
            return a.value;
        case Interpolation::Smooth:
            // Flattens the slope at both keys: u = 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0,
            // 0.5 and 1 stay as they are.
            u = u * u * (3.f - 2.f * u);
            break;
        case Interpolation::Linear:
            break;
    }
    return a.value + (b.value - a.value) * u;
}

// Tracks ending at 0.8 and 1.2 seconds give 1.2; a clip without length and keys gives 0.
float AnimationClip::Duration() const {
    if (length > 0.f) {
        return length;
    }
    float last = 0.f;
    for (const auto& t : tracks) {
        if (!t.keys.empty()) {
            last = std::max(last, t.keys.back().time);
        }
    }
    return last;
}

void AnimationClip::SortKeys() {
    for (auto& t : tracks) {
        // The sort is stable because the order of keys with equal times decides which value
        // Evaluate takes on each side of the jump.
        std::stable_sort(t.keys.begin(), t.keys.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    }
}

std::vector<AnimationClip> AnimationClip::ParseJson(std::string_view text,
                                                    std::string_view source) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(std::string(source) + ": not valid JSON: " + e.what());
    }
    const nlohmann::json* list = &doc;
    if (doc.is_object()) {
        if (!doc.contains("clips")) {
            Fail(source, "top level", "expected an array of clips or an object with \"clips\"");
        }
        // Points into doc rather than copying the list, so doc must live until the loop below is
        // done.
        list = &doc["clips"];
    }
    if (!list->is_array()) {
        Fail(source, "top level", "\"clips\" must be an array");
    }
    std::vector<AnimationClip> clips;
    for (std::size_t i = 0; i < list->size(); ++i) {
        clips.push_back(ParseClip((*list)[i], i, source));
    }
    return clips;
}

}  // namespace fw
