/*
 * Covers what the game needs as a desktop program: the choice of language, a complete dictionary,
 * keys and controller buttons on the forms, sound in the background and a remembered window. The
 * dictionary tests scan the assets and sources directly, while the InGame tests start the whole
 * game through AppRig and play on until the board and its settings form are open. Persistence is
 * checked by running one app after another on the same temporary directory, with the first
 * destroyed before the next one starts. Input is pushed as SDL events, which take effect once
 * frames run.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ProcedureTestRig.h"
#include "framework/app/App.h"
#include "framework/app/Input.h"
#include "framework/audio/SoundComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"
#include "framework/ui/Text.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameForm.h"
#include "game/screens/CommentForm.h"
#include "game/screens/SettingForm.h"
#include "game/shell/LanguageChoice.h"
#include "game/shell/ProcedureLaunch.h"
#include "game/shell/WindowMemory.h"
#include "game/ui/GameText.h"
#include "game/ui/UIExtension.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using proctest::AppRig;
using tavrik::GameEntryBase;
using tavrik::LanguageChoice;
using tavrik::UIFormId;

// Reads the bytes as they are, without newline conversion. A file that cannot be opened gives an
// empty string and no error, so callers check that they found something in it.
std::string ReadSource(const fs::path& relative) {
    std::ifstream in(fs::path(FRUVIA_SOURCE_DIR) / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets an environment variable for a scope, and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may not survive setenv. A null value removes the variable for the scope.
    ScopedEnv(const char* name, const char* value) : m_Name(name) {
        if (const char* old = std::getenv(name)) {
            m_Old = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // An empty optional means the variable did not exist, so it is removed again. A variable that
    // was set but empty comes back as empty, which is not the same thing.
    ~ScopedEnv() { m_Old ? setenv(m_Name, m_Old->c_str(), 1) : unsetenv(m_Name); }
    // A copy would put the old value back a second time, at the end of its own scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Kept as a pointer and used again in the destructor, so the name has to outlive the object; a
    // string literal does.
    const char* m_Name;
    std::optional<std::string> m_Old;
};

// Leaves a database behind as an earlier run of the game would. The database object is gone when
// this returns, so the app started next on this directory is the one that has it open.
void StoreLanguage(const fs::path& dataDir, const std::string& language) {
    fw::SettingsDatabaseDef def;
    def.file = dataDir / "fruvia.db";
    fw::SettingsDatabase db(def);
    fw::SettingComponent setting(db);
    setting.SetString(tavrik::GameText::LanguageSettingKey, language);
    setting.Save();
}

// --- Which language, and why ----------------------------------------------------------------

TEST(LanguageChoice, OptionThenStoredSettingThenSystemLocale) {
    using Env = std::map<std::string, std::string>;
    // The first three fields are the inputs in order of rank, the last three the expected result.
    // An empty option or stored value stands for none given.
    struct Case {
        const char* option;
        const char* stored;
        Env env;
        fw::Language language;
        const char* reason;
        bool replaceStored;
    };
    const Case cases[] = {
        {"en",
         "ChineseSimplified",
         {{"LANG", "zh_CN.UTF-8"}},
         fw::Language::English,
         "--language en",
         false},
        {"zh",
         "English",
         {{"LANG", "en_US.UTF-8"}},
         fw::Language::ChineseSimplified,
         "--language zh",
         false},
        {"",
         "English",
         {{"LC_ALL", "zh_CN.UTF-8"}},
         fw::Language::English,
         "stored setting",
         false},
        {"", "ChineseSimplified", {}, fw::Language::ChineseSimplified, "stored setting", false},
        {"",
         "Japanese",
         {{"LANG", "zh_CN.UTF-8"}},
         fw::Language::English,
         "stored setting 'Japanese' is not offered",
         true},
        {"",
         "",
         {{"LANG", "en_US.UTF-8"}},
         fw::Language::English,
         "system locale en_US.UTF-8",
         false},
        {"",
         "",
         {{"LANG", "zh_TW.Big5"}},
         fw::Language::ChineseSimplified,
         "system locale zh_TW.Big5",
         false},
        // The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty wins.
        {"",
         "",
         {{"LC_ALL", "zh_CN.UTF-8"}, {"LANG", "en_GB.UTF-8"}},
         fw::Language::ChineseSimplified,
         "system locale zh_CN.UTF-8",
         false},
        {"",
         "",
         {{"LC_ALL", ""}, {"LC_MESSAGES", "en_US"}, {"LANG", "zh_CN"}},
         fw::Language::English,
         "system locale en_US",
         false},
        {"", "", {{"LANG", "C"}}, fw::Language::English, "system locale C", false},
        {"", "", {}, fw::Language::English, "no system locale", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + "|" + c.stored + "|" + c.reason);
        const Env env = c.env;
        // The lookup reads from a map in place of the process environment, so the cases do not
        // depend on the machine. It returns null for a name that is not set, as getenv does, and
        // its pointers stay valid as long as env.
        const LanguageChoice choice =
            LanguageChoice::Choose(c.option, c.stored, [&env](const char* name) -> const char* {
                const auto it = env.find(name);
                return it == env.end() ? nullptr : it->second.c_str();
            });
        EXPECT_EQ(choice.language, c.language);
        EXPECT_EQ(choice.reason, c.reason);
        // True in just one row, the stored Japanese. The game has no such language, so English is
        // used and the stored value is to be replaced; the zh_CN locale of that row is not
        // consulted.
        EXPECT_EQ(choice.replaceStored, c.replaceStored);
    }
    // An empty lookup is passed here, so the option has to settle the matter before the
    // environment is asked.
    EXPECT_EQ(LanguageChoice::Choose("en", "", {}).LogLine(), "language: English (--language en)");
    EXPECT_EQ(LanguageChoice::Choose("zh", "", {}).LogLine(), "language: Chinese (--language zh)");
    EXPECT_THROW(LanguageChoice::Choose("fr", "", {}), std::invalid_argument);
    // The option is matched exactly, capitals included. An empty string means no error, which is
    // also the answer when the language option is absent.
    EXPECT_EQ(LanguageChoice::OptionError({{"language", "EN"}}),
              "--language takes en or zh, not 'EN'");
    EXPECT_EQ(LanguageChoice::OptionError({{"games", "3"}}), "");
}

// The launch phase takes its language from the same sources and shows the screens in it.
TEST(LanguageChoice, LaunchShowsTheHomeScreenInTheChosenLanguage) {
    struct Case {
        const char* option;  // nullptr: none
        const char* stored;  // nullptr: none
        const char* lang;    // the LANG of the run
        const char* title;   // the home screen's title
        const char* log;
        const char* storedAfter;  // nullptr: nothing stored
    };
    // In the first row the option beats a stored value and a locale that both say Chinese, and the
    // stored value remains. The last two rows have neither option nor stored value, so LANG
    // decides.
    const Case cases[] = {
        {"en", "ChineseSimplified", "zh_CN.UTF-8", "Fruvia", "language: English (--language en)",
         "ChineseSimplified"},
        {nullptr, "English", "zh_CN.UTF-8", "Fruvia", "language: English (stored setting)",
         "English"},
        {nullptr, nullptr, "en_US.UTF-8", "Fruvia", "language: English (system locale en_US.UTF-8)",
         nullptr},
        {nullptr, nullptr, "zh_CN.UTF-8", "水果合合乐",
         "language: Chinese (system locale zh_CN.UTF-8)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        // Declared before the directory and the rig, so it is undone last: the rig shuts down
        // first, then the directory goes, then LANG gets its old value back.
        ScopedEnv lang("LANG", c.lang);
        fwtest::TempDir data;
        if (c.stored) {
            StoreLanguage(data.Path(), c.stored);
        }
        AppRig::Options options;
        options.dataDir = data.Path();
        options.loadingTime = 0.1f;
        if (c.option) {
            options.extra["language"] = c.option;
        }
        AppRig rig(options);
        // Exactly one line: the choice is made and logged once per start.
        EXPECT_EQ(rig.log.CountContaining(fw::LogLevel::Info, c.log), 1)
            << rig.log.Text(fw::LogLevel::Info);
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Driver().Find("HomeForm") != nullptr; }));
        EXPECT_EQ(rig.Driver().TextOf("HomeForm/Titles/Image_title1"), c.title);
        fw::SettingComponent& setting = *GameEntryBase::Setting();
        // Neither the option nor the system locale is written to the settings. A run with
        // --language en keeps the stored Chinese, and a run that followed LANG leaves the key
        // absent.
        if (c.storedAfter) {
            EXPECT_EQ(setting.GetString(tavrik::GameText::LanguageSettingKey), c.storedAfter);
        } else {
            EXPECT_FALSE(setting.HasSetting(tavrik::GameText::LanguageSettingKey));
        }
    }
}

// --- The dictionary -------------------------------------------------------------------------

using Dictionary = std::map<std::string, std::string>;  // key -> value as written

std::map<std::string, Dictionary> ReadDictionaries() {
    std::string text = ReadSource("assets/config/dictionary.xml");
    // Comments may quote the format itself.
    for (std::size_t at = text.find("<!--"); at != std::string::npos; at = text.find("<!--", at)) {
        // The length runs from the comment's start to just behind its end mark: for <!--x--> at 10
        // the mark is at 15, and 15 + 3 - 10 = 8 characters go. The search resumes at the same
        // place because the rest has moved up.
        text.erase(at, text.find("-->", at) + 3 - at);
    }
    // Skips the name, the equals sign and the opening quote. In <String Key="A.B" the name is at
    // 8, so the value starts at 8 + 3 + 2 = 13 and ends before the next quote. The attribute has
    // to be there, in double quotes.
    const auto attribute = [](const std::string& element, const std::string& name) {
        const std::size_t from = element.find(name + "=\"") + name.size() + 2;
        return element.substr(from, element.find('"', from) - from);
    };
    std::map<std::string, Dictionary> out;
    Dictionary* current = nullptr;
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        const std::string element = text.substr(at, text.find('>', at) + 1 - at);
        // A rfind from position 0 tests for a prefix. The space after the name is part of it, so a
        // longer tag name such as <Dictionaries does not match.
        if (element.rfind("<Dictionary ", 0) == 0) {
            // The pointer stays good while more languages are added, since a std::map does not
            // move its elements.
            current = &out[attribute(element, "Language")];
        } else if (element.rfind("<String ", 0) == 0 && current) {
            const std::string key = attribute(element, "Key");
            // emplace refuses a key that is already there, which exposes an entry written twice
            // for the same language.
            EXPECT_TRUE(current->emplace(key, attribute(element, "Value")).second)
                << "twice: " << key;
        }
    }
    return out;
}

// A multiset ignores order but keeps the count. A translation may put {1} before {0}, yet may not
// drop one or use it twice when the other text does not.
std::multiset<std::string> Placeholders(const std::string& value) {
    static const std::regex placeholder(R"(\{\d+\})");
    std::multiset<std::string> out;
    for (std::sregex_iterator p(value.begin(), value.end(), placeholder), end; p != end; ++p) {
        out.insert(p->str());
    }
    return out;
}

TEST(Dictionary, EveryKeyHasChineseAndEnglishWithTheSamePlaceholders) {
    const auto dictionaries = ReadDictionaries();
    ASSERT_EQ(dictionaries.count("ChineseSimplified"), 1u);
    ASSERT_EQ(dictionaries.count("English"), 1u);
    const Dictionary& zh = dictionaries.at("ChineseSimplified");
    const Dictionary& en = dictionaries.at("English");
    for (const auto& [key, value] : zh) {
        SCOPED_TRACE(key);
        // Has to stop the test, since the lines below use at(key), which throws for a missing key.
        ASSERT_EQ(en.count(key), 1u) << "no English";
        EXPECT_EQ(Placeholders(value), Placeholders(en.at(key)));
        EXPECT_FALSE(en.at(key).empty());
    }
    // The way back needs only the keys: for those in both languages the loop above has compared
    // the placeholders.
    for (const auto& [key, value] : en) {
        EXPECT_EQ(zh.count(key), 1u) << "no Chinese for " << key;
    }
    // The text must also read as a dictionary: a bad entry would blank every screen.
    fw::LocalizationComponent localization;
    EXPECT_TRUE(localization.ParseData(ReadSource("assets/config/dictionary.xml")));
}

// Every text of every layout comes from the dictionary; texts with a word in them never stand
// in a layout, and every key a layout or the code names has a text in both languages.
TEST(Dictionary, LayoutsAndCodeNameOnlyKeysTheDictionaryHas) {
    const auto dictionaries = ReadDictionaries();
    const Dictionary& zh = dictionaries.at("ChineseSimplified");
    const Dictionary& en = dictionaries.at("English");
    // A Latin letter or a CJK character (UTF-8 lead bytes 0xE4 to 0xE9).
    const auto hasWord = [](const std::string& text) {
        // The cast matters: bytes of UTF-8 text can be negative as char, and isalpha is undefined
        // for those. Digits and signs alone, such as 100%, do not count as a word.
        return std::any_of(text.begin(), text.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return std::isalpha(c) || (c >= 0xE4 && c <= 0xE9);
        });
    };
    // Counts the keys found so that the test cannot pass by having looked at nothing.
    int keys = 0;
    for (const auto& file : fs::directory_iterator(fs::path(FRUVIA_SOURCE_DIR) / "assets/ui")) {
        SCOPED_TRACE(file.path().filename().string());
        const nlohmann::json layout = nlohmann::json::parse(ReadSource(file.path()));
        // A std::function gives the lambda a name it can call itself by, to go down through the
        // children.
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
            if (node.contains("text") && node["text"].is_object()) {
                const nlohmann::json& text = node["text"];
                // A key has to exist in both languages. Without one, literal text is accepted as
                // long as it has no word in it.
                if (text.contains("key")) {
                    ++keys;
                    const std::string key = text["key"];
                    EXPECT_EQ(zh.count(key), 1u) << key;
                    EXPECT_EQ(en.count(key), 1u) << key;
                } else if (text.contains("text")) {
                    EXPECT_FALSE(hasWord(text["text"].get<std::string>()))
                        << node.value("name", "?") << ": " << text["text"];
                }
            }
            // A node without children gives an empty array here, which ends the recursion.
            for (const auto& child : node.value("children", nlohmann::json::array())) {
                walk(child);
            }
        };
        walk(layout);
    }
    EXPECT_GT(keys, 50);
    // Captures the first argument when it is a string literal; a call that passes a variable is
    // not found. The raw string needs its own delimiter because the pattern contains a bracket
    // followed by a quote, which would end a plain one.
    const std::regex call(R"re(GameText::(?:Get|Format)\("([^"]+)")re");
    for (const char* source :
         {"src/game/board/GameForm.cpp", "src/game/board/GravityModelForm.cpp",
          "src/game/screens/CommentForm.cpp", "src/game/platform/kinaro/AdOverlay.cpp"}) {
        const std::string text = ReadSource(source);
        int calls = 0;
        for (std::sregex_iterator c(text.begin(), text.end(), call), end; c != end; ++c) {
            ++calls;
            const std::string key = (*c)[1];
            // A key that ends in "." is the start of keys the code completes ("….PropName." +
            // code).
            const auto has = [&key](const Dictionary& d) {
                // lower_bound gives the first key that is not less than the prefix. If any key
                // starts with the prefix, this one does, so one look is enough: for "A." it lands
                // on "A.B".
                return key.back() == '.' ? d.lower_bound(key) != d.end() &&
                                               d.lower_bound(key)->first.rfind(key, 0) == 0
                                         : d.count(key) == 1;
            };
            EXPECT_TRUE(has(en)) << source << ": " << key;
            EXPECT_TRUE(has(zh)) << source << ": " << key;
        }
        // Guards against a file that could not be read or no longer matches the pattern, where the
        // loop above would check nothing.
        EXPECT_GT(calls, 0) << source;
    }
}

// --- The settings switch --------------------------------------------------------------------

class InGame : public ::testing::Test {
protected:
    // Goes from the start of the app to a running game. The home form is there before the loading
    // form has gone, so both are waited for before the tap. A failed ASSERT in here keeps the test
    // body from running.
    void SetUp() override {
        AppRig::Options options;
        options.dataDir = m_Data.Path();
        options.loadingTime = 0.1f;
        m_Rig = std::make_unique<AppRig>(options);
        ASSERT_TRUE(m_Rig->RunUntil([&] { return Driver().Find("HomeForm") != nullptr; }));
        ASSERT_TRUE(m_Rig->RunUntil([&] { return !Driver().Find("LoadingForm"); }));
        m_Rig->Run(40);
        Driver().Tap("HomeForm/TransfScrollRect/RectTransfContent/Item0/MergeWaterMelonBtn", 1);
        ASSERT_TRUE(m_Rig->RunUntil([&] { return Settings() != nullptr; }));
        m_Rig->Run(40);  // the first opening slides the panel out
    }
    fwtest::UiDriver& Driver() { return m_Rig->Driver(); }
    // Null while the form is not open, which SetUp uses to wait for it.
    tavrik::SettingForm* Settings() {
        return dynamic_cast<tavrik::SettingForm*>(
            tavrik::UIExtension::GetUIForm(m_Rig->Ui(), UIFormId::SettingForm));
    }
    fw::Language Language() const { return GameEntryBase::Localization()->GetLanguage(); }
    // Queues the press and the release together; nothing reacts until the rig runs frames. Only
    // the scancode is filled in, so the code under test has to go by that and not by the key
    // symbol.
    static void PushKey(SDL_Scancode key) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.scancode = key;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
        }
    }
    // The controller's counterpart of PushKey: a press and a release, both waiting for the next
    // frames.
    static void PushButton(SDL_GameControllerButton button) {
        for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.cbutton.button = static_cast<Uint8>(button);
            SDL_PushEvent(&e);
        }
    }

    // Declared before the rig, so it is destroyed after it and the directory is still there when
    // the app shuts down.
    fwtest::TempDir m_Data;
    std::unique_ptr<AppRig> m_Rig;
};

TEST_F(InGame, LanguageButtonRelabelsTheOpenFormsAndStoresTheChoice) {
    ASSERT_EQ(Language(), fw::Language::ChineseSimplified);  // the tests' locale
    const std::string title = "SettingForm/Content/Bg/Title";
    const std::string button = "SettingForm/Content/Bg/LanguageBtn";
    EXPECT_EQ(Driver().TextOf(title), "游戏设置");
    // The button is labelled with the language it switches to, not with the current one.
    EXPECT_EQ(Driver().TextOf(button + "/Label"), "English");

    Driver().Tap(button, 2);
    EXPECT_EQ(Language(), fw::Language::English);
    EXPECT_EQ(GameEntryBase::Setting()->GetString(tavrik::GameText::LanguageSettingKey), "English");
    EXPECT_EQ(Driver().TextOf(title), "Settings");
    EXPECT_EQ(Driver().TextOf(button + "/Label"), "中文");
    // The game form lies under the settings and was opened before the switch, so this shows that
    // forms other than the one tapped are relabelled too.
    EXPECT_EQ(Driver().TextOf("GameForm/HammerUINode/Text_Hammer"), "Hammer");
    EXPECT_EQ(m_Rig->log.CountContaining(fw::LogLevel::Info,
                                         "language: English (chosen in the settings)"),
              1);
    // A form opened afterwards is built in the new language.
    Driver().Tap("SettingForm/Content/Bg/HomeBtn", 3);
    EXPECT_EQ(Driver().TextOf("CommentForm/BG/PopupArea/Header/Title"), "Notice");
    // The question has to be closed before the language button behind it can be tapped again.
    Driver().Tap("CommentForm/BG/PopupArea/CancelBtn", 3);

    // A second tap switches back, and the stored value follows it.
    Driver().Tap(button, 2);
    EXPECT_EQ(Language(), fw::Language::ChineseSimplified);
    EXPECT_EQ(Driver().TextOf(title), "游戏设置");
    EXPECT_EQ(GameEntryBase::Setting()->GetString(tavrik::GameText::LanguageSettingKey),
              "ChineseSimplified");
}

TEST_F(InGame, StoredSwitchHoldsOnTheNextStart) {
    Driver().Tap("SettingForm/Content/Bg/LanguageBtn", 2);
    m_Rig->Run(2);  // the commit stage makes it durable
    // The first app must be gone before another one opens the same directory. Driver and Settings
    // go through this pointer, so neither may be called after this line.
    m_Rig.reset();
    AppRig::Options options;
    options.dataDir = m_Data.Path();
    AppRig again(options);
    // Language reads the static services and not m_Rig, so it now reports on the second app.
    EXPECT_EQ(Language(), fw::Language::English);
    EXPECT_EQ(again.log.CountContaining(fw::LogLevel::Info, "language: English (stored setting)"),
              1);
}

// --- Keys and controller buttons on the forms -----------------------------------------------

TEST_F(InGame, EscapeClosesTheTopPopUpOrElseTogglesTheSettingsPanel) {
    // Both devices go through the same steps in one game. The first pass ends with the panel out,
    // which is where the second begins.
    for (const bool controller : {false, true}) {
        SCOPED_TRACE(controller ? "controller B" : "Escape");
        // Pushing only queues the event; the three frames let the form react before the next
        // check.
        const auto back = [&] {
            controller ? PushButton(SDL_CONTROLLER_BUTTON_B) : PushKey(SDL_SCANCODE_ESCAPE);
            m_Rig->Run(3);
        };
        if (!Settings()->IsOut()) {
            back();
        }
        ASSERT_TRUE(Settings()->IsOut());
        back();  // the panel's close button is the top cancel button
        EXPECT_FALSE(Settings()->IsOut());
        back();  // no pop-up: the settings open
        EXPECT_TRUE(Settings()->IsOut());

        // The home button sits on the panel, so the panel has to be out for this tap.
        Driver().Tap("SettingForm/Content/Bg/HomeBtn", 3);
        ASSERT_TRUE(tavrik::UIExtension::HasUIForm(m_Rig->Ui(), UIFormId::CommentForm));
        back();  // the leave-game question goes, the game goes on
        EXPECT_FALSE(tavrik::UIExtension::HasUIForm(m_Rig->Ui(), UIFormId::CommentForm));
        EXPECT_TRUE(tavrik::UIExtension::HasUIForm(m_Rig->Ui(), UIFormId::GameForm));
        // One press does one thing: it closes the question without also sliding the panel in.
        EXPECT_TRUE(Settings()->IsOut());
    }
}

// A pop-up over the game that Escape closes never leaves the settings panel toggled behind it.
TEST_F(InGame, EscapeOverAPopUpWithoutACancelButtonLeavesTheSettingsAlone) {
    struct Case {
        const char* name;
        // Opens the pop-up through the board's hooks, the way the game itself would, and not by
        // tapping.
        std::function<void()> open;
        UIFormId form;
    };
    const std::vector<Case> cases = {
        {"watermelon celebration", [] { tavrik::BoardHooks::Get().openMergeWatermelonComment(); },
         UIFormId::CommentForm},
        {"combo photo", [] { tavrik::BoardHooks::Get().openComboPhoto(); },
         UIFormId::SavePhotoForm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel's state is noted for each case and compared afterwards, so the test holds
        // whether the panel was in or out.
        const bool out = Settings()->IsOut();
        c.open();
        ASSERT_TRUE(
            m_Rig->RunUntil([&] { return tavrik::UIExtension::HasUIForm(m_Rig->Ui(), c.form); }));
        m_Rig->Run(3);
        PushKey(SDL_SCANCODE_ESCAPE);
        // The form is given time to go, since closing need not be finished within the frame that
        // takes the key.
        EXPECT_TRUE(
            m_Rig->RunUntil([&] { return !tavrik::UIExtension::HasUIForm(m_Rig->Ui(), c.form); }));
        // These frames give a late reaction of the panel time to show before its state is
        // compared.
        m_Rig->Run(30);
        EXPECT_EQ(Settings()->IsOut(), out);
        EXPECT_TRUE(tavrik::UIExtension::HasUIForm(m_Rig->Ui(), UIFormId::GameForm));
    }
}

TEST_F(InGame, EnterPressesTheTopPopUpsSubmitButtonInsteadOfDropping) {
    Driver().Tap("SettingForm/Content/Bg/HomeBtn", 3);
    ASSERT_TRUE(tavrik::UIExtension::HasUIForm(m_Rig->Ui(), UIFormId::CommentForm));
    PushKey(SDL_SCANCODE_RETURN);
    // Reaching the home form proves that the sure button was pressed, for cancelling would have
    // kept the game open.
    ASSERT_TRUE(m_Rig->RunUntil([&] { return Driver().Find("HomeForm") != nullptr; }));
    EXPECT_FALSE(tavrik::UIExtension::HasUIForm(m_Rig->Ui(), UIFormId::GameForm));
    // On the home screen the play button is the submit button: the controller's A starts.
    m_Rig->Run(40);
    // The home form has had 40 frames to settle before this press, as it has in SetUp.
    PushButton(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(m_Rig->RunUntil(
        [&] { return tavrik::UIExtension::HasUIForm(m_Rig->Ui(), UIFormId::GameForm); }));
}

// --- Background and window ------------------------------------------------------------------

TEST_F(InGame, BackgroundSilencesTheSoundDeviceUntilTheAppComesBack) {
    fw::SoundComponent& sound = *GameEntryBase::Sound();
    EXPECT_FALSE(sound.DevicePaused());
    // The device was running before, so the pause comes from this call and the resumption from the
    // next one.
    m_Rig->App().SimulateBackground(true);
    EXPECT_TRUE(sound.DevicePaused());
    m_Rig->App().SimulateBackground(false);
    EXPECT_FALSE(sound.DevicePaused());
}

TEST(WindowMemory, SizeAndFullScreenComeBackOnTheNextStart) {
    fwtest::TempDir data;
    fw::SettingsDatabaseDef def;
    def.file = data.Path() / "fruvia.db";
    // Takes the options by value, fills in the directories and keeps a window size the caller has
    // set. Each app made here shares the same data directory.
    const auto openApp = [&](fw::AppOptions options) {
        options.dataDir = data.Path().string();
        options.assetDir = FRUVIA_ASSET_DIR;
        auto app = std::make_unique<fw::App>(options);
        app->Init();  // a real window, on SDL's dummy video driver
        return app;
    };
    {
        // The order of these locals matters: each is built on the ones above it, and at the end of
        // the block they go in reverse, so the database is closed before the next block opens it.
        auto app = openApp({});
        fw::SettingsDatabase db(def);
        fw::SettingComponent setting(db);
        tavrik::WindowMemory memory(*app, setting);
        memory.Restore();
        app->GetBackend().SetWindowedSize(600, 700);
        memory.Store();
        app->SetFullScreen(true);  // stores through the app's window signal
        EXPECT_TRUE(app->GetBackend().IsFullScreen());
        // Going back and forth once more shows that the stored size remains the windowed 600 x 700
        // and is not overwritten with the size of the full screen.
        app->SetFullScreen(false);
        app->SetFullScreen(true);
        EXPECT_EQ(setting.GetInt(tavrik::WindowMemory::WidthKey), 600);
        EXPECT_EQ(setting.GetInt(tavrik::WindowMemory::HeightKey), 700);
        EXPECT_TRUE(setting.GetBool(tavrik::WindowMemory::FullScreenKey));
        // The next block reads the file through a database object of its own, so the values have
        // to be written out here.
        setting.Save();
    }
    {
        auto app = openApp({});
        fw::SettingsDatabase db(def);
        fw::SettingComponent setting(db);
        tavrik::WindowMemory memory(*app, setting);
        memory.Restore();
        EXPECT_TRUE(app->GetBackend().IsFullScreen());
        // F11 goes through the input like every key.
        SDL_Event f11{};
        f11.type = SDL_KEYDOWN;
        f11.key.keysym.scancode = SDL_SCANCODE_F11;
        SDL_PushEvent(&f11);
        // The key only takes effect when a frame handles the queue.
        app->RunFrames(1);
        EXPECT_FALSE(app->GetBackend().IsFullScreen());
        // Full screen was restored first, yet the size behind it was kept: leaving full screen
        // brings back 600 x 700.
        EXPECT_EQ(app->GetBackend().WindowedSize(), (fw::Vec2{600.f, 700.f}));
    }
    {
        // The command line wins over what was stored.
        fw::AppOptions options;
        options.windowWidth = 400;
        options.windowHeight = 800;
        auto app = openApp(options);
        fw::SettingsDatabase db(def);
        fw::SettingComponent setting(db);
        // The earlier blocks left full screen on and 600 x 700 in the file. Full screen is turned
        // off here so that the window's own size decides, and 400 x 800 has to win over the stored
        // one.
        setting.SetBool(tavrik::WindowMemory::FullScreenKey, false);
        tavrik::WindowMemory memory(*app, setting);
        memory.Restore();
        EXPECT_EQ(app->GetBackend().WindowedSize(), (fw::Vec2{400.f, 800.f}));
    }
}

}  // namespace
