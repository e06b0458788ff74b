/*
 * Fills the game's configuration from JSON files and keeps the install's device id. A file's text
 * is parsed, each top-level key is looked up in one field table, and that entry's typed reader
 * checks the value and writes it to a copy, which replaces the component once every key has
 * passed. A bad value raises ConfigError with the file and key, while an unknown key is just
 * logged. Build info and the default dictionary are first loaded as raw text, so their Init
 * methods must run after loading. The device id is found or created on first request and then
 * cached.
 */
#include "game/shell/GMConfigComponent.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/log/Log.h"

namespace tavrik {

namespace {

using Json = nlohmann::json;

// An empty field means the whole file is at fault. With a field the text reads like "game.json:
// field 'JudgeNum': expected ...", without one "game.json: ...".
std::string ErrorText(const std::string& file, const std::string& field,
                      const std::string& detail) {
    if (field.empty()) {
        return file + ": " + detail;
    }
    return file + ": field '" + field + "': " + detail;
}

// What a value looks like in a message; long values are cut so the message stays one line.
std::string Shown(const Json& value) {
    // dump() gives compact JSON, so texts appear in quotes and their line breaks escaped. A dump
    // of 200 bytes is shown as its first 60 plus "...".
    std::string text = value.dump();
    constexpr std::size_t kMax = 60;
    if (text.size() > kMax) {
        text = text.substr(0, kMax) + "...";
    }
    return text;
}

// Where a value is applied: names the file and key for errors, and resolves relative paths.
struct FieldContext {
    // Held by reference, so a context must not outlive the name it was built from; LoadFromJson
    // keeps both on its own call.
    const std::string& source;
    std::filesystem::path baseDirectory;
    std::string key;

    // Does not return, which lets each reader go on after its check as if the value had the right
    // type.
    [[noreturn]] void Fail(const std::string& detail) const {
        throw ConfigError(source, key, detail);
    }
    [[noreturn]] void Fail(const std::string& expected, const Json& got) const {
        Fail("expected " + expected + ", got " + Shown(got));
    }
};

bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // An empty file succeeds with an empty text: streaming nothing marks the string buffer as
    // failed, not the input, and just the input's bad state is tested. On failure out keeps its
    // old content.
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        return false;
    }
    out = buffer.str();
    return true;
}

// --- Typed readers: each returns the value or fails naming the field ---------------------------

bool ReadBool(const Json& v, const FieldContext& ctx) {
    if (!v.is_boolean()) {
        ctx.Fail("true or false", v);
    }
    return v.get<bool>();
}

std::string ReadString(const Json& v, const FieldContext& ctx) {
    if (!v.is_string()) {
        ctx.Fail("a string", v);
    }
    return v.get<std::string>();
}

enum class Bound { Any, NonNegative, Positive };

// Checks the value as a double before narrowing it. A number such as 1e300 is finite as a double
// but beyond the float range, so it has to be refused before the cast.
float ReadFloat(const Json& v, const FieldContext& ctx, Bound bound) {
    if (!v.is_number()) {
        ctx.Fail("a number", v);
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        ctx.Fail("a finite number", v);
    }
    if (bound == Bound::NonNegative && d < 0.0) {
        ctx.Fail("a number >= 0", v);
    }
    if (bound == Bound::Positive && d <= 0.0) {
        ctx.Fail("a number > 0", v);
    }
    return static_cast<float>(d);
}

// Both limits are inclusive. A number written with a fraction or exponent, such as 5.0, is stored
// by the JSON library as floating point and refused, even when its value is whole.
std::int64_t ReadInt64(const Json& v, const FieldContext& ctx, std::int64_t min, std::int64_t max) {
    const std::string expected =
        "an integer from " + std::to_string(min) + " to " + std::to_string(max);
    if (!v.is_number_integer()) {
        ctx.Fail(expected, v);
    }
    // The library keeps non-negative integers as unsigned 64-bit. Without this test
    // 18446744073709551615 would turn into -1 in the signed read below and could pass a range that
    // allows negatives.
    if (v.is_number_unsigned() &&
        v.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        ctx.Fail(expected, v);
    }
    const std::int64_t i = v.get<std::int64_t>();
    if (i < min || i > max) {
        ctx.Fail(expected, v);
    }
    return i;
}

