#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

#include "game/shell/ADSetting.h"
#include "game/shell/ChannelSetting.h"
#include "game/shell/TDGAChannelSetting.h"

namespace tavrik {

// A configuration file or value that cannot be used. The message names the file and, when the
// fault is in one value, the field, so a designer can find it without a debugger.
class ConfigError : public std::runtime_error {
public:
    ConfigError(std::string file, std::string field, const std::string& detail);

    // The file (or source name) the bad value came from.
    const std::string& File() const { return m_File; }
    // The offending key; empty when the whole file is at fault (unreadable, not JSON).
    const std::string& Field() const { return m_Field; }

private:
    std::string m_File;
    std::string m_Field;
};

// Every tuning value and build switch of the game. The values come from the configuration files
// (see GMConfigComponent::LoadStartupFiles); a field the files do not set keeps the default
// written here, and fields that are tuned per build ("scene" values) are zero or empty until a
// file sets them. Other systems read the fields by name and do not change them, except
// `ShowAllLog`, `SkipAd` and `IsDebugCheat`, which the server's condition list may switch.
//
// Units: times in seconds of game time; heights and speeds in world units of the board.
//
// Board frame (what the height values mean): the origin is the centre of the container's inner
// space, which is also the level entity's position; x points right, y points up, z is 0. The
// shipped level has an inner width of 9.5 units (side walls' inner faces at x = -4.75 and
// x = +4.75) and an inner height of 15 units (floor's top face at y = -7.5, open rim at y = +7.5).
// `RedLineInitHeight` is the red line's y in this frame (local to the level), so 5 puts it 2.5
// units below the rim and 12.5 above the floor. `DropSpeed` is a y velocity: negative falls.
class GMConfigComponentBase {
public:
    GMConfigComponentBase() = default;
    GMConfigComponentBase(const GMConfigComponentBase&) = default;
    GMConfigComponentBase& operator=(const GMConfigComponentBase&) = default;
    GMConfigComponentBase(GMConfigComponentBase&&) = default;
    GMConfigComponentBase& operator=(GMConfigComponentBase&&) = default;
    virtual ~GMConfigComponentBase() = default;

    // Name of the file, inside the data directory, that keeps the device id.
    static constexpr const char* kDeviceIdFileName = "device_id";

    // Where the device id is kept (the user's data directory). Changing it forgets the id read
    // so far, so the next DeviceUniqueIdentifier() reads the new directory.
    void SetDataDirectory(const std::filesystem::path& directory);
    const std::filesystem::path& DataDirectory() const { return m_DataDirectory; }

    // A stable id for this install: 32 lower-case hex digits, made once from the operating
    // system's random source and kept in <data directory>/device_id (a file holding 16 to 64 hex
    // digits is taken as it is; anything else is replaced). Without a data directory,
    // or when the file cannot be written, the id lives only as long as this component (a warning
    // says so). It is made of hex digits only, so it can go into request texts unescaped.
    std::string DeviceUniqueIdentifier() const;

    // --- Server and log switches -------------------------------------------------------------
    std::string ServerUrl;      // base URL of every server request; "http(s)://..." ending in "/"
    std::string TestServerUrl;  // used instead of ServerUrl while IsDebugTestUrl is set
    std::string ChannelName = "default";            // channel name reported by the platform bridge
    bool ShowAllLog = true;                         // debug log lines are written only while set
    bool IsDebugTestUrl = false;                    // send requests to TestServerUrl
    bool ShowNetDataLog = true;                     // log the text of requests and replies
    ChannelSetting Channel = ChannelSetting::qemt;  // channel passed to the publisher SDK
    ::tavrik::ADSetting ADSetting = ::tavrik::ADSetting::Kinaro;  // advertisement route
    ::tavrik::TDGAChannelSetting TDGAChannelSetting =
        ::tavrik::TDGAChannelSetting::IOS;  // game-analytics channel
    bool IsDebugCheat = true;               // debug cheats on; replaced by the server conditions

