/*
 * Covers the daily sign-in and the photo screen, first as plain rules: whether a new calendar day
 * has come, what a table row pays, which picture a moment gets, and where and under what name a
 * photo is stored. The later tests run the whole app on a temporary data folder with a hand-set
 * game clock. They call Start first, set the clock before a sign-in, and compare what the forms
 * show with the player records and the files on disk. The clock and XDG_CONFIG_HOME belong to the
 * whole process, so the fixture resets the one and restores the other.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/core/Random.h"
#include "framework/event/EventComponent.h"
#include "framework/render/ImageCheck.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/ui/RawImage.h"
#include "game/board/FruitEntity.h"
#include "game/board/FruitEntityData.h"
#include "game/board/LevelEntity.h"
#include "game/board/RedPointEventArgs.h"
#include "game/config/AssetUtility.h"
#include "game/config/EntityExtension.h"
#include "game/config/GMPhotoInfo.h"
#include "game/config/GMSigninRewardInfo.h"
#include "game/net/GMTimeUtils.h"
#include "game/player/PlayerService.h"
#include "game/screens/CommentForm.h"
#include "game/screens/GardenSignForm.h"
#include "game/screens/PhotoAlbum.h"
#include "game/screens/SavePhotoForm.h"
#include "game/screens/ScreenText.h"
#include "game/shell/ProcedureTestRig.h"
#include "game/ui/UIExtension.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using proctest::AppRig;
using tavrik::GardenSignForm;
using tavrik::GMDateTime;
using tavrik::PhotoAlbum;
using tavrik::PhotoType;
using tavrik::SavePhotoForm;
using tavrik::ScreenText;
using tavrik::SignInRewardType;
using tavrik::UIExtension;
using tavrik::UIFormId;

// Writes a date through the game's own formatter, so the text has the form in which DecideSign and
// the player's lastSignTime expect it. The hour defaults to noon.
std::string At(int y, int mo, int d, int h = 12) {
    return tavrik::GMTimeUtils::FormatDateTime(GMDateTime::FromCalendar(y, mo, d, h));
}

// std::tm counts years from 1900 and months from 0, so 2026 and March are stored as 126 and 2.
// Fields not set here, such as the weekday, stay zero.
std::tm LocalTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

// --- The day rule ---------------------------------------------------------------------------

TEST(SignInDay, ANewDayIsAnotherCalendarDateOfTheGameClock) {
    // last is the stored time of the latest sign-in and day the number of sign-ins in the running
    // cycle; reset tells whether the cycle of seven begins again.
    struct Case {
        const char* what;
        bool netTime;
        std::string last;
        int day;
        GMDateTime now;
        bool canSign;
        bool reset;
    };
    const GMDateTime mar5 = GMDateTime::FromCalendar(2026, 3, 5, 9);
    // The rows separate a calendar date from simpler tests. One hour across New Year's midnight is
    // a new day, while eight hours within 5 March are not; 5 February and 5 March share a day
    // number but still count as different dates. A last time in the future refuses the sign-in,
    // and one that cannot be read allows it.
    const Case cases[] = {
        {"no network time", false, "", 0, mar5, false, false},
        {"never signed in", true, "", 0, mar5, true, false},
        {"later the same day", true, At(2026, 3, 5, 1), 1, mar5, false, false},
        {"the next day", true, At(2026, 3, 4, 23), 1, mar5, true, false},
        {"the same day number a month later", true, At(2026, 2, 5), 3, mar5, true, false},
        {"across the year", true, At(2025, 12, 31, 23), 2, GMDateTime::FromCalendar(2026, 1, 1, 0),
         true, false},
        {"the same date a year later", true, At(2025, 3, 5), 2, mar5, true, false},
        {"a clock that went back", true, At(2026, 3, 6), 2, mar5, false, false},
        {"after the seventh sign-in", true, At(2026, 3, 4), 7, mar5, true, true},
        {"after the sixth", true, At(2026, 3, 4), 6, mar5, true, false},
        {"an unreadable last time", true, "yesterday", 2, mar5, true, false},
    };
    for (const Case& c : cases) {
        const GardenSignForm::SignDecision d =
            GardenSignForm::DecideSign(c.netTime, c.last, c.day, c.now);
        EXPECT_EQ(d.canSign, c.canSign) << c.what;
        // The reset comes with the sign-in after the seventh, not with the seventh itself: day 7
        // on the next date gives true and day 6 gives false.
        EXPECT_EQ(d.resetCycle, c.reset) << c.what;
    }
}

// Kinds and amounts are two lists split by '|' and matched by position, and a skipped entry still
// uses up its position. In "9|1|2|3" with "5|x|7" the 7 therefore belongs to kind 2, and Hammer 7
// is what remains.
TEST(SignInDay, RewardsAreMultipliedInTableOrderAndBadEntriesSkipped) {
    auto row = [](const char* kinds, const char* amounts) {
        tavrik::GMSigninRewardInfo r;
        r.FromJson({{"Id", 1}, {"RewardType", kinds}, {"RewardNum", amounts}});
        return r;
    };
    using R = GardenSignForm::Reward;
    // Order counts as well as content, and code is compared too, because the entries of the reward
    // list are found by that code.
    auto same = [](const std::vector<R>& got, const std::vector<R>& want) {
        if (got.size() != want.size()) {
            return false;
        }
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (got[i].kind != want[i].kind || got[i].amount != want[i].amount ||
                got[i].code != want[i].code) {
                return false;
            }
        }
        return true;
    };
    // The last argument multiplies the amounts: 300 and 1 become 600 and 2. The code is a number
    // of its own and not the kind: kinds 1, 2, 3 and 4 come out with codes 3, 1, 0 and 2.
    EXPECT_TRUE(same(GardenSignForm::RewardsOf(row("1|2", "300|1"), 2),
                     {{SignInRewardType::Manure, 600, 3}, {SignInRewardType::Hammer, 2, 1}}));
    EXPECT_TRUE(same(GardenSignForm::RewardsOf(row("3|4", "1|5"), 1),
                     {{SignInRewardType::RiseRedLine, 1, 0}, {SignInRewardType::Shake, 5, 2}}));
    // Unknown kind 9, an amount that is not a number, a kind without an amount.
    EXPECT_TRUE(same(GardenSignForm::RewardsOf(row("9|1|2|3", "5|x|7"), 1),
                     {{SignInRewardType::Hammer, 7, 1}}));
}

// --- Pictures and files ---------------------------------------------------------------------

TEST(PhotoPick, MomentsHaveTheirPictureAndRandomOnlyTheRandomOnes) {
    EXPECT_EQ(SavePhotoForm::PhotoIdFor(PhotoType::OneWatermelon), 1);
    EXPECT_EQ(SavePhotoForm::PhotoIdFor(PhotoType::Combo), 2);
    EXPECT_EQ(SavePhotoForm::PhotoIdFor(PhotoType::TwoWatermelon), 3);
    // A fixed seed makes the draws repeatable. 700 draws for seven ids leave practically no chance
    // that one stays unseen, and comparing the whole set also shows that 1 to 3, which belong to
    // moments, are not drawn.
    fw::Random::Reseed(5);
    std::set<int> seen;
    for (int i = 0; i < 700; ++i) {
        seen.insert(SavePhotoForm::PhotoIdFor(PhotoType::Random));
    }
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6, 7, 8, 9, 10}));
}

TEST(PhotoAlbumFolder, FollowsTheUserDirsConvention) {
    const fs::path home = "/home/ana";
    struct Case {
        const char* text;
        std::optional<fs::path> dir;
    };
    // std::nullopt stands for no usable entry. The last assignment wins, as /b does over /a, and
    // dots are resolved: /home/ana/a/../../etc climbs two levels from a and becomes /home/etc.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home / "Bilder"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/data/pics\"\n",
         fs::path("/data/pics")},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"", home / "My \"Pics\""},
        {"XDG_PICTURES_DIR=\"$HOME/\"", std::nullopt},       // the home folder: disabled
        {"XDG_PICTURES_DIR=\"pics\"", std::nullopt},         // relative
        {"XDG_PICTURES_DIR=\"$HOMEX/pics\"", std::nullopt},  // not $HOME
        {"XDG_PICTURES_DIR=\"$HOME/a/../../etc\"", fs::path("/home/etc")},
        {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"", fs::path("/b")},
        {"# XDG_PICTURES_DIR=\"/a\"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhotoAlbum::ParseUserDirs(c.text, home), c.dir) << c.text;
    }

    fwtest::TempDir tmp;
    std::map<std::string, std::string> vars{{"HOME", "/home/ana"},
                                            {"XDG_CONFIG_HOME", tmp.Path().string()}};
    // CameraFolder gets its variables through this function, so the test decides what HOME and
    // XDG_CONFIG_HOME are without touching the process environment. An absent name gives
    // std::nullopt, which is not the same as an empty value.
    auto env = [&vars](const char* name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(PhotoAlbum::CameraFolder(env), fs::path("/home/ana/Pictures/Fruvia"));
    // The stream is a temporary: it is closed at the end of the statement, so the text is in the
    // file when CameraFolder reads it.
    std::ofstream(tmp.Path() / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    EXPECT_EQ(PhotoAlbum::CameraFolder(env), fs::path("/home/ana/Fotos/Fruvia"));
    vars.erase("HOME");
    EXPECT_EQ(PhotoAlbum::CameraFolder(env), fs::path()) << "no home: nowhere to save";
}

TEST(PhotoAlbumFile, NamesAreUnambiguousAndNeverReplaceAPhoto) {
    // Fields are padded to two digits, so 14, 3 and 7 become 140307 and different times cannot run
    // together into the same digits. A number passed as second argument is added at the end, as in
    // _3.
    EXPECT_EQ(PhotoAlbum::FileName(LocalTime(2026, 3, 5, 14, 3, 7)), "image20260305_140307.png");
    EXPECT_EQ(PhotoAlbum::FileName(LocalTime(2026, 1, 31, 9, 5, 2), 3),
              "image20260131_090502_3.png");

    fwtest::TempDir tmp;
    const fs::path folder = tmp.Path() / "Pictures" / "Fruvia";
    fw::ImageCheck::SurfacePtr red(
        SDL_CreateRGBSurfaceWithFormat(0, 8, 6, 32, SDL_PIXELFORMAT_RGBA32));
    fw::ImageCheck::SurfacePtr blue(
        SDL_CreateRGBSurfaceWithFormat(0, 8, 6, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(red.get(), nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
    SDL_FillRect(blue.get(), nullptr, SDL_MapRGBA(blue->format, 0, 0, 255, 255));
    const std::tm second = LocalTime(2026, 3, 5, 14, 3, 7);
    // Both saves get the same second, so they want the same name; the second one must find it
    // taken and move on to _2. The folder is not created here, so the first save has to make it.
    const PhotoAlbum::SaveResult first = PhotoAlbum::Save(*red, folder, second);
    const PhotoAlbum::SaveResult again = PhotoAlbum::Save(*blue, folder, second);
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(first.path, folder / "image20260305_140307.png");
    EXPECT_EQ(again.path, folder / "image20260305_140307_2.png");
    EXPECT_EQ(fw::ImageCheck::PixelAt(fw::ImageCheck::LoadPng(first.path).get(), 2, 2)->r, 255)
        << "the first photo is untouched";
    EXPECT_EQ(fw::ImageCheck::PixelAt(fw::ImageCheck::LoadPng(again.path).get(), 2, 2)->b, 255);

    // A file where the folder should be: the save fails, says why and writes nothing.
    const fs::path blocked = tmp.Path() / "blocked";
    std::ofstream(blocked) << "not a folder";
    const PhotoAlbum::SaveResult failed = PhotoAlbum::Save(*red, blocked / "Fruvia", second);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("cannot be made"), std::string::npos) << failed.error;
    EXPECT_TRUE(fs::is_regular_file(blocked));
}

// --- The forms in the whole app -------------------------------------------------------------

constexpr const char* kDays = "GardenSignForm/Panel/Days/";

// The whole app headless with its own data folder, a Pictures folder by user-dirs in a
// temporary XDG_CONFIG_HOME, and a game clock on a chosen date.
class SignPhotoApp : public ::testing::Test {
protected:
    // Prepares the surroundings before an app exists. The ad settings are brought to known values,
    // so a developer's own environment does not change the outcome, and the config folder is
    // created before SetPictures writes into it, since std::ofstream makes no directories.
    void SetUp() override {
        for (const char* name : {"FRUVIA_AD_FAIL", "FRUVIA_AD_DELAY", "FRUVIA_AD_AUTOCLOSE"}) {
            unsetenv(name);
        }
        setenv("FRUVIA_AD_LENGTH", "1", 1);
        // Copied into a string at once, because a later setenv may make the pointer from getenv
        // invalid.
        m_OldConfigHome = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", (m_Tmp.Path() / "config").c_str(), 1);
        fs::create_directories(m_Tmp.Path() / "config");
        SetPictures(m_Tmp.Path() / "Pictures");
    }
    void TearDown() override {
        m_Rig.reset();
        tavrik::GMTimeUtils::Reset();
        unsetenv("FRUVIA_AD_LENGTH");
        if (m_OldConfigHome.empty()) {
            unsetenv("XDG_CONFIG_HOME");
        } else {
            setenv("XDG_CONFIG_HOME", m_OldConfigHome.c_str(), 1);
        }
    }
    // Rewrites the whole file. A test can call this while the app runs, and the next save uses the
    // new folder.
    void SetPictures(const fs::path& dir) {
        std::ofstream(m_Tmp.Path() / "config" / "user-dirs.dirs")
            << "XDG_PICTURES_DIR=\"" << dir.string() << "\"\n";
    }
    fs::path Album() const { return m_Tmp.Path() / "Pictures" / "Fruvia"; }
    // An album folder that does not exist yet gives an empty list. The order of a directory
    // listing is unspecified, so the tests take photos[0] after checking that there is exactly
    // one.
    std::vector<fs::path> Photos() const {
        std::vector<fs::path> files;
        if (fs::is_directory(Album())) {
            for (const auto& e : fs::directory_iterator(Album())) {
                files.push_back(e.path());
            }
        }
        return files;
    }

    // Starts (or restarts) the app on the data folder and waits for the home screen.
    void Start() {
        // The old app must be gone before the new one is built on the same data folder; assigning
        // the new one to m_Rig alone would construct it first and destroy the old one afterwards.
        m_Rig.reset();
        AppRig::Options options;
        options.loadingTime = 0.1f;
        // 0.3 of the canvas: drawing dominates the frame in the sanitizer build.
        options.width = 324;
        options.height = 576;
        options.dataDir = m_Tmp.Path() / "data";
        m_Rig = std::make_unique<AppRig>(options);
        ASSERT_TRUE(m_Rig->RunUntil([this] { return IsOpen(UIFormId::HomeForm); }));
        ASSERT_TRUE(m_Rig->RunUntil([this] { return !m_Rig->Driver().Find("LoadingForm"); }));
        m_Rig->Run(30);
    }
    // Sets the network time, without which DecideSign allows no sign-in.
    static void ClockAt(int y, int mo, int d, int h = 10) {
        tavrik::GMTimeUtils::SetNetTime(GMDateTime::FromCalendar(y, mo, d, h).UnixSeconds());
    }
    bool IsOpen(UIFormId id) { return UIExtension::HasUIForm(m_Rig->Ui(), id); }
    // Null when the form is not open or is of another type.
    template <typename T>
    T* Form(UIFormId id) {
        return dynamic_cast<T*>(UIExtension::GetUIForm(m_Rig->Ui(), id));
    }
    GardenSignForm* OpenSign() {
        UIExtension::OpenUIForm(m_Rig->Ui(), UIFormId::GardenSignForm);
        m_Rig->Run(3);
        return Form<GardenSignForm>(UIFormId::GardenSignForm);
    }
    // Starts a watermelon game from the home screen; its level once the first fruit waits.
    tavrik::LevelEntity* PlayAGame() {
        m_Rig->Driver().Tap("HomeForm/TransfScrollRect/RectTransfContent/Item0/MergeWaterMelonBtn");
        tavrik::LevelEntity* level = nullptr;
        // A loaded level is not enough; the wait also asks for its first fruit. RunUntil's answer
        // is not used: the return below repeats the test and gives null if the limit of 600 was
        // reached first.
        m_Rig->RunUntil(
            [&] {
                for (fw::EntityLogic* e : tavrik::GameEntryBase::Entity()->GetAllLoadedEntities()) {
                    if (auto* l = dynamic_cast<tavrik::LevelEntity*>(e)) {
                        level = l;
                    }
                }
                return level != nullptr && level->WaitingFruit() != nullptr;
            },
            600);
        return level != nullptr && level->WaitingFruit() != nullptr ? level : nullptr;
    }
    bool Shown(const std::string& path) { return m_Rig->Driver().IsVisible(path); }
    std::string Text(const std::string& path) { return m_Rig->Driver().TextOf(path); }
    std::string HintText() {
        return m_Rig->Driver().Find("HintForm") ? Text("HintForm/LayoutTrans/HintText") : "";
    }
    // The reward list's entries as shown, "name x amount" each.
    std::vector<std::string> RewardList() {
        std::vector<std::string> shown;
        // Walks the four entries by reward code and leaves out the hidden ones, so the list comes
        // in code order and not in table order. Code 1 is the hammer and 3 the fertilizer, which
        // puts hammers first even where the table row names them second. The child's name is
        // looked up because the visibility test needs a path.
        for (int code = 0; code < 4; ++code) {
            const std::string item = "CommentForm/BG/GetPropRewardArea/PropIcon/Content1/" +
                                     std::string(m_Rig->Driver()
                                                     .Require("CommentForm/BG/GetPropRewardArea/"
                                                              "PropIcon/Content1")
                                                     .Child(static_cast<std::size_t>(code))
                                                     ->Name());
            if (Shown(item)) {
                shown.push_back(Text(item + "/Text"));
            }
        }
        return shown;
    }
    void Shot(const std::string& name) {
        const fs::path dir = fs::path(FRUVIA_BINARY_DIR) / "screenshots";
        fs::create_directories(dir);
        m_Rig->Run(1);
        EXPECT_TRUE(m_Rig->App().GetBackend().SaveScreenshot((dir / name).string()));
    }
    tavrik::PlayerService& Player() { return tavrik::PlayerService::Instance(); }

    // Declared first and so destroyed last: the app in m_Rig works inside this folder.
    fwtest::TempDir m_Tmp;
    std::unique_ptr<AppRig> m_Rig;
    std::string m_OldConfigHome;
};

TEST_F(SignPhotoApp, FirstSignInShowsTodayPaysRowZeroAndMarksTheDayOnTheNextOpening) {
    Start();
    ClockAt(2026, 3, 5);
    Player().SetRedPointSignIn(true);
    std::vector<bool> redPoints;
    // Picks the sign-in dots out of the red point events. The list is a local captured by
    // reference, so the handler has to be removed before the test returns, which UnsubscribeAll
    // does through the owner given here.
    fw::EventHandler handler(this, 7, [&](fw::EventSender, const fw::GameEventArgs& e) {
        const auto& red = static_cast<const tavrik::RedPointEventArgs&>(e);
        if (red.redPointEvent == tavrik::RedPointEvent::SignReward) {
            redPoints.push_back(red.isShow);
        }
    });
    m_Rig->App().Event().Subscribe(tavrik::RedPointEventArgs::EventId(), handler);
    const int fertilizer = Player().UserData().mFeiLiaoCount;

    GardenSignForm* form = OpenSign();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->CanSign());
    EXPECT_EQ(Text(std::string(kDays) + "Day1/Text_Day"),
              ScreenText("GardenSignForm.Text_Day.Today"));
    EXPECT_TRUE(Shown(std::string(kDays) + "Day1/Bg_Select"));
    EXPECT_EQ(Text(std::string(kDays) + "Day2/Text_Day"),
              ScreenText("GardenSignForm.Text_Day", {"2"}));
    EXPECT_EQ(Text(std::string(kDays) + "Day7/Rewards/Reward4/RewardNum"), "x2");
    EXPECT_TRUE(Shown("GardenSignForm/Panel/Btn_AD"));
    EXPECT_FALSE(Shown("GardenSignForm/Panel/Btn_Get")) << "the collect button waits 3 s";
    // Three frames passed in OpenSign, so this checks at 173 and the next step at 188; 3 s at 60
    // frames a second is 180 and lies between.
    m_Rig->Run(170);
    EXPECT_FALSE(Shown("GardenSignForm/Panel/Btn_Get"));
    m_Rig->Run(15);
    ASSERT_TRUE(Shown("GardenSignForm/Panel/Btn_Get"));
    Shot("signin_today.png");

    m_Rig->Driver().Tap("GardenSignForm/Panel/Btn_Get", 3);
    EXPECT_FALSE(IsOpen(UIFormId::GardenSignForm));
    EXPECT_EQ(Player().UserData().mFeiLiaoCount, fertilizer + 100);
    EXPECT_EQ(Player().PlayerTimeData().currentSignDay, 1);
    EXPECT_FALSE(Player().RedPointData().isHaveSignIn);
    ASSERT_FALSE(redPoints.empty());
    EXPECT_FALSE(redPoints.back()) << "the reminder dots are told to go";
    ASSERT_TRUE(IsOpen(UIFormId::CommentForm));
    EXPECT_EQ(RewardList(), std::vector<std::string>{"肥料x100"});
    m_Rig->App().Event().UnsubscribeAll(this);

    // Later that day: nothing to take, the first day is marked.
    UIExtension::CloseUIForm(m_Rig->Ui(), UIFormId::CommentForm);
    ClockAt(2026, 3, 5, 23);
    form = OpenSign();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->CanSign());
    EXPECT_TRUE(Shown("GardenSignForm/Panel/Text_HasSign"));
    EXPECT_FALSE(Shown("GardenSignForm/Panel/Btn_AD"));
    EXPECT_TRUE(Shown(std::string(kDays) + "Day1/Image_Mask"));
    EXPECT_TRUE(Shown(std::string(kDays) + "Day1/Image_Get"));
    EXPECT_EQ(Text(std::string(kDays) + "Day2/Text_Day"),
              ScreenText("GardenSignForm.Text_Day", {"2"}));
    // 190 frames go past the moment at which the collect button appeared before, so its absence is
    // not just the 3 s wait.
    m_Rig->Run(190);
    EXPECT_FALSE(Shown("GardenSignForm/Panel/Btn_Get"));
    Shot("signin_collected.png");
}

TEST_F(SignPhotoApp, TheVideoDoublesTheDayAndTheEighthSignInStartsTheCycleAgain) {
    Start();
    // Day two of the cycle ("1|2", "150|1"), doubled by the video.
    tavrik::PlayerTimeData& time = Player().PlayerTimeData();
    time.currentSignDay = 1;
    time.lastSignTime = At(2026, 1, 31, 20);
    Player().UserData().mLastOfflineTime = time.lastSignTime;
    ClockAt(2026, 2, 1);
    // The local ad SDK has its video ready a moment after start-up.
    ASSERT_TRUE(m_Rig->RunUntil(
        [this] {
            return m_Rig->log.CountContaining(fw::LogLevel::Info, "OnRewardVideoAdLoad") > 0;
        },
        900));
    const int fertilizer = Player().UserData().mFeiLiaoCount;
    const int hammers = Player().WeaponData().hammerNum;
    ASSERT_NE(OpenSign(), nullptr);
    m_Rig->Driver().Tap("GardenSignForm/Panel/Btn_AD", 1);
    EXPECT_FALSE(IsOpen(UIFormId::GardenSignForm)) << "closes at once; the video answers later";
    ASSERT_TRUE(m_Rig->RunUntil([this] { return IsOpen(UIFormId::CommentForm); }, 600))
        << m_Rig->log.Text(fw::LogLevel::Info);
    // Twice the table row: 150 becomes 300 and 1 hammer becomes 2.
    EXPECT_EQ(Player().UserData().mFeiLiaoCount, fertilizer + 300);
    EXPECT_EQ(Player().WeaponData().hammerNum, hammers + 2);
    EXPECT_EQ(time.currentSignDay, 2);
    EXPECT_EQ(RewardList(), (std::vector<std::string>{"锤子x2", "肥料x300"}));
    UIExtension::CloseUIForm(m_Rig->Ui(), UIFormId::CommentForm);

    // The seventh sign-in was yesterday: today is day one again.
    time.currentSignDay = 7;
    time.lastSignTime = At(2026, 2, 7, 8);
    ClockAt(2026, 2, 8);
    GardenSignForm* form = OpenSign();
    ASSERT_NE(form, nullptr);
    // Opening the form is enough to bring the day from 7 to 0, before anything is collected; the
    // first sign-in then counts as day 1 again.
    EXPECT_EQ(time.currentSignDay, 0);
    EXPECT_EQ(form->RewardId(), 0);
    EXPECT_EQ(Text(std::string(kDays) + "Day1/Text_Day"),
              ScreenText("GardenSignForm.Text_Day.Today"));
    EXPECT_FALSE(Shown(std::string(kDays) + "Day7/Image_Mask"));
}

TEST_F(SignPhotoApp, SavingWritesTheShownPictureAndAFailureKeepsTheScreenOpen) {
    Start();
    UIExtension::OpenUIForm(m_Rig->Ui(), UIFormId::SavePhotoForm,
                            tavrik::PhotoData("name", PhotoType::Combo));
    m_Rig->Run(3);
    auto* form = Form<SavePhotoForm>(UIFormId::SavePhotoForm);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->PhotoInfos(), nullptr);
    EXPECT_EQ(form->PhotoInfos()->Id(), 2);
    EXPECT_TRUE(Shown("SavePhotoForm/Text_Title"));
    EXPECT_EQ(Text("SavePhotoForm/Text_Title/Text"), ScreenText("SavePhotoForm.Text_Title.Combo"));
    Shot("photo_combo.png");

    // The folder cannot be made: a file stands where it would go.
    std::ofstream(m_Tmp.Path() / "blocked") << "file";
    SetPictures(m_Tmp.Path() / "blocked");
    m_Rig->Driver().Tap("SavePhotoForm/Btn_Save", 3);
    EXPECT_TRUE(IsOpen(UIFormId::SavePhotoForm));
    EXPECT_EQ(HintText(), ScreenText("Hint.PhotoSaveFailed"));
    EXPECT_EQ(m_Rig->log.CountContaining(fw::LogLevel::Warning, "the photo was not saved"), 1);
    EXPECT_TRUE(fs::is_regular_file(m_Tmp.Path() / "blocked"));
    EXPECT_TRUE(Form<SavePhotoForm>(UIFormId::SavePhotoForm)->PathSave().empty());

    SetPictures(m_Tmp.Path() / "Pictures");
    m_Rig->Run(150);  // the failure hint goes
    m_Rig->Driver().Tap("SavePhotoForm/Btn_Save", 3);
    EXPECT_FALSE(IsOpen(UIFormId::SavePhotoForm));
    EXPECT_EQ(HintText(), ScreenText("Hint.PhotoSaved"));
    const std::vector<fs::path> photos = Photos();
    ASSERT_EQ(photos.size(), 1u);
    auto png = fw::ImageCheck::LoadPng(photos[0]);
    // The window is 324 x 576, so a file of 720 x 960 holds the picture at a size of its own and
    // is not a copy of the screen.
    EXPECT_EQ(png->w, 720);
    EXPECT_EQ(png->h, 960);
    EXPECT_FALSE(fw::ImageCheck::IsBlank(png.get()));

    // A share button: a random picture without a title.
    UIExtension::OpenUIForm(m_Rig->Ui(), UIFormId::SavePhotoForm,
                            tavrik::PhotoData("name", PhotoType::Random));
    m_Rig->Run(3);
    form = Form<SavePhotoForm>(UIFormId::SavePhotoForm);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(Shown("SavePhotoForm/Text_Title"));
    EXPECT_GE(form->PhotoInfos()->Id(), 4);
}

TEST_F(SignPhotoApp, AClosedPhotoScreenFreesItsPicture) {
    Start();
    fw::ResourceComponent* resources = tavrik::GameEntryBase::Resource();
    ASSERT_NE(resources, nullptr);
    // Looks the node up each time and gives null whether the node, its component or its texture is
    // gone, so the check works for a form that is removed as well as for one that is kept.
    auto shownPicture = [this]() -> SDL_Texture* {
        fw::Node* node = m_Rig->Driver().Find("SavePhotoForm/Frame/RawImage_Photo");
        auto* raw = node ? node->GetComponent<fw::RawImage>() : nullptr;
        return raw ? raw->Texture() : nullptr;
    };
    // The second round shows that the picture is loaded again after it was freed, and freed once
    // more.
    for (int round = 0; round < 2; ++round) {
        UIExtension::OpenUIForm(m_Rig->Ui(), UIFormId::SavePhotoForm,
                                tavrik::PhotoData("name", PhotoType::Combo));
        m_Rig->Run(3);
        ASSERT_NE(shownPicture(), nullptr) << "round " << round;
        auto* form = Form<SavePhotoForm>(UIFormId::SavePhotoForm);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->PhotoInfos(), nullptr);
        // The name is copied while the form is open, because it is needed after the form has
        // closed.
        const std::string asset =
            tavrik::AssetUtility::GetTextureAsset(form->PhotoInfos()->AssetName());
        EXPECT_TRUE(resources->HasTexture(asset)) << "round " << round;
        m_Rig->Driver().Tap("SavePhotoForm/Frame/BtnClose", 3);
        ASSERT_FALSE(IsOpen(UIFormId::SavePhotoForm));
        EXPECT_EQ(shownPicture(), nullptr) << "round " << round;
        EXPECT_FALSE(resources->HasTexture(asset)) << "round " << round;
    }
}

TEST_F(SignPhotoApp, AFirstWatermelonIsPhotographedAndASignInSurvivesARestart) {
    Start();
    // The home screen's share button asks for a random picture.
    m_Rig->Driver().Tap("HomeForm/ShareBtn", 3);
    auto* shared = Form<SavePhotoForm>(UIFormId::SavePhotoForm);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetPhotoData()->photoType, PhotoType::Random);
    m_Rig->Driver().Tap("SavePhotoForm/Frame/BtnClose", 3);
    EXPECT_FALSE(IsOpen(UIFormId::SavePhotoForm));

    // A game, and two half watermelons that meet.
    tavrik::LevelEntity* level = PlayAGame();
    ASSERT_NE(level, nullptr);
    const fw::Vec3 bounds = level->InnerBounds();
    // x and y of the bounds are averaged for the horizontal middle, and z is the height above
    // which the fruits are placed.
    const float midX = (bounds.x + bounds.y) / 2.f;
    // Both fruits start at the same height, 0.6 to either side of the middle and so 1.2 apart;
    // being of the same kind, they merge when they touch.
    for (float dx : {-0.6f, 0.6f}) {
        tavrik::EntityExtension::ShowFruitEntity(tavrik::FruitEntityData::Make(
            10, tavrik::FruitCreateType::Merge, 0, false, {midX + dx, bounds.z + 2.f, 0.f}));
    }
    ASSERT_TRUE(m_Rig->RunUntil([this] { return IsOpen(UIFormId::CommentForm); }, 300));
    ASSERT_TRUE(m_Rig->RunUntil([this] { return IsOpen(UIFormId::SavePhotoForm); }, 300));
    EXPECT_TRUE(Player().UserData().hasMergeWatermelon);
    auto* photo = Form<SavePhotoForm>(UIFormId::SavePhotoForm);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->GetPhotoData()->photoType, PhotoType::OneWatermelon);
    EXPECT_EQ(photo->PhotoInfos()->Id(), 1);
    m_Rig->Run(90);  // the celebration fades away
    Shot("photo_first_watermelon.png");
    m_Rig->Driver().Tap("SavePhotoForm/Btn_Save", 3);
    EXPECT_FALSE(IsOpen(UIFormId::SavePhotoForm));
    const std::vector<fs::path> photos = Photos();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].parent_path(), Album());
    // rfind with start 0 can match at the beginning and nowhere else, so the result 0 means that
    // the name starts with "image".
    EXPECT_EQ(photos[0].filename().string().rfind("image", 0), 0u);
    EXPECT_FALSE(fw::ImageCheck::IsBlankFile(photos[0]));
    // The screenshots folder exists by now because Shot created it. An earlier run may have left
    // the same file, hence the overwrite.
    fs::copy_file(photos[0], fs::path(FRUVIA_BINARY_DIR) / "screenshots" / "saved_photo.png",
                  fs::copy_options::overwrite_existing);

    // A sign-in today, then the app starts again the same day.
    ClockAt(2026, 4, 5);
    const int fertilizer = Player().UserData().mFeiLiaoCount;
    ASSERT_NE(OpenSign(), nullptr);
    m_Rig->Run(190);
    m_Rig->Driver().Tap("GardenSignForm/Panel/Btn_Get", 3);
    EXPECT_EQ(Player().UserData().mFeiLiaoCount, fertilizer + 100);
    // The restart destroys the forms and the level, so pointers taken above are not used after it.
    // The unchanged amount shows both that the reward was stored and that it is not paid a second
    // time.
    Start();
    EXPECT_EQ(Player().UserData().mFeiLiaoCount, fertilizer + 100);
    EXPECT_EQ(Player().PlayerTimeData().currentSignDay, 1);
    EXPECT_TRUE(Player().UserData().hasMergeWatermelon);
    ClockAt(2026, 4, 5, 18);
    GardenSignForm* again = OpenSign();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->CanSign()) << "already signed in today";
    EXPECT_TRUE(Shown(std::string(kDays) + "Day1/Image_Get"));
}

TEST_F(SignPhotoApp, ASevenComboAsksForItsPhoto) {
    Start();
    tavrik::LevelEntity* level = PlayAGame();
    ASSERT_NE(level, nullptr);
    const fw::Vec3 bounds = level->InnerBounds();
    const float midX = (bounds.x + bounds.y) / 2.f;
    // Two fruits of a sixth merge in a row meet: the merged one is the seventh.
    for (float dx : {-0.3f, 0.3f}) {
        // The third argument is the merge count the fruits bring along, 6 here and 0 for the two
        // half watermelons; their merge adds one and makes seven.
        tavrik::EntityExtension::ShowFruitEntity(tavrik::FruitEntityData::Make(
            2, tavrik::FruitCreateType::Merge, 6, false, {midX + dx, bounds.z + 1.f, 0.f}));
    }
    ASSERT_TRUE(m_Rig->RunUntil([this] { return IsOpen(UIFormId::SavePhotoForm); }, 240));
    EXPECT_TRUE(Player().UserData().hasComboSeven);
    EXPECT_EQ(Form<SavePhotoForm>(UIFormId::SavePhotoForm)->GetPhotoData()->photoType,
              PhotoType::Combo);
}

}  // namespace