// The cast loses nothing, because both limits are ints and ReadInt64 has already enforced them.
int ReadInt(const Json& v, const FieldContext& ctx, int min,
            int max = std::numeric_limits<int>::max()) {
    return static_cast<int>(ReadInt64(v, ctx, min, max));
}

// A base URL: the request path is appended to it, so it must end in "/".
std::string ReadBaseUrl(const Json& v, const FieldContext& ctx) {
    const std::string url = ReadString(v, ctx);
    const bool hasScheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!hasScheme || url.size() < 9 || url.back() != '/') {
        ctx.Fail("an http:// or https:// URL ending in \"/\"", v);
    }
    return url;
}

// A text that goes into request envelopes unescaped: no quotes, back-slashes or spaces.
std::string ReadToken(const Json& v, const FieldContext& ctx) {
    const std::string text = ReadString(v, ctx);
    // all_of is true for an empty text, hence the separate empty test. The ranges are spelled out
    // instead of using isalnum, so the result does not depend on the locale.
    const bool ok = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '.' || c == '_' || c == '-' || c == '+';
    });
    if (!ok) {
        ctx.Fail("a non-empty text of letters, digits and . _ - +", v);
    }
    return text;
}

// Exactly `length` printable ASCII characters (one byte each).
std::string ReadAscii(const Json& v, const FieldContext& ctx, std::size_t length) {
    const std::string text = ReadString(v, ctx);
    // Size counts bytes, and a byte of a multi-byte UTF-8 character fails the range test whether
    // char is signed or not. An accepted text therefore has one byte per character.
    const bool ok = text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
                        return c >= 0x20 && c <= 0x7e;
                    });
    if (!ok) {
        ctx.Fail("exactly " + std::to_string(length) + " printable ASCII characters", v);
    }
    return text;
}

// Fruit ids joined by "|": at least five, each a decimal id in [minId, maxId].
std::string ReadFruitList(const Json& v, const FieldContext& ctx, int minId, int maxId) {
    const std::string text = ReadString(v, ctx);
    const std::string expected = "at least five fruit ids from " + std::to_string(minId) + " to " +
                                 std::to_string(maxId) + " joined by \"|\"";
    std::size_t count = 0;
    std::size_t start = 0;
    // Cuts the text at each bar and checks every piece, the last one included. "1|2|3|4|5" gives
    // five pieces; "1||2" and a trailing bar give an empty piece, which fails.
    while (true) {
        const std::size_t bar = text.find('|', start);
        const std::string_view part =
            std::string_view(text).substr(start, bar == std::string::npos ? bar : bar - start);
        int id = 0;
        // from_chars skips no spaces and takes no plus sign, but it stops quietly at the first
        // character that is not a digit. Comparing end with the end of the piece is what refuses
        // "3x".
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), id);
        if (part.empty() || part.front() == '-' || ec != std::errc() ||
            end != part.data() + part.size() || id < minId || id > maxId) {
            ctx.Fail(expected + " (bad id \"" + std::string(part) + "\")", v);
        }
        ++count;
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    if (count < 5) {
        ctx.Fail(expected + " (has " + std::to_string(count) + ")", v);
    }
    // The ids are checked but not stored as numbers: the setting keeps the original text, and
    // whoever uses it has to split it again.
    return text;
}