    // --- Board --------------------------------------------------------------------------------
    float LoadingTime = 0.0f;       // seconds the loading bar takes to fill
    float StayLineLoseTime = 0.0f;  // seconds landed fruits may stay in the red line's zone
    int MergeWatermelonScore = 0;   // extra points when a watermelon is made
    // Opening fruits of a watermelon-mode game: fruit ids 1..11 joined by "|", at least five;
    // the first five are the first five fruits of every game.
    std::string MergeWatermelonInitFiveFruitList;
    // The same for the sesame mode, with ids 101..111.
    std::string MergeSesameInitFiveFruitList;
    int RebornRemoveFruitNum = 0;          // fruits a revive removes at random, at most
    int RebornRemoveFruitMaxLevel = 0;     // only fruits whose id is at most this are removed
    float MergeEffectPlayTime = 0.0f;      // seconds a merge effect stays shown
    float FruitMergeScalePlayTime = 0.0f;  // seconds a merged fruit takes to grow to full size
    // Seconds a new fruit to drop takes to grow in; also the preview image's flight time.
    float FruitBornScalePlayTime = 0.0f;
    float FruitMergeOffsetTime = 0.0f;  // seconds one merging fruit takes to slide onto the other
    float RedLineInitHeight = 0.0f;     // world units: the red line's y at the start of a game
    // World units the ladder raises the red line by; the same number, in seconds, is the delay
    // after which the raise clears the fruits in the final warning line.
    float RedLineRiseHeight = 0.0f;
    float RedLineFlashTime = 0.0f;  // seconds between blink toggles of the red line
    float DropSpeed = 0.0f;        // world units per second given to a dropped fruit (y; < 0 falls)
    float FruitCreateTime = 0.0f;  // seconds between a drop and the next fruit
    float FruitRemoveTime = 0.0f;  // seconds between fruit removals after a revive

    // --- Hints, buttons and props -------------------------------------------------------------
    float HintDuration = 1.0f;       // seconds a hint toast stays
    float HintSpeed = 5.0f;          // canvas pixels a hint toast rises per frame
    float HintTweenSpeed = 1.5f;     // alpha per second while the hammer hint fades in
    float HintTweenSpeed2 = 2.0f;    // alpha per second while the hammer hint fades out
    float HintStayDuration = 1.0f;   // seconds the hammer hint stays fully visible
    float BtnScaleTime = 1.0f;       // seconds of half a pulse of the prop buttons
    int GrowProbability = 0;         // percent (1..100) chance that a grow offer is made
    int GrowTimes = 0;               // grow offers that may be taken per game
    int JudgeNum = 0;                // landings after which an untaken grow offer is withdrawn
    int GrowMinLevel = 0;            // a fruit can be grown only if its id is greater than this
    int GrowMaxLevel = 0;            // ... and less than this
    int ChangeFruitTimes = 0;        // fruit-bag changes allowed per game
    int HummerUnlockLevel = 0;       // player level from which the hammer is shown
    int RiseRedLineUnlockLevel = 0;  // player level from which the ladder is shown
    int ShakeUnlockLevel = 0;        // player level from which the gravity mode is shown
    int GrowUnlockLevel = 0;         // player level from which grow offers are made
    float GravityRata = 1.4f;        // factor on the sideways gravity of the gravity mode

    // --- Garden and rewards -------------------------------------------------------------------
    float MoveRewardBoxDuration = 2.0f;      // seconds a garden reward box flies
    float ShiFeiExpTweenDuration = 1.0f;     // seconds the tree's experience bar takes to fill
    int ADShiFeiCount = 3;                   // fertilizer grants by advertisement per day
    int OnLineRewardNum = 4;                 // online rewards per day
    int MaxTreeLevel = 20;                   // highest level of the fruit tree
    float TreeWaitAnimCountDownTime = 3.0f;  // idle seconds before the tree's waiting animation

    // --- Build settings -----------------------------------------------------------------------
    // Four ASCII characters written over bytes 4..7 (the modification time) of the gzip header
    // of every request, so the server recognises this client's streams.
    std::string NetZipHeaderMarker = "TVRK";
    // Initialisation vector of the AES text cipher: exactly 16 ASCII characters.
    std::string AesIV = "FruviaTavrikIV16";
    // Bytes a server reply may inflate to; a larger reply is dropped (guards against zip bombs).
    std::int64_t NetMaxInflatedReplySize = 4194304;
    // Bytes a web-request reply body may have before it is cut off as a failure.
    std::int64_t NetMaxReplySize = 8388608;
    float WebRequestTimeout = 30.0f;  // seconds before an unanswered web request fails
    // Publisher SDK settings by name: "AppId", "CompanyName", "CompanyRegisteredName",
    // "CarrierAppId1".."CarrierAppId3", "CarrierAppKey1".."CarrierAppKey3" (one-key phone
    // login), "RewardVideoCodeId", "FullScreenVideoCodeId", "SplashAdCodeId". A file sets any
    // subset; the others keep their values.
    std::map<std::string, std::string> KinaroSdkSettings = DefaultKinaroSdkSettings();
    std::string TalkingDataAppId;      // game-analytics id of IOS, Android_Qemt and Android_Mi
    std::string TalkingDataTapAppId;   // game-analytics id of Android_Tap
    std::string EventAnalyticsAppKey;  // application key of the event-analytics service
    // Version text sent with every server request: the program's own version, not a setting,
    // so that the server and --version never disagree.
    std::string AppVersion = FRUVIA_VERSION;

