/*
 * Checks a configuration component from its built-in defaults through layered JSON loads to the
 * build info, dictionary and device id it derives. Most cases load one or more layers into a fresh
 * component and then compare fields, so what a layer leaves alone is checked as well as what it
 * sets. In-memory layers pass a made-up file name, which must reappear in errors and warnings.
 * Cases that write files share a fixture owning a scratch directory. Where messages matter, the
 * log capture is created before the call that should produce them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "framework/log/Log.h"
#include "game/shell/GMConfigComponent.h"
#include "support/LogCapture.h"

namespace {

using nlohmann::json;
using tavrik::ConfigError;
using tavrik::GMConfigComponent;
namespace fs = std::filesystem;

using LogCapture = fwtest::LogCapture;

// A fresh temporary directory per test, removed afterwards.
class GMConfigComponentFiles : public ::testing::Test {
protected:
    // mkdtemp overwrites the trailing XXXXXX in place, so it needs the string's writable buffer,
    // and m_Dir can only be taken from the pattern afterwards. The assertion leaves m_Dir unset if
    // no directory could be made, and the test body is then skipped.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fruvia_config_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
    }
    // The error_code overload reports a failed removal through ec instead of throwing out of
    // TearDown.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }
    // Creates the parent directories first, because ofstream does not. The temporary stream closes
    // at the end of its statement, so the text is on disk before the path is returned. Binary mode
    // keeps newlines exactly as given. Pass a relative path: an absolute one would replace m_Dir
    // in the join.
    fs::path Write(const fs::path& relative, const std::string& text) {
        const fs::path path = m_Dir / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path m_Dir;
};

TEST(GMConfigComponent, DefaultsWithoutAnyFile) {
    const GMConfigComponent c;
    EXPECT_EQ(c.OnLineRewardNum, 4);
    EXPECT_EQ(c.ADShiFeiCount, 3);
    EXPECT_EQ(c.MaxTreeLevel, 20);
    EXPECT_FLOAT_EQ(c.GravityRata, 1.4f);
    EXPECT_EQ(c.ChannelName, "default");
    EXPECT_TRUE(c.ShowAllLog);
    EXPECT_FALSE(c.IsDebugTestUrl);
    EXPECT_TRUE(c.ShowNetDataLog);
    EXPECT_TRUE(c.IsDebugCheat);
    EXPECT_FALSE(c.SkipAd);
    EXPECT_EQ(c.Channel, tavrik::ChannelSetting::qemt);
    EXPECT_EQ(c.ADSetting, tavrik::ADSetting::Kinaro);
    EXPECT_EQ(c.TDGAChannelSetting, tavrik::TDGAChannelSetting::IOS);
    EXPECT_FLOAT_EQ(c.HintTweenSpeed, 1.5f);
    EXPECT_FLOAT_EQ(c.HintTweenSpeed2, 2.0f);
    EXPECT_FLOAT_EQ(c.TreeWaitAnimCountDownTime, 3.0f);
    // Values tuned per build are empty until a file sets them.
    EXPECT_EQ(c.ServerUrl, "");
    EXPECT_FLOAT_EQ(c.StayLineLoseTime, 0.0f);
    EXPECT_EQ(c.MergeWatermelonInitFiveFruitList, "");
    EXPECT_EQ(c.m_DefaultDictionaryTextAsset, "");
    // Build settings.
    EXPECT_EQ(c.NetZipHeaderMarker, "TVRK");
    EXPECT_EQ(c.AesIV, "FruviaTavrikIV16");
    EXPECT_EQ(c.NetMaxInflatedReplySize, 4194304);
    EXPECT_FLOAT_EQ(c.WebRequestTimeout, 30.0f);
    // The version sent to the server is the program's own (--version prints the same).
    EXPECT_EQ(c.AppVersion, FRUVIA_VERSION);
    // Only the key's presence matters here, not its value.
    EXPECT_EQ(c.KinaroSdkSettings.count("RewardVideoCodeId"), 1u);
}

TEST(GMConfigComponent, FilesOverrideOnlyTheKeysTheyHold) {
    GMConfigComponent c;
    // Values arrive in several JSON forms: the integer 3 fills a float field, ADSetting is chosen
    // by number and Channel by name.
    c.LoadFromJson(json{{"StayLineLoseTime", 3},
                        {"DropSpeed", -8.5},
                        {"ServerUrl", "http://example.test/api/"},
                        {"ADSetting", 1},
                        {"Channel", "tap"},
                        {"SkipAd", true},
                        {"KinaroSdkSettings", {{"AppId", "abc"}}},
                        {"MergeWatermelonInitFiveFruitList", "1|2|3|1|2"}},
                   "first.json");
    EXPECT_FLOAT_EQ(c.StayLineLoseTime, 3.0f);
    EXPECT_FLOAT_EQ(c.DropSpeed, -8.5f);
    EXPECT_EQ(c.ServerUrl, "http://example.test/api/");
    EXPECT_EQ(c.ADSetting, tavrik::ADSetting::OneSDK);
    EXPECT_EQ(c.Channel, tavrik::ChannelSetting::tap);
    EXPECT_TRUE(c.SkipAd);
    EXPECT_EQ(c.KinaroSdkSettings.at("AppId"), "abc");
    EXPECT_EQ(c.MergeWatermelonInitFiveFruitList, "1|2|3|1|2");
    EXPECT_EQ(c.OnLineRewardNum, 4) << "keys the file does not hold keep their value";

    // A later file changes only what it names, including single SDK settings.
    c.LoadFromJson(json{{"DropSpeed", -6}, {"KinaroSdkSettings", {{"SplashAdCodeId", "7"}}}},
                   "second.json");
    // DropSpeed goes from -8.5 to -6 while StayLineLoseTime and ServerUrl keep the first file's
    // values. The SDK settings merge key by key, so AppId survives although the second file holds
    // its own KinaroSdkSettings object.
    EXPECT_FLOAT_EQ(c.DropSpeed, -6.0f);
    EXPECT_FLOAT_EQ(c.StayLineLoseTime, 3.0f);
    EXPECT_EQ(c.ServerUrl, "http://example.test/api/");
    EXPECT_EQ(c.KinaroSdkSettings.at("AppId"), "abc");
    EXPECT_EQ(c.KinaroSdkSettings.at("SplashAdCodeId"), "7");
}

// One field name with a value it must refuse. Holding the value as json lets wrong types and
// out-of-range numbers share one table.
struct BadValue {
    const char* key;
    json value;
};

TEST(GMConfigComponent, BadValuesAreErrorsNamingFileAndField) {
    // Many entries sit just past a limit: 3000000000 exceeds the largest 32-bit int, 2147483647,
    // and "FruviaTavrikIV1" has 15 characters where the default has 16. "TV\xC3\xA9" is four bytes
    // like the default marker but not ASCII, so a length check alone would let it through. The
    // fruit lists have too few parts, a non-number, an empty part, the number 12, or a trailing
    // separator. The URLs lack a closing slash or a scheme, or are empty.
    const std::vector<BadValue> cases = {
        {"StayLineLoseTime", -1},
        {"StayLineLoseTime", "3"},
        {"FruitCreateTime", -0.01},
        {"GrowProbability", 0},
        {"GrowProbability", 101},
        {"GrowProbability", 50.5},
        {"JudgeNum", 0},
        {"MaxTreeLevel", 0},
        {"OnLineRewardNum", 3000000000LL},
        {"ADSetting", 2},
        {"ADSetting", -1},
        {"ADSetting", "Banner"},
        {"Channel", 3},
        {"TDGAChannelSetting", 4},
        {"ShowAllLog", 1},
        {"MergeWatermelonInitFiveFruitList", "1|2|3|1"},
        {"MergeWatermelonInitFiveFruitList", "1|2|x|1|2"},
        {"MergeWatermelonInitFiveFruitList", "1|2||1|2"},
        {"MergeWatermelonInitFiveFruitList", "1|2|3|1|12"},
        {"MergeWatermelonInitFiveFruitList", "1|2|3|1|2|"},
        {"MergeWatermelonInitFiveFruitList", 12312},
        {"MergeSesameInitFiveFruitList", "1|2|3|1|2"},
        {"NetZipHeaderMarker", "TVR"},
        {"NetZipHeaderMarker", "TVRKX"},
        {"NetZipHeaderMarker", "TV\xC3\xA9"},
        {"AesIV", "FruviaTavrikIV1"},
        {"ServerUrl", "http://127.0.0.1:8765"},
        {"TestServerUrl", "127.0.0.1:8766/"},
        {"ServerUrl", ""},
        {"ChannelName", "a\"b"},
        {"NetMaxInflatedReplySize", 0},
        {"WebRequestTimeout", 0},
        {"HintTweenSpeed", 0},
        {"KinaroSdkSettings", "AppId"},
        {"KinaroSdkSettings", {{"AppId", 5}}},
        {"m_DefaultDictionaryTextAsset", 3},
        {"m_DefaultDictionaryTextAsset", {{"File", "no/such/file.xml"}}},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(std::string(bad.key) + " = " + bad.value.dump());
        GMConfigComponent c;
        // Gives the component a known non-default value, so the checks after the failure can tell
        // "kept" from "reset to default".
        c.LoadFromJson(json{{"StayLineLoseTime", 3}}, "good.json");
        try {
            c.LoadFromJson(json{{"DropSpeed", -9}, {bad.key, bad.value}}, "bad.json");
            // Unlike FAIL, this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const ConfigError& e) {
            EXPECT_EQ(e.File(), "bad.json");
            // rfind with position 0 is a starts-with test, which leaves room for a longer field
            // path when the bad value is nested.
            EXPECT_EQ(e.Field().rfind(bad.key, 0), 0u) << e.Field();
            EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(bad.key), std::string::npos) << e.what();
        }
        // A rejected file changes nothing: keys are applied in name order, so for every bad key
        // after "DropSpeed" this also shows that an earlier good key of the file is rolled back.
        EXPECT_FLOAT_EQ(c.DropSpeed, 0.0f);
        // Still the 3 from good.json, even in the cases where the bad key is StayLineLoseTime
        // itself.
        EXPECT_FLOAT_EQ(c.StayLineLoseTime, 3.0f);
    }
}

TEST(GMConfigComponent, BoundaryValuesAreAccepted) {
    GMConfigComponent c;
    // These are the accepted neighbours of values refused above: GrowProbability takes 1 and 100
    // but not 0 or 101, StayLineLoseTime takes 0 but not -1, and TDGAChannelSetting takes 3 but
    // not 4. The sesame list has its own number range, since "1|2|3|1|2" is refused for it, and
    // repeated entries such as 101 are allowed.
    EXPECT_NO_THROW(c.LoadFromJson(json{{"GrowProbability", 1},
                                        {"StayLineLoseTime", 0},
                                        {"ADSetting", "OneSDK"},
                                        {"TDGAChannelSetting", 3},
                                        {"RedLineInitHeight", -2.5},
                                        {"MergeSesameInitFiveFruitList", "101|111|101|110|102"}},
                                   "edge.json"));
    EXPECT_EQ(c.GrowProbability, 1);
    EXPECT_EQ(c.TDGAChannelSetting, tavrik::TDGAChannelSetting::Android_Tap);
    EXPECT_NO_THROW(c.LoadFromJson(json{{"GrowProbability", 100}}, "edge.json"));
    EXPECT_EQ(c.GrowProbability, 100);
}

TEST(GMConfigComponent, UnknownKeysAreWarnedAboutAndSkipped) {
    LogCapture log;
    GMConfigComponent c;
    // The first key lacks its last letter and must not be taken for StayLineLoseTime. Unlike a bad
    // value, an unknown key does not reject the file, so FruitCreateTime still applies.
    EXPECT_NO_THROW(c.LoadFromJson(json{{"StayLineLoseTim", 9},
                                        {"FruitCreateTime", 0.5},
                                        {"KinaroSdkSettings", {{"Nope", "1"}}}},
                                   "typo.json"));
    EXPECT_FLOAT_EQ(c.FruitCreateTime, 0.5f);
    EXPECT_FLOAT_EQ(c.StayLineLoseTime, 0.0f);
    EXPECT_TRUE(log.Has(fw::LogLevel::Warning, "'StayLineLoseTim' in 'typo.json'"));
    // An unknown key inside the SDK settings is reported by its dotted path and is not added to
    // the map.
    EXPECT_TRUE(log.Has(fw::LogLevel::Warning, "'KinaroSdkSettings.Nope' in 'typo.json'"));
    EXPECT_EQ(c.KinaroSdkSettings.count("Nope"), 0u);
}

TEST_F(GMConfigComponentFiles, FileThatIsNotJsonNamesFileLineAndColumn) {
    const fs::path file = Write("broken.json", "{\n  \"StayLineLoseTime\": 3,\n  oops\n}\n");
    GMConfigComponent c;
    try {
        c.LoadFile(file);
        FAIL() << "no error";
    } catch (const ConfigError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(file.string()), std::string::npos) << what;
        EXPECT_NE(what.find("line 3"), std::string::npos) << what;
        EXPECT_NE(what.find("column"), std::string::npos) << what;
        // A syntax error belongs to no field, so the field name stays empty.
        EXPECT_EQ(e.Field(), "");
    }
    // The valid setting before the error must not be applied either.
    EXPECT_FLOAT_EQ(c.StayLineLoseTime, 0.0f);
}

TEST_F(GMConfigComponentFiles, MissingFileAndNonObjectAreErrors) {
    GMConfigComponent c;
    // A number JSON cannot hold is malformed input like any other, and names the file.
    const fs::path huge = Write("huge.json", "{\"StayLineLoseTime\": 1e999}");
    try {
        // 1e999 is beyond the range of a double. The JSON library signals that with a different
        // exception type from a syntax error, so this checks that it too comes out as ConfigError.
        c.LoadFile(huge);
        FAIL() << "no error";
    } catch (const ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find(huge.string()), std::string::npos) << e.what();
    }
    EXPECT_THROW(c.LoadFile(m_Dir / "absent.json"), ConfigError);
    // Valid JSON is not enough: the top level must be an object.
    EXPECT_THROW(c.LoadFile(Write("list.json", "[1, 2]")), ConfigError);
}

TEST(GMConfigComponent, ShippedConfigurationLoadsCleanly) {
    LogCapture log;
    GMConfigComponent c;
    // The macro must expand to a string literal, because it is joined to the path at compile time.
    // The assertion stops the test here on failure, since the checks below would otherwise look at
    // defaults.
    ASSERT_NO_THROW(c.LoadFile(FRUVIA_SOURCE_DIR "/assets/config/game.json"));
    EXPECT_EQ(log.Count(fw::LogLevel::Warning), 0) << "the shipped file has an unknown key";
    EXPECT_EQ(c.ServerUrl, "http://127.0.0.1:8765/");
    EXPECT_EQ(c.TestServerUrl, "http://127.0.0.1:8766/");
    EXPECT_EQ(c.ADSetting, tavrik::ADSetting::Kinaro);
    EXPECT_GT(c.StayLineLoseTime, 0.0f);
    EXPECT_GT(c.FruitCreateTime, 0.0f);
    EXPECT_LT(c.DropSpeed, 0.0f) << "a dropped fruit must fall";
    EXPECT_GT(c.RedLineInitHeight, 0.0f) << "the red line sits in the upper half of the board";
    EXPECT_LT(c.RedLineInitHeight + c.RedLineRiseHeight, 7.5f) << "a raised line stays inside";
    // Requires a level strictly between the two limits: 1 and 3 pass because 2 < 3, while 1 and 2
    // fail because 2 < 2 is false.
    EXPECT_LT(c.GrowMinLevel + 1, c.GrowMaxLevel) << "some fruit must be growable";
}

TEST_F(GMConfigComponentFiles, StartupFilesLayerShippedThenUserThenCommandLine) {
    const fs::path assets = m_Dir / "assets";
    const fs::path data = m_Dir / "data";
    Write("assets/config/game.json",
          R"({"StayLineLoseTime": 3, "FruitCreateTime": 0.5, "DropSpeed": -8})");
    GMConfigComponent c;
    // The empty path means no extra file was named.
    c.LoadStartupFiles(assets, data, {});  // no user file yet: not an error
    EXPECT_FLOAT_EQ(c.StayLineLoseTime, 3.0f);

    Write("data/config.json", R"({"FruitCreateTime": 0.25, "DropSpeed": -4})");
    const fs::path extra = Write("extra.json", R"({"DropSpeed": -2})");
    GMConfigComponent layered;
    layered.LoadStartupFiles(assets, data, extra);
    // Each field shows one layer winning: StayLineLoseTime is only in the shipped file,
    // FruitCreateTime goes from 0.5 to the user's 0.25, and DropSpeed goes from -8 through -4 to
    // -2.
    EXPECT_FLOAT_EQ(layered.StayLineLoseTime, 3.0f);
    EXPECT_FLOAT_EQ(layered.FruitCreateTime, 0.25f);
    EXPECT_FLOAT_EQ(layered.DropSpeed, -2.0f);

    GMConfigComponent missingExtra;
    // A file named explicitly must exist, whereas the user file may be absent.
    EXPECT_THROW(missingExtra.LoadStartupFiles(assets, data, m_Dir / "absent.json"), ConfigError);
}

TEST_F(GMConfigComponentFiles, TextAssetsMayNameAFileBesideTheConfiguration) {
    Write("cfg/dict/default.xml", "<Dictionaries/>");
    // The File path is resolved against the directory of the configuration file, so it leads to
    // cfg/dict/default.xml. The build info takes the other form, a plain string that itself
    // contains JSON text.
    const fs::path file = Write("cfg/game.json",
                                R"({"m_DefaultDictionaryTextAsset": {"File": "dict/default.xml"},
                                    "m_BuildInfoTextAsset": "{\"Commit\": \"abc\", \"Number\": 7}"})");
    GMConfigComponent c;
    c.LoadFile(file);
    EXPECT_EQ(c.m_DefaultDictionaryTextAsset, "<Dictionaries/>");
    // A dictionary that does not parse is reported with its file.
    LogCapture log;
    EXPECT_FALSE(c.InitDefaultDictionary([](const std::string&) { return false; }));
    // Building the expected path with fs::path gives it the platform's separators. Only the tail
    // is compared, as the scratch directory's name varies.
    EXPECT_TRUE(
        log.Has(fw::LogLevel::Warning, (fs::path("cfg") / "dict" / "default.xml").string()));
    ASSERT_TRUE(c.InitBuildInfo());
    EXPECT_EQ(c.BuildInfo().at("Commit"), "abc");
    // The number 7 in the build info is stored as text.
    EXPECT_EQ(c.BuildInfo().at("Number"), "7");
}

TEST(GMConfigComponent, BuildInfoAndDictionaryReportMissingText) {
    LogCapture log;
    GMConfigComponent c;
    int calls = 0;
    // A working parser is registered so that the zero call count below proves it was skipped for
    // lack of text, not because there was none.
    c.SetDictionaryParser([&calls](const std::string&) {
        ++calls;
        return true;
    });
    EXPECT_FALSE(c.InitBuildInfo());
    EXPECT_FALSE(c.InitDefaultDictionary());
    EXPECT_TRUE(log.Has(fw::LogLevel::Info, "Build info can not be found or empty."));
    EXPECT_TRUE(log.Has(fw::LogLevel::Info, "Default dictionary can not be found or empty."));
    EXPECT_EQ(calls, 0);
    // Missing text is a normal state, logged as information and not as a warning.
    EXPECT_EQ(log.Count(fw::LogLevel::Warning), 0);

    c.m_BuildInfoTextAsset = "not json";
    // Text that is present but unparsable returns false without throwing, and leaves no entries
    // behind.
    EXPECT_FALSE(c.InitBuildInfo());
    EXPECT_TRUE(c.BuildInfo().empty());
}

TEST(GMConfigComponent, DefaultDictionaryGoesToTheParser) {
    GMConfigComponent c;
    c.m_DefaultDictionaryTextAsset = "<Dictionaries/>";
    std::string seen;
    // The overload without arguments uses this registered parser. The lambda holds a reference to
    // seen, which therefore has to outlive the calls.
    c.SetDictionaryParser([&seen](const std::string& text) {
        seen = text;
        return true;
    });
    LogCapture log;
    EXPECT_TRUE(c.InitDefaultDictionary());
    EXPECT_EQ(seen, "<Dictionaries/>");
    EXPECT_EQ(log.Count(fw::LogLevel::Warning), 0);

    // Every way of failing gives the one warning: no parser, a refusing parser, a throwing one.
    const std::vector<GMConfigComponent::DictionaryParser> failing = {
        nullptr,
        [](const std::string&) { return false; },
        [](const std::string&) -> bool { throw std::runtime_error("bad xml"); },
    };
    for (std::size_t i = 0; i < failing.size(); ++i) {
        SCOPED_TRACE(i);
        LogCapture failures;
        // The parser passed here takes precedence over the accepting one registered above, so a
        // null argument must fail and not fall back to it. The capture is new in each round, so an
        // earlier warning cannot satisfy the check.
        EXPECT_FALSE(c.InitDefaultDictionary(failing[i]));
        EXPECT_TRUE(failures.Has(fw::LogLevel::Warning, "Parse default dictionary failure."));
    }
}

TEST_F(GMConfigComponentFiles, DeviceIdIsStableForOneDataDirectory) {
    GMConfigComponent first;
    first.SetDataDirectory(m_Dir / "data");
    // The data directory does not exist yet, so asking for the id must create both it and the
    // device_id file. The id is 32 lowercase hexadecimal digits.
    const std::string id = first.DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_TRUE(fs::exists(m_Dir / "data" / "device_id"));

    // This object shares nothing with the first except the directory, so an equal id must come
    // through that directory.
    GMConfigComponent second;
    second.SetDataDirectory(m_Dir / "data");
    EXPECT_EQ(second.DeviceUniqueIdentifier(), id);

    GMConfigComponent elsewhere;
    elsewhere.SetDataDirectory(m_Dir / "other");
    EXPECT_NE(elsewhere.DeviceUniqueIdentifier(), id);
}

TEST_F(GMConfigComponentFiles, MalformedDeviceIdFileIsReplaced) {
    // This content has neither the length nor the characters of a valid id.
    Write("data/device_id", "\"; drop\n");
    LogCapture log;
    GMConfigComponent c;
    c.SetDataDirectory(m_Dir / "data");
    const std::string id = c.DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(log.Has(fw::LogLevel::Warning, "device id"));
    GMConfigComponent again;
    again.SetDataDirectory(m_Dir / "data");
    // Shows that the replacement was written back: had it stayed only in memory, this new
    // component would meet the malformed file again.
    EXPECT_EQ(again.DeviceUniqueIdentifier(), id);
}

}  // namespace