// A text asset: the text itself, or {"File": path} read relative to the config file.
// The text, and in source where it came from (the file, or the configuration file itself).
std::string ReadTextAsset(const Json& v, const FieldContext& ctx, std::string* source = nullptr) {
    if (v.is_string()) {
        if (source) {
            *source = ctx.source;
        }
        return v.get<std::string>();
    }
    // The order of the tests matters: indexing a const JSON object with a key it lacks is
    // undefined, so contains must come before v["File"]. The size test refuses an object with
    // further keys beside "File".
    if (!v.is_object() || v.size() != 1 || !v.contains("File") || !v["File"].is_string()) {
        ctx.Fail("a text or {\"File\": \"path\"}", v);
    }
    std::filesystem::path path = v["File"].get<std::string>();
    // An absolute path is used as written. A relative one starts at the configuration file's own
    // directory, not at the working directory.
    if (path.is_relative()) {
        path = ctx.baseDirectory / path;
    }
    std::string text;
    if (!ReadWholeFile(path, text)) {
        ctx.Fail("can not read the file '" + path.string() + "'");
    }
    if (source) {
        *source = path.string();
    }
    return text;
}

// Accepts the name or the number. The position in names is the enum value, so the array must
// follow the enum's order without gaps: for Channel both "mi" and 1 give ChannelSetting::mi. Names
// are compared exactly, including case.
template <typename E, std::size_t N>
E ReadEnum(const Json& v, const FieldContext& ctx, const std::array<const char*, N>& names) {
    std::string expected = "one of";
    for (std::size_t i = 0; i < N; ++i) {
        expected += (i == 0 ? " " : ", ") + std::to_string(i) + " (" + names[i] + ")";
    }
    if (v.is_string()) {
        const std::string name = v.get<std::string>();
        for (std::size_t i = 0; i < N; ++i) {
            if (name == names[i]) {
                return static_cast<E>(i);
            }
        }
        ctx.Fail(expected, v);
    }
    if (!v.is_number_integer()) {
        ctx.Fail(expected, v);
    }
    return static_cast<E>(ReadInt64(v, ctx, 0, static_cast<std::int64_t>(N) - 1));
}

// --- The field list: every key a configuration file may hold, in one place ----------------------

using Base = GMConfigComponentBase;
using Applier = std::function<void(GMConfigComponent&, const Json&, const FieldContext&)>;

// One accepted key and the action that checks and stores its value. The name is a view and does
// not own its text, so it must come from a literal or something else that outlives the table.
struct Field {
    std::string_view name;
    Applier apply;
};

// Owner is deduced from the member pointer, so the same helper serves members of the base and of
// GMConfigComponent itself. The pointer is captured by value because the closure lives on in the
// table after this call.
template <typename Owner>
Field BoolField(std::string_view name, bool Owner::*member) {
    return {name, [member](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
                c.*member = ReadBool(v, ctx);
            }};
}

template <typename Owner>
Field FloatField(std::string_view name, float Owner::*member, Bound bound) {
    return {name, [member, bound](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
                c.*member = ReadFloat(v, ctx, bound);
            }};
}

// Durations, and everything else that makes no sense below zero.
Field SecondsField(std::string_view name, float Base::*member) {
    return FloatField(name, member, Bound::NonNegative);
}

// Both limits are inclusive and the upper one is optional: GrowProbability passes 1 and 100, while
// JudgeNum passes just 1 and may go up to the largest int.
Field IntField(std::string_view name, int Base::*member, int min,
               int max = std::numeric_limits<int>::max()) {
    return {name, [member, min, max](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
                c.*member = ReadInt(v, ctx, min, max);
            }};
}

Field Int64Field(std::string_view name, std::int64_t Base::*member, std::int64_t min) {
    return {name, [member, min](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
                c.*member = ReadInt64(v, ctx, min, std::numeric_limits<std::int64_t>::max());
            }};
}

template <typename Owner>
Field TextField(std::string_view name, std::string Owner::*member) {
    return {name, [member](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
                c.*member = ReadString(v, ctx);
            }};
}