    // Every known publisher SDK setting, all empty.
    static std::map<std::string, std::string> DefaultKinaroSdkSettings();

private:
    std::filesystem::path m_DataDirectory;
    mutable std::string m_DeviceId;  // read or made on first use
};

// The game's configuration component: the base's values plus the built-in text assets, the
// advertisement skip switch, and the loading of configuration files.
//
// Files are JSON objects whose keys are the field names above (for example
// {"StayLineLoseTime": 3, "ADSetting": 0}). A file sets only the keys it holds, so files layer:
// the shipped assets/config/game.json, then the user's <data dir>/config.json, then the file
// given with --config. Enumerations take their integer value or their enumerator's name.
// The two text assets take either the text itself or {"File": "path"}, a path relative to the
// file's directory. A bad value throws ConfigError and leaves the component as it was; an
// unknown key is only warned about.
class GMConfigComponent final : public GMConfigComponentBase {
public:
    // Parses the default dictionary text; returns false when the text cannot be used.
    using DictionaryParser = std::function<bool(const std::string& text)>;

    // Name of the optional user configuration file inside the data directory.
    static constexpr const char* kUserConfigFileName = "config.json";
    // Path of the shipped configuration file inside the asset directory.
    static constexpr const char* kShippedConfigPath = "config/game.json";

    std::string m_BuildInfoTextAsset;  // build information: a JSON object of values, or empty
    // The built-in dictionary, in the localisation component's format, or empty.
    std::string m_DefaultDictionaryTextAsset;
    // Where that text was read from (for messages); empty when it was set in code.
    std::string m_DefaultDictionarySource;
    // Every blocking advertisement succeeds at once without being shown; replaced by the server
    // conditions.
    bool SkipAd = false;

    // Applies the keys present in `json` (an object). `sourceName` names the file in messages,
    // and its directory is the base of {"File": ...} paths. Throws ConfigError on a bad value.
    void LoadFromJson(const nlohmann::json& json, const std::string& sourceName);
    // Reads and applies one file. Throws ConfigError when it cannot be read, is not JSON (the
    // message gives line and column), or holds a bad value.
    void LoadFile(const std::filesystem::path& path);
    // Start-up order: <assetDir>/config/game.json (required), then <dataDir>/config.json if it
    // exists, then extraFile if it is not empty (required then). Later files win.
    void LoadStartupFiles(const std::filesystem::path& assetDir,
                          const std::filesystem::path& dataDir,
                          const std::filesystem::path& extraFile);

    // Reads the build information. Missing or empty: the info line "Build info can not be found
    // or empty." and false. Not a JSON object: a warning and false. Otherwise BuildInfo() holds
    // its members (texts as they are, other values as JSON) and true is returned.
    bool InitBuildInfo();
    // The members of the build information read by InitBuildInfo().
    const std::map<std::string, std::string>& BuildInfo() const { return m_BuildInfo; }

    // The localisation component registers its parser here; until it does, the default
    // dictionary cannot be parsed.
    void SetDictionaryParser(DictionaryParser parser) { m_DictionaryParser = std::move(parser); }
    // Hands the default dictionary text to the registered parser. Missing or empty text: the
    // info line "Default dictionary can not be found or empty.". No parser, a parser that
    // returns false or one that throws: the warning "Parse default dictionary failure.".
    // Returns true when the dictionary was parsed.
    bool InitDefaultDictionary();
    // The same with an explicit parser (the registered one is not used or changed).
    bool InitDefaultDictionary(const DictionaryParser& parser);

private:
    std::map<std::string, std::string> m_BuildInfo;
    DictionaryParser m_DictionaryParser;
};

}  // namespace tavrik