Field UrlField(std::string_view name, std::string Base::*member) {
    return {name, [member](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
                c.*member = ReadBaseUrl(v, ctx);
            }};
}

Field TokenField(std::string_view name, std::string Base::*member) {
    return {name, [member](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
                c.*member = ReadToken(v, ctx);
            }};
}

Field AsciiField(std::string_view name, std::string Base::*member, std::size_t length) {
    return {name, [member, length](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
                c.*member = ReadAscii(v, ctx, length);
            }};
}

Field FruitListField(std::string_view name, std::string Base::*member, int minId, int maxId) {
    return {name,
            [member, minId, maxId](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
                c.*member = ReadFruitList(v, ctx, minId, maxId);
            }};
}

Field TextAssetField(std::string_view name, std::string GMConfigComponent::*member) {
    return {name, [member](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
                c.*member = ReadTextAsset(v, ctx);
            }};
}

// names is taken and captured by value, so the closure owns its array after the temporary passed
// by the table entry is gone.
template <typename E, std::size_t N>
Field EnumField(std::string_view name, E Base::*member, std::array<const char*, N> names) {
    return {name, [member, names](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
                c.*member = ReadEnum<E>(v, ctx, names);
            }};
}

// {"Key": "text", ...} merged into the publisher SDK settings; only known keys are taken.
void ApplyKinaroSdkSettings(GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
    if (!v.is_object()) {
        ctx.Fail("an object of texts", v);
    }
    // Entries the file does not mention keep their current values, so a later file can change one
    // setting alone. A value that is not a text throws midway, but c is the copy made by
    // LoadFromJson, so the entries already written are dropped with it.
    for (const auto& [name, value] : v.items()) {
        // Extends the key for messages, so that an error names "KinaroSdkSettings.AppId" rather
        // than just the outer object.
        FieldContext inner{ctx.source, ctx.baseDirectory, ctx.key + "." + name};
        // Uses find because operator[] would insert an unknown name, and the map's keys are
        // themselves the list of accepted names.
        auto it = c.KinaroSdkSettings.find(name);
        if (it == c.KinaroSdkSettings.end()) {
            fw::Log::Warning("Unknown configuration key '" + inner.key + "' in '" + ctx.source +
                             "' is ignored.");
            continue;
        }
        it->second = ReadString(value, inner);
    }
}

// Bounds chosen so a value that would break a game never gets in: a probability outside 1..100,
// a negative time or count, a withdrawal after zero landings, a tree without levels.
const std::vector<Field>& Fields() {
    // Built on the first call and unchanged afterwards, so pointers into it stay valid. A new
    // setting needs an entry here; without one its key is reported as unknown and ignored.
    static const std::vector<Field> fields = {
        UrlField("ServerUrl", &Base::ServerUrl),
        UrlField("TestServerUrl", &Base::TestServerUrl),
        TokenField("ChannelName", &Base::ChannelName),
        BoolField("ShowAllLog", &Base::ShowAllLog),
        BoolField("IsDebugTestUrl", &Base::IsDebugTestUrl),
        BoolField("ShowNetDataLog", &Base::ShowNetDataLog),
        EnumField("Channel", &Base::Channel, std::array{"qemt", "mi", "tap"}),
        EnumField("ADSetting", &Base::ADSetting, std::array{"Kinaro", "OneSDK"}),
        EnumField("TDGAChannelSetting", &Base::TDGAChannelSetting,
                  std::array{"IOS", "Android_Qemt", "Android_Mi", "Android_Tap"}),
        BoolField("IsDebugCheat", &Base::IsDebugCheat),
        SecondsField("LoadingTime", &Base::LoadingTime),
        SecondsField("StayLineLoseTime", &Base::StayLineLoseTime),
        IntField("MergeWatermelonScore", &Base::MergeWatermelonScore, 0),
        FruitListField("MergeWatermelonInitFiveFruitList", &Base::MergeWatermelonInitFiveFruitList,
                       1, 11),
        FruitListField("MergeSesameInitFiveFruitList", &Base::MergeSesameInitFiveFruitList, 101,
                       111),
        IntField("RebornRemoveFruitNum", &Base::RebornRemoveFruitNum, 0),
        IntField("RebornRemoveFruitMaxLevel", &Base::RebornRemoveFruitMaxLevel, 0),
        SecondsField("MergeEffectPlayTime", &Base::MergeEffectPlayTime),
        SecondsField("FruitMergeScalePlayTime", &Base::FruitMergeScalePlayTime),
        SecondsField("FruitBornScalePlayTime", &Base::FruitBornScalePlayTime),
        SecondsField("FruitMergeOffsetTime", &Base::FruitMergeOffsetTime),
        FloatField("RedLineInitHeight", &Base::RedLineInitHeight, Bound::Any),
        SecondsField("RedLineRiseHeight", &Base::RedLineRiseHeight),
        SecondsField("RedLineFlashTime", &Base::RedLineFlashTime),
        FloatField("DropSpeed", &Base::DropSpeed, Bound::Any),
        SecondsField("FruitCreateTime", &Base::FruitCreateTime),
        SecondsField("FruitRemoveTime", &Base::FruitRemoveTime),
        SecondsField("HintDuration", &Base::HintDuration),
        FloatField("HintSpeed", &Base::HintSpeed, Bound::NonNegative),
        FloatField("HintTweenSpeed", &Base::HintTweenSpeed, Bound::Positive),
        FloatField("HintTweenSpeed2", &Base::HintTweenSpeed2, Bound::Positive),
        SecondsField("HintStayDuration", &Base::HintStayDuration),
        SecondsField("BtnScaleTime", &Base::BtnScaleTime),
        IntField("GrowProbability", &Base::GrowProbability, 1, 100),
        IntField("GrowTimes", &Base::GrowTimes, 0),
        IntField("JudgeNum", &Base::JudgeNum, 1),
        IntField("GrowMinLevel", &Base::GrowMinLevel, 0),
        IntField("GrowMaxLevel", &Base::GrowMaxLevel, 0),
        IntField("ChangeFruitTimes", &Base::ChangeFruitTimes, 0),
        IntField("HummerUnlockLevel", &Base::HummerUnlockLevel, 0),
        IntField("RiseRedLineUnlockLevel", &Base::RiseRedLineUnlockLevel, 0),
        IntField("ShakeUnlockLevel", &Base::ShakeUnlockLevel, 0),
        IntField("GrowUnlockLevel", &Base::GrowUnlockLevel, 0),
        FloatField("GravityRata", &Base::GravityRata, Bound::NonNegative),
        SecondsField("MoveRewardBoxDuration", &Base::MoveRewardBoxDuration),
        SecondsField("ShiFeiExpTweenDuration", &Base::ShiFeiExpTweenDuration),
        IntField("ADShiFeiCount", &Base::ADShiFeiCount, 0),
        IntField("OnLineRewardNum", &Base::OnLineRewardNum, 0),
        IntField("MaxTreeLevel", &Base::MaxTreeLevel, 1),
        SecondsField("TreeWaitAnimCountDownTime", &Base::TreeWaitAnimCountDownTime),
        AsciiField("NetZipHeaderMarker", &Base::NetZipHeaderMarker, 4),
        AsciiField("AesIV", &Base::AesIV, 16),
        Int64Field("NetMaxInflatedReplySize", &Base::NetMaxInflatedReplySize, 1),
        Int64Field("NetMaxReplySize", &Base::NetMaxReplySize, 1),
        FloatField("WebRequestTimeout", &Base::WebRequestTimeout, Bound::Positive),
        {"KinaroSdkSettings", ApplyKinaroSdkSettings},
        TextField("TalkingDataAppId", &Base::TalkingDataAppId),
        TextField("TalkingDataTapAppId", &Base::TalkingDataTapAppId),
        TextField("EventAnalyticsAppKey", &Base::EventAnalyticsAppKey),
        TextAssetField("m_BuildInfoTextAsset", &GMConfigComponent::m_BuildInfoTextAsset),
        {"m_DefaultDictionaryTextAsset",
         [](GMConfigComponent& c, const Json& v, const FieldContext& ctx) {
             // Also records where the text came from, so that InitDefaultDictionary can name that
             // file when parsing fails later.
             c.m_DefaultDictionaryTextAsset = ReadTextAsset(v, ctx, &c.m_DefaultDictionarySource);
         }},
        BoolField("SkipAd", &GMConfigComponent::SkipAd),
    };
    return fields;
}

// Matches the whole name, including case. Null means an unknown key, which the caller reports and
// skips.
const Field* FindField(std::string_view name) {
    const auto& fields = Fields();
    auto it = std::find_if(fields.begin(), fields.end(),
                           [name](const Field& f) { return f.name == name; });
    return it == fields.end() ? nullptr : &*it;
}

// --- Device id ----------------------------------------------------------------------------------

constexpr std::size_t kDeviceIdBytes = 16;

// Fresh bytes from the operating system. The game's seeded engine is not used: with the same
// seed every install would get the same id, and drawing from it would shift the replayed game.
std::string NewDeviceId() {
    std::array<unsigned char, kDeviceIdBytes> bytes{};
    bool filled = false;
    if (std::FILE* f = std::fopen("/dev/urandom", "rb")) {
        // A short read counts as failure, and the fallback below then replaces the whole array, so
        // no zero bytes are left over from a partly filled one.
        filled = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        std::fclose(f);
    }
    if (!filled) {
        std::random_device device;
        for (auto& b : bytes) {
            b = static_cast<unsigned char>(device() & 0xffu);
        }
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // The high half of the byte goes first: 0xa7 becomes "a7". Sixteen bytes give 32
        // characters, within the 16 to 64 that IsUsableDeviceId accepts when the id is read back.
        id.push_back(kHex[b >> 4]);
        id.push_back(kHex[b & 0x0f]);
    }
    return id;
}

// Wider than what NewDeviceId writes: other lengths and upper-case digits pass too, so an id
// placed in the file by other means is kept. An empty or badly shortened one is refused.
bool IsUsableDeviceId(const std::string& id) {
    return id.size() >= 16 && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Needed because StoreDeviceId ends the file with a newline, which IsUsableDeviceId would refuse.
// A text of nothing but white space comes back empty and is refused there as well.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Writes through a temporary file and a rename, so a crash never leaves half an id behind.
bool StoreDeviceId(const std::filesystem::path& file, const std::string& id, std::string& error) {
    std::error_code ec;
    // A directory that already exists is not an error here, so this also covers every run after
    // the first.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    std::filesystem::path temp = file;
    // The temporary file sits beside the real one, which keeps both on one file system, as a plain
    // rename requires.
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename, so the file is complete and no
        // longer open when it takes its final name.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << id << '\n';
        // Without the flush, a full disk might show up only when the stream closes, after the test
        // below had already passed.
        out.flush();
        if (!out) {
            error = "can not write '" + temp.string() + "'";
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is saved first, because the remove that follows reuses ec and would
        // overwrite the reason for the failure.
        error = ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

// --- ConfigError --------------------------------------------------------------------------------

ConfigError::ConfigError(std::string file, std::string field, const std::string& detail)
    : std::runtime_error(ErrorText(file, field, detail)),
      m_File(std::move(file)),
      m_Field(std::move(field)) {}

// --- GMConfigComponentBase ----------------------------------------------------------------------

std::map<std::string, std::string> GMConfigComponentBase::DefaultKinaroSdkSettings() {
    // ApplyKinaroSdkSettings changes entries but adds none, so in a map that starts from this one
    // these keys are the full set a file may set.
    return {
        {"AppId", ""},
        {"CompanyName", ""},
        {"CompanyRegisteredName", ""},
        {"CarrierAppId1", ""},
        {"CarrierAppKey1", ""},
        {"CarrierAppId2", ""},
        {"CarrierAppKey2", ""},
        {"CarrierAppId3", ""},
        {"CarrierAppKey3", ""},
        {"RewardVideoCodeId", ""},
        {"FullScreenVideoCodeId", ""},
        {"SplashAdCodeId", ""},
    };
}

void GMConfigComponentBase::SetDataDirectory(const std::filesystem::path& directory) {
    m_DataDirectory = directory;
    // Forgets the cached id, so the next DeviceUniqueIdentifier call looks in the new directory
    // instead of returning the id of the old one.
    m_DeviceId.clear();
}

// Tries the cached id, then the file, then a new id. Each way out leaves m_DeviceId filled, so
// later calls return the same id without touching the disk until SetDataDirectory clears it.
std::string GMConfigComponentBase::DeviceUniqueIdentifier() const {
    if (!m_DeviceId.empty()) {
        return m_DeviceId;
    }
    if (m_DataDirectory.empty()) {
        m_DeviceId = NewDeviceId();
        fw::Log::Warning("No data directory is set; the device id " + m_DeviceId +
                         " is kept for this run only.");
        return m_DeviceId;
    }
    const std::filesystem::path file = m_DataDirectory / kDeviceIdFileName;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::string text;
        if (!ReadWholeFile(file, text)) {
            // Never overwrite an id we merely failed to read: it would change the install's id.
            m_DeviceId = NewDeviceId();
            fw::Log::Warning("Can not read the device id file '" + file.string() +
                             "'; a temporary id is used for this run.");
            return m_DeviceId;
        }
        text = Trimmed(text);
        if (IsUsableDeviceId(text)) {
            m_DeviceId = text;
            return m_DeviceId;
        }
        fw::Log::Warning("The device id file '" + file.string() +
                         "' holds no usable id; a new id replaces it.");
    }
    // Reached when no file was found or its content was unusable. A failed store is not fatal: the
    // id is still cached below and serves this run, but the next start may produce another.
    const std::string id = NewDeviceId();
    std::string error;
    if (!StoreDeviceId(file, id, error)) {
        fw::Log::Warning("Can not store the device id in '" + file.string() + "': " + error +
                         "; the id is kept for this run only.");
    }
    m_DeviceId = id;
    return m_DeviceId;
}

// --- GMConfigComponent --------------------------------------------------------------------------

void GMConfigComponent::LoadFromJson(const nlohmann::json& json, const std::string& sourceName) {
    if (!json.is_object()) {
        throw ConfigError(sourceName, "", "the top level must be a JSON object");
    }
    // Applied to a copy first, so a bad value leaves the component exactly as it was.
    GMConfigComponent next(*this);
    // Relative asset paths start from the directory part of sourceName: for "cfg/game.json",
    // {"File": "dict.json"} reads "cfg/dict.json". A source name without a directory leaves them
    // relative to the working directory.
    FieldContext ctx{sourceName, std::filesystem::path(sourceName).parent_path(), {}};
    for (const auto& [key, value] : json.items()) {
        const Field* field = FindField(key);
        if (field == nullptr) {
            fw::Log::Warning("Unknown configuration key '" + key + "' in '" + sourceName +
                             "' is ignored.");
            continue;
        }
        // The context is shared by all keys, so the key has to be set before apply; otherwise an
        // error would name the previous field.
        ctx.key = key;
        field->apply(next, value, ctx);
    }
    *this = std::move(next);
}

// Turns an unreadable file and a syntax error into ConfigError too, so a caller can handle these
// and bad values in one place, with the file name included.
void GMConfigComponent::LoadFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::string text;
    if (!ReadWholeFile(path, text)) {
        throw ConfigError(name, "", "can not read the configuration file");
    }
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception& e) {
        // Syntax, and also a number JSON cannot hold (1e999, an out_of_range). nlohmann's text
        // starts with its own id ("[json.exception.parse_error.101] "), then says "parse error
        // at line L, column C: ...", which is what a person needs.
        std::string what = e.what();
        const auto close = what.find("] ");
        // If the prefix is not found the message is kept whole. The 2 skips the bracket and the
        // space after it.
        if (close != std::string::npos) {
            what = what.substr(close + 2);
        }
        throw ConfigError(name, "", "not valid JSON: " + what);
    }
    LoadFromJson(json, name);
}

// The order sets the priority: shipped file, then the user's, then the extra one, each replacing
// just the keys it names. With DropSpeed in all three, the extra file's value stays. Each file is
// committed on its own, so an error in a later one leaves the earlier ones applied.
void GMConfigComponent::LoadStartupFiles(const std::filesystem::path& assetDir,
                                         const std::filesystem::path& dataDir,
                                         const std::filesystem::path& extraFile) {
    LoadFile(assetDir / kShippedConfigPath);
    if (!dataDir.empty()) {
        const std::filesystem::path userFile = dataDir / kUserConfigFileName;
        std::error_code ec;
        // The user's file is optional and skipped when absent. The shipped file, and an extra file
        // once it is named, must be readable or LoadFile throws.
        if (std::filesystem::exists(userFile, ec)) {
            LoadFile(userFile);
        }
    }
    if (!extraFile.empty()) {
        LoadFile(extraFile);
    }
}

bool GMConfigComponent::InitBuildInfo() {
    // Cleared first, so a failed call leaves the map empty rather than holding entries from an
    // earlier one.
    m_BuildInfo.clear();
    if (m_BuildInfoTextAsset.empty()) {
        fw::Log::Info("Build info can not be found or empty.");
        return false;
    }
    // The last argument turns exceptions off: bad syntax gives a discarded value, which is tested
    // next, so broken build info costs a warning and does not stop the start.
    const Json info = Json::parse(m_BuildInfoTextAsset, nullptr, false);
    if (info.is_discarded() || !info.is_object()) {
        fw::Log::Warning("Build info is not a JSON object and is ignored.");
        return false;
    }
    for (const auto& [key, value] : info.items()) {
        // Texts are stored without their JSON quotes; anything else is stored as its JSON form, so
        // 12 becomes "12" and a nested object becomes its compact text.
        m_BuildInfo[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return true;
}

bool GMConfigComponent::InitDefaultDictionary() {
    return InitDefaultDictionary(m_DictionaryParser);
}

// True means the parser accepted the text. An empty text returns before the parser is called, and
// a missing parser is reported the same way as a failed parse.
bool GMConfigComponent::InitDefaultDictionary(const DictionaryParser& parser) {
    if (m_DefaultDictionaryTextAsset.empty()) {
        fw::Log::Info("Default dictionary can not be found or empty.");
        return false;
    }
    bool parsed = false;
    if (parser) {
        // A parser may report failure by returning false or by throwing a std::exception; both end
        // in the same warning. Anything thrown that does not derive from it passes through to the
        // caller.
        try {
            parsed = parser(m_DefaultDictionaryTextAsset);
        } catch (const std::exception&) {
            parsed = false;
        }
    }
    if (!parsed) {
        // The source is empty if the text did not come through the configuration loader; then just
        // the general warning is logged.
        if (!m_DefaultDictionarySource.empty()) {
            fw::Log::Warning("The default dictionary from '" + m_DefaultDictionarySource +
                             "' is not valid.");
        }
        fw::Log::Warning("Parse default dictionary failure.");
    }
    return parsed;
}

}  // namespace tavrik
