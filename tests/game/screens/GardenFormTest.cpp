#include "game/screens/GardenForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framework/localization/LocalizationComponent.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Image.h"
#include "framework/ui/UIComponent.h"
#include "game/board/CurveMove.h"
#include "game/board/RedPointEventArgs.h"
#include "game/platform/AnalyticsLog.h"
#include "game/platform/KinaroComponent.h"
#include "game/platform/PlatformRegistry.h"
#include "game/player/PlayerService.h"
#include "game/screens/GardenGuideForm.h"
#include "game/screens/GardenRewardBoxForm.h"
#include "game/screens/SavePhotoForm.h"
#include "game/shell/GameEntryBase.h"
#include "game/shell/ProcedureBattle.h"
#include "game/shell/ProcedureMain.h"
#include "game/shell/ProcedureTestRig.h"
#include "game/ui/UIExtension.h"

namespace {

using proctest::AppRig;
using tavrik::GardenForm;
using tavrik::GardenGuideForm;
using tavrik::GardenRewardBoxForm;
using tavrik::UIExtension;
using tavrik::UIFormId;

constexpr const char* kShiFei = "GardenForm/Img_ShiFeiBtn";
constexpr const char* kPanel = "GardenForm/RewardHolder/Trans_MoveRewardBox/";
constexpr const char* kHint = "HintForm/LayoutTrans/HintText";
constexpr int kVideoFrames = 20 * 60;  // a headless rewarded video answers within this

tavrik::GMUserData& User() {
    return tavrik::PlayerService::Instance().UserData();
}
tavrik::PlayerTimeData& Time() {
    return tavrik::PlayerService::Instance().PlayerTimeData();
}

// --- The rules in numbers ---------------------------------------------------------------------

TEST(GardenRules, ProgressCountdownAndVideoGains) {
    EXPECT_EQ(GardenForm::RemainingPercent(150.f, 1000), 85);
    EXPECT_EQ(GardenForm::RemainingPercent(0.f, 1000), 100);
    EXPECT_EQ(GardenForm::RemainingPercent(999.f, 1000), 0);
    EXPECT_EQ(GardenForm::RemainingPercent(1.f, 3), 66);

    EXPECT_EQ(GardenForm::CountDownText(3725), "01:02:05");
    EXPECT_EQ(GardenForm::CountDownText(300), "00:05:00");
    EXPECT_EQ(GardenForm::CountDownText(0), "00:00:00");
    EXPECT_EQ(GardenForm::CountDownText(-4), "00:00:00");

    struct Video {
        float exp;
        int need;
        bool completes;
        int gain;
    };
    for (const Video& v : {Video{850.f, 1000, true, 200}, Video{500.f, 1000, false, 200},
                           Video{900.f, 1000, true, 200}, Video{0.f, 5000, false, 500},
                           Video{4500.f, 5000, true, 500}, Video{4300.f, 5000, false, 500}}) {
        EXPECT_EQ(GardenForm::VideoCompletesLevel(v.exp, v.need), v.completes)
            << v.exp << "/" << v.need;
        EXPECT_EQ(GardenForm::VideoGain(v.need), v.gain) << v.need;
    }
}

TEST(GardenRules, ALevelUpIsNotCutShortAndATapNotByTheIdle) {
    struct Case {
        const char* playing;
        const char* requested;
        bool kept;
    };
    for (const Case& c : {Case{"3-4", "wait_4", true}, Case{"3-4", "dianji_04", true},
                          Case{"3-4", "4-5", false}, Case{"dianji_03", "wait_3", true},
                          Case{"dianji_03", "dianji_03", false}, Case{"wait_3", "dianji_03", false},
                          Case{"wait_3", "3-4", false}, Case{"", "wait_1", false}}) {
        EXPECT_EQ(GardenForm::KeepsPlaying(c.playing, c.requested), c.kept)
            << c.playing << " then " << c.requested;
    }
}

TEST(GardenRules, BoxPrizeByTheDrawAndTheLevelRequirement) {
    GardenRewardBoxForm box;
    struct Case {
        double v;
        int requirement;
        int code;
        int amount;
    };
    for (const Case& c :
         {Case{0.0, 1500, 3, 200}, Case{0.25, 1500, 3, 200}, Case{0.25, 5000, 3, 500},
          Case{0.5, 1500, 0, 1}, Case{0.75, 1500, 1, 2}, Case{1.0, 1500, 2, 1}}) {
        const auto [code, amount] = box.PrizeFor(c.v, c.requirement);
        EXPECT_EQ(code, c.code) << c.v;
        EXPECT_EQ(amount, c.amount) << c.v << " at " << c.requirement;
    }
}

// --- The garden in the running app ------------------------------------------------------------

class GardenTest : public ::testing::Test {
protected:
    void Start(AppRig::Options options = {}, bool guideSeen = true, bool videos = false) {
        if (!options.loadingTime) {
            options.loadingTime = 0.2f;
        }
        // Short videos that load quickly: the rules, not the waiting, are under test.
        setenv("FRUVIA_AD_DELAY", "0.2", 1);
        setenv("FRUVIA_AD_LENGTH", "0.5", 1);
        m_Rig = std::make_unique<AppRig>(options);
        tavrik::PlayerServiceHooks hooks;
        hooks.customEvent = [this](const std::string& name,
                                   const std::map<std::string, std::string>& parameters) {
            auto state = parameters.find("State");
            m_Events.push_back(name + (state != parameters.end() ? ":" + state->second : ""));
        };
        tavrik::PlayerService::SetHooks(hooks);
        ASSERT_TRUE(m_Rig->RunUntil([this] { return Open(UIFormId::HomeForm); }));
        ASSERT_TRUE(m_Rig->RunUntil([this] { return !m_Rig->Driver().Find("LoadingForm"); }));
        if (videos) {
            WaitForVideo();
        }
        m_Rig->Run(10);
        // The game's own words, as the rules name them.
        tavrik::GameEntryBase::Localization()->SetLanguage(fw::Language::ChineseSimplified);
        if (guideSeen) {
            User().iscompleteGuide = true;
        }
    }
    void TearDown() override {
        m_Rig.reset();
        unsetenv("FRUVIA_AD_DELAY");
        unsetenv("FRUVIA_AD_LENGTH");
        unsetenv("FRUVIA_AD_FAIL");
    }

    // Rewarded videos answer once the publisher SDK has one loaded (again after each one shown).
    void WaitForVideo() {
        ASSERT_TRUE(m_Rig->RunUntil(
            [] {
                tavrik::KinaroComponent* sdk = tavrik::PlatformRegistry::Kinaro();
                return sdk != nullptr && sdk->HasRewardVideo();
            },
            kVideoFrames));
    }
    bool Open(UIFormId id) { return UIExtension::HasUIForm(m_Rig->Ui(), id); }
    GardenForm* Garden() {
        return dynamic_cast<GardenForm*>(UIExtension::GetUIForm(m_Rig->Ui(), UIFormId::GardenForm));
    }
    GardenGuideForm* Guide() {
        return dynamic_cast<GardenGuideForm*>(
            UIExtension::GetUIForm(m_Rig->Ui(), UIFormId::GardenGuideForm));
    }
    GardenRewardBoxForm* Box() {
        return dynamic_cast<GardenRewardBoxForm*>(
            UIExtension::GetUIForm(m_Rig->Ui(), UIFormId::GardenRewardBoxForm));
    }
    void EnterGarden() {
        m_Rig->Driver().Tap("HomeForm/PlantingTreeBtn", 2);
        ASSERT_TRUE(m_Rig->RunUntil([this] { return Garden() != nullptr && Box() != nullptr; }))
            << m_Rig->log.Text();
        m_Rig->Run(5);
    }
    void Reenter() {
        UIExtension::CloseUIForm(m_Rig->Ui(), UIFormId::GardenForm);
        m_Rig->Run(2);
        UIExtension::OpenUIForm(m_Rig->Ui(), UIFormId::GardenForm);
        UIExtension::OpenUIForm(m_Rig->Ui(), UIFormId::GardenRewardBoxForm);
        ASSERT_TRUE(m_Rig->RunUntil([this] { return Garden() != nullptr && Box() != nullptr; }));
        m_Rig->Run(3);
    }
    void Tree(int level, float exp, int fertilizer, int videoUses = 3) {
        User().mTreeLevel = level;
        User().mTreeExp = exp;
        User().mFeiLiaoCount = fertilizer;
        User().mADShiFeiCountToday = videoUses;
    }
    std::string Text(const std::string& path) { return m_Rig->Driver().TextOf(path); }
    bool Visible(const std::string& path) { return m_Rig->Driver().IsVisible(path); }
    bool Gray(const char* path) {
        auto* image = m_Rig->Driver().Require(path).GetComponent<fw::Image>();
        return image && image->Material() != nullptr;
    }
    // Events of the player service (captured) and of the game analytics (its file), as
    // "name" or "name:State".
    int Count(const std::string& event) {
        std::vector<std::string> all = m_Events;
        std::ifstream file(tavrik::AnalyticsLog::GameAnalytics().File());
        for (std::string line; std::getline(file, line);) {
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("event")) {
                std::string name = j["event"].get<std::string>();
                if (j.contains("parameters") && j["parameters"].contains("State")) {
                    name += ":" + j["parameters"]["State"].get<std::string>();
                }
                all.push_back(name);
            }
        }
        return static_cast<int>(std::count(all.begin(), all.end(), event));
    }

    std::unique_ptr<AppRig> m_Rig;
    std::vector<std::string> m_Events;
};

TEST_F(GardenTest, FertilizerCompletesAtMostOneLevelAndKeepsWhatIsLeft) {
    Start();
    Tree(3, 900.f, 150);  // level 3 needs 1000
    EnterGarden();
    m_Rig->Driver().Tap(kShiFei, 3);
    EXPECT_EQ(Text(kHint), "+100肥料");
    EXPECT_EQ(User().mTreeLevel, 4);
    EXPECT_EQ(User().mTreeExp, 0.f);
    EXPECT_EQ(User().mFeiLiaoCount, 50);
    EXPECT_EQ(Text("GardenForm/FeiLiaoBg/Text_FeiLiaoCount"), "我的肥料50");
    EXPECT_EQ(Text("GardenForm/TitlePlate/Text_TreeName"), "壮苗");
    EXPECT_EQ(Garden()->PlayingTreeAnimation(), "3-4");
    EXPECT_EQ(Count("DevelopmentVedioInfo1:1"), 1);
    EXPECT_EQ(Count("DevelopmentProgress1"), 1);
}

TEST_F(GardenTest, FertilizerShortOfTheLevelIsAllPouredAndTheSentenceShowsWhatIsLeft) {
    Start();
    Tree(3, 0.f, 150);
    EnterGarden();
    EXPECT_EQ(Text("GardenForm/Bg/Text_Slider"), "小苗再施肥100%就长成壮苗啦");
    EXPECT_FALSE(Visible("GardenForm/Img_ShiFeiBtn/Image_ADIcon"));
    m_Rig->Driver().Tap(kShiFei, 3);
    EXPECT_EQ(Text(kHint), "+150肥料");
    EXPECT_EQ(User().mTreeExp, 150.f);
    EXPECT_EQ(User().mFeiLiaoCount, 0);
    EXPECT_EQ(User().mTreeLevel, 3);
    EXPECT_EQ(Text("GardenForm/Bg/Text_Slider"), "小苗再施肥85%就长成壮苗啦");
    // Out of fertilizer: the button turns to the video look.
    EXPECT_TRUE(Visible("GardenForm/Img_ShiFeiBtn/Image_ADIcon"));
    EXPECT_FALSE(Gray(kShiFei));
    EXPECT_FALSE(tavrik::PlayerService::Instance().RedPointData().isCanGiveManure);
}

TEST_F(GardenTest, VideosCompleteANearlyFullLevelOrAddTheirGainAndCostNoFertilizer) {
    struct Case {
        float exp;
        int level;
        int exp_after;
        const char* hint;
    };
    Start({}, true, true);
    EnterGarden();
    int uses = 3;
    for (const Case& c : {Case{850.f, 4, 0, "+150肥料"}, Case{500.f, 3, 700, "+200肥料"}}) {
        WaitForVideo();
        Tree(3, c.exp, 0, uses);
        Reenter();
        m_Rig->Driver().Tap(kShiFei, 1);
        EXPECT_TRUE(
            m_Rig->RunUntil([&] { return User().mADShiFeiCountToday == uses - 1; }, kVideoFrames));
        --uses;
        m_Rig->Run(2);
        EXPECT_EQ(User().mTreeLevel, c.level) << c.exp;
        EXPECT_EQ(User().mTreeExp, static_cast<float>(c.exp_after)) << c.exp;
        EXPECT_EQ(User().mFeiLiaoCount, 0) << c.exp;
        EXPECT_EQ(Text(kHint), c.hint) << c.exp;
    }
    EXPECT_EQ(Count("DevelopmentVedioInfo1:2"), 2);
    EXPECT_EQ(Count("DevelopmentVedioInfo1:3"), 2);
}

TEST_F(GardenTest, AFailedVideoSpendsNothingAndHidesTheBoxUntilItsNextFlight) {
    setenv("FRUVIA_AD_FAIL", "render", 1);
    Start({}, true, true);
    Tree(3, 500.f, 0, 2);
    EnterGarden();
    m_Rig->Driver().Tap(kShiFei, 1);
    ASSERT_TRUE(
        m_Rig->RunUntil([this] { return Count("DevelopmentVedioInfo1:4") == 1; }, kVideoFrames));
    m_Rig->Run(2);
    EXPECT_EQ(Text(kHint), "广告加载失败,请稍后再试");
    EXPECT_EQ(User().mADShiFeiCountToday, 2);
    EXPECT_EQ(User().mTreeExp, 500.f);

    WaitForVideo();
    m_Rig->Driver().Tap("GardenRewardBoxForm/BoxTransform", 1);
    ASSERT_TRUE(
        m_Rig->RunUntil([this] { return Count("DevelopmentVedioInfo5:4") == 1; }, kVideoFrames));
    EXPECT_FALSE(Box()->Box()->ActiveSelf());
    EXPECT_FALSE(Open(UIFormId::CommentForm));
}

TEST_F(GardenTest, WithoutFertilizerAndVideosTheGreyButtonOnlyClicks) {
    Start();
    Tree(3, 100.f, 0, 0);
    EnterGarden();
    EXPECT_TRUE(Gray(kShiFei));
    EXPECT_FALSE(Visible("GardenForm/Img_ShiFeiBtn/Image_ADIcon"));
    m_Rig->Driver().Tap(kShiFei, 120);
    EXPECT_FALSE(Open(UIFormId::HintForm));
    EXPECT_EQ(User().mTreeExp, 100.f);
    EXPECT_EQ(User().mADShiFeiCountToday, 0);
    EXPECT_EQ(Count("DevelopmentVedioInfo1:2"), 1);
    EXPECT_EQ(Count("DevelopmentVedioInfo1:3"), 0);
}

TEST_F(GardenTest, TheTopLevelShowsItsEffectAndTheButtonOnlySaysSo) {
    Start();
    Tree(20, 0.f, 500);
    EnterGarden();
    EXPECT_FALSE(Visible("GardenForm/Bg/Text_Slider"));
    EXPECT_FALSE(Visible("GardenForm/Bg/Slider_Exp"));
    EXPECT_TRUE(Visible("GardenForm/eff_trees_MaxLevel"));
    EXPECT_EQ(Text("GardenForm/Img_ShiFeiBtn/Text_ShiFei"), "敬请期待");
    m_Rig->Driver().Tap(kShiFei, 3);
    EXPECT_EQ(Text(kHint), "已升至满级");
    EXPECT_EQ(User().mFeiLiaoCount, 500);
    EXPECT_EQ(User().mTreeLevel, 20);
}

TEST_F(GardenTest, OnlineRewardPanelStatesAndAFreeCollection) {
    Start();
    const std::string panel = kPanel;
    auto only = [&](const char* shown) {
        for (const char* state :
             {"OnLineCountDown", "OnLineNormalGet", "OnLineADGet", "OnLineFinish"}) {
            EXPECT_EQ(Visible(panel + state), std::string(state) == shown)
                << state << " with " << shown;
        }
    };
    Time().currentOnLineRewardID = 4;  // all of today's
    EnterGarden();
    only("OnLineFinish");
    EXPECT_FALSE(Visible(panel + "Text_OnLineFeiLiaoNum"));

    Time().currentOnLineRewardID = 2;  // a video reward, ready
    Time().lastOnLineCountDown = 0;
    Reenter();
    only("OnLineADGet");

    Time().currentOnLineRewardID = 0;
    Time().lastOnLineCountDown = 3725;
    Reenter();
    only("OnLineCountDown");
    EXPECT_EQ(Text(panel + "OnLineCountDown/Text_OnLineCountDown"), "01:02:05");

    Time().lastOnLineCountDown = 0;
    tavrik::PlayerService::Instance().SetRedPointOnlineReward(true);
    const int before = User().mFeiLiaoCount;
    m_Rig->Run(1);
    only("OnLineNormalGet");
    EXPECT_EQ(Text(panel + "Text_OnLineFeiLiaoNum"), "50");
    m_Rig->Driver().Tap(panel + "OnLineNormalGet", 2);
    EXPECT_EQ(User().mFeiLiaoCount, before + 50);
    EXPECT_FALSE(tavrik::PlayerService::Instance().RedPointData().isCanGetOnlineReward);
    EXPECT_EQ(Time().currentOnLineRewardID, 1);
    only("OnLineCountDown");
    EXPECT_EQ(Text(panel + "OnLineCountDown/Text_OnLineCountDown"), "00:05:00");
}

TEST_F(GardenTest, AVideoOnlineRewardIsPaidAfterTheVideo) {
    Start({}, true, true);
    Time().currentOnLineRewardID = 2;
    Time().lastOnLineCountDown = 0;
    const int before = User().mFeiLiaoCount;
    EnterGarden();
    m_Rig->Driver().Tap(std::string(kPanel) + "OnLineADGet", 1);
    EXPECT_EQ(User().mFeiLiaoCount, before) << "not before the video";
    ASSERT_TRUE(m_Rig->RunUntil([] { return Time().currentOnLineRewardID == 3; }, kVideoFrames));

    EXPECT_EQ(User().mFeiLiaoCount, before + 150);
    EXPECT_EQ(Count("DevelopmentVedioInfo2:1"), 1);
    EXPECT_EQ(Count("DevelopmentVedioInfo2:3"), 1);
}

TEST_F(GardenTest, TheBoxPrizeIsPaidOnlyWhenConfirmed) {
    Start({}, true, true);
    EnterGarden();
    auto stock = [] {
        const tavrik::WeaponData& w = tavrik::PlayerService::Instance().WeaponData();
        return std::vector<int>{User().mFeiLiaoCount, w.hammerNum, w.riseRedLineNum,
                                w.gravityModelNum};
    };
    const std::vector<int> before = stock();
    GardenRewardBoxForm* box = Box();
    ASSERT_NE(box, nullptr);
    m_Rig->Driver().Tap("GardenRewardBoxForm/BoxTransform", 1);
    EXPECT_FALSE(box->Mover()->IsCanMove) << "the box halts when tapped";
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Open(UIFormId::CommentForm); }, kVideoFrames));
    UIExtension::CloseUIForm(m_Rig->Ui(), UIFormId::CommentForm);
    m_Rig->Run(30);
    EXPECT_EQ(stock(), before) << "closing the pop-up pays nothing";
    EXPECT_FALSE(box->Mover()->IsCanMove) << "and does not send the box off again";

    WaitForVideo();
    m_Rig->Driver().Tap("GardenRewardBoxForm/BoxTransform", 1);
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Open(UIFormId::CommentForm); }, kVideoFrames));
    m_Rig->Run(5);
    m_Rig->Driver().Tap("CommentForm/BG/GetPropRewardArea/SureBtn", 3);
    const std::vector<int> after = stock();
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        changed += after[i] != before[i] ? 1 : 0;
    }
    EXPECT_EQ(changed, 1) << "one prize";
    EXPECT_NE(Text(kHint).find("恭喜！您获得"), std::string::npos) << Text(kHint);
    EXPECT_TRUE(box->Box()->ActiveSelf());
    EXPECT_EQ(box->Mover()->CurIndex, 1);
}

TEST_F(GardenTest, TheButtonsLeadWhereTheySayAndTheBoxLeavesWithTheGarden) {
    Start();
    EnterGarden();
    m_Rig->Driver().Tap("GardenForm/Btn_Sign", 2);
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Open(UIFormId::GardenSignForm); }));
    UIExtension::CloseUIForm(m_Rig->Ui(), UIFormId::GardenSignForm);
    m_Rig->Run(3);
    m_Rig->Driver().Tap("GardenForm/Btn_Share", 2);
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Open(UIFormId::SavePhotoForm); }));
    auto* photo = dynamic_cast<tavrik::SavePhotoForm*>(
        UIExtension::GetUIForm(m_Rig->Ui(), UIFormId::SavePhotoForm));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->GetPhotoData()->photoType, tavrik::PhotoType::Random);
    UIExtension::CloseUIForm(m_Rig->Ui(), UIFormId::SavePhotoForm);
    m_Rig->Run(3);

    // The sign-in dot follows the service's reminder.
    EXPECT_FALSE(Visible("GardenForm/Btn_Sign/GO_SignRedPoint"));
    tavrik::PlayerService::Instance().SetRedPointSignIn(true);
    m_Rig->Run(2);
    EXPECT_TRUE(Visible("GardenForm/Btn_Sign/GO_SignRedPoint"));

    m_Rig->Driver().Tap("GardenForm/Btn_Close", 3);
    EXPECT_TRUE(m_Rig->RunUntil([this] { return Open(UIFormId::HomeForm); }));
    EXPECT_FALSE(Open(UIFormId::GardenForm));
    EXPECT_FALSE(Open(UIFormId::GardenRewardBoxForm));

    EnterGarden();
    m_Rig->Driver().Tap("GardenForm/Btn_Play", 3);
    EXPECT_TRUE(m_Rig->RunUntilIn<tavrik::ProcedureBattle>());
    EXPECT_FALSE(Open(UIFormId::GardenForm));
    EXPECT_FALSE(Open(UIFormId::GardenRewardBoxForm));
}

// --- The guide --------------------------------------------------------------------------------

TEST_F(GardenTest, TheGuideWalksThroughItsTargetsWithTheirTips) {
    Start({}, false);
    Time().currentOnLineRewardID = 0;
    Time().lastOnLineCountDown = 0;
    User().mFeiLiaoCount = 100;
    EnterGarden();
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Guide() && Guide()->CurTransform(); }));
    EXPECT_TRUE(User().iscompleteGuide) << "seen as soon as it opens";
    GardenGuideForm* guide = Guide();
    EXPECT_EQ(guide->CurTransform()->Name(), "OnLineNormalGet");
    EXPECT_EQ(guide->CurrentTip(), "点击领取肥料");
    EXPECT_TRUE(Visible("GardenGuideForm/First"));
    EXPECT_NE(guide->CurTransform()->GetComponent<fw::Canvas>(), nullptr) << "lifted";

    fw::Node* first = guide->CurTransform();
    m_Rig->Driver().Tap(std::string(kPanel) + "OnLineNormalGet", 2);
    EXPECT_EQ(User().mFeiLiaoCount, 150) << "the press does the button's own work";
    EXPECT_EQ(first->GetComponent<fw::Canvas>(), nullptr) << "put back";
    EXPECT_EQ(guide->CurTransform()->Name(), "Img_ShiFeiBtn");
    EXPECT_EQ(guide->CurrentTip(), "点击施肥，让果树快快长大");

    m_Rig->Driver().Tap(kShiFei, 2);
    EXPECT_EQ(User().mTreeExp, 150.f);
    EXPECT_EQ(guide->CurTransform()->Name(), "Btn_Play");
    EXPECT_EQ(guide->CurrentTip(), "");
    EXPECT_FALSE(Visible("GardenGuideForm/First"));

    // The last target: any touch ends the guide.
    m_Rig->Driver().TapAt({20.f, 20.f}, 3);
    EXPECT_FALSE(Open(UIFormId::GardenGuideForm));
    EXPECT_TRUE(Open(UIFormId::GardenForm));
}

TEST_F(GardenTest, WithTheOnlineRewardCountingTheGuideHasTwoTargets) {
    Start({}, false);
    Time().lastOnLineCountDown = 60;
    EnterGarden();
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Guide() && Guide()->CurTransform(); }));
    EXPECT_EQ(Guide()->CurTransform()->Name(), "Img_ShiFeiBtn");
    EXPECT_EQ(Guide()->CurrentTip(), "点击施肥，让果树快快长大");
    EXPECT_EQ(Guide()->Remaining(), std::optional<std::size_t>(1));
}

TEST_F(GardenTest, AGuideWithoutTargetsClosesAtOnceAndAnOwnLayerIsKept) {
    Start();
    EnterGarden();
    std::vector<std::any> empty{std::any(2), std::any(std::vector<fw::NodeRef>{})};
    UIExtension::OpenUIForm(m_Rig->Ui(), UIFormId::GardenGuideForm, std::any(empty));
    m_Rig->Run(4);
    EXPECT_FALSE(Open(UIFormId::GardenGuideForm));

    // A target with a draw layer of its own gets it back as it was.
    fw::Node& play = m_Rig->Driver().Require("GardenForm/Btn_Play");
    fw::Node& fertilize = m_Rig->Driver().Require(kShiFei);
    auto* own = fertilize.AddComponent<fw::Canvas>();
    own->SetSortingOrder(7);
    std::vector<std::any> two{std::any(2), std::any(std::vector<fw::NodeRef>{
                                               fw::NodeRef(&fertilize), fw::NodeRef(&play)})};
    User().mFeiLiaoCount = 0;
    User().mADShiFeiCountToday = 0;
    UIExtension::OpenUIForm(m_Rig->Ui(), UIFormId::GardenGuideForm, std::any(two));
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Guide() && Guide()->CurTransform(); }));
    EXPECT_GT(own->SortingOrder(), 7);
    m_Rig->Driver().Tap(kShiFei, 2);
    EXPECT_EQ(fertilize.GetComponent<fw::Canvas>(), own);
    EXPECT_EQ(own->SortingOrder(), 7);
    EXPECT_FALSE(own->OverrideSorting());
}

TEST_F(GardenTest, AGuideInterruptedByARestartIsNotShownAgain) {
    fwtest::TempDir data;
    AppRig::Options options;
    options.dataDir = data.Path();
    Start(options, false);
    EnterGarden();
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Guide() != nullptr; }));
    m_Rig.reset();

    Start(options, false);
    EnterGarden();
    m_Rig->Run(10);
    EXPECT_FALSE(Open(UIFormId::GardenGuideForm));
}

// --- A whole visit ----------------------------------------------------------------------------

TEST_F(GardenTest, AFirstVisitFromHomeAndBackIsKeptOverARestart) {
    fwtest::TempDir data;
    AppRig::Options options;
    options.dataDir = data.Path();
    Start(options, false, true);
    tavrik::PlayerService::Instance().AddFeiLiaoCount(400);  // earned in games: 500 now
    m_Rig->Driver().Tap("HomeForm/PlantingTreeBtn", 2);
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Guide() && Guide()->CurTransform(); }));

    // The guide: collect the first online reward, then fertilize (level 1 needs 300).
    m_Rig->Driver().Tap(std::string(kPanel) + "OnLineNormalGet", 2);
    EXPECT_EQ(User().mFeiLiaoCount, 550);
    m_Rig->Driver().Tap(kShiFei, 2);
    EXPECT_EQ(User().mTreeLevel, 2);
    EXPECT_EQ(User().mFeiLiaoCount, 250);
    m_Rig->Driver().TapAt({20.f, 20.f}, 3);
    ASSERT_FALSE(Open(UIFormId::GardenGuideForm));

    // Fertilize again: the rest goes into level 2.
    m_Rig->Run(80);
    m_Rig->Driver().Tap(kShiFei, 3);
    EXPECT_EQ(User().mTreeExp, 250.f);
    EXPECT_EQ(User().mFeiLiaoCount, 0);

    // The box: video, prize, confirmed.
    const tavrik::WeaponData weapons = tavrik::PlayerService::Instance().WeaponData();
    WaitForVideo();
    m_Rig->Driver().Tap("GardenRewardBoxForm/BoxTransform", 1);
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Open(UIFormId::CommentForm); }, kVideoFrames));
    m_Rig->Run(5);
    m_Rig->Driver().Tap("CommentForm/BG/GetPropRewardArea/SureBtn", 3);
    const tavrik::WeaponData& now = tavrik::PlayerService::Instance().WeaponData();
    const int gained = User().mFeiLiaoCount + (now.hammerNum - weapons.hammerNum) +
                       (now.riseRedLineNum - weapons.riseRedLineNum) +
                       (now.gravityModelNum - weapons.gravityModelNum);
    EXPECT_GT(gained, 0) << "the confirmed prize is paid";

    m_Rig->Driver().Tap("GardenForm/Btn_Close", 3);
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Open(UIFormId::HomeForm); }));
    m_Rig->Run(30);
    const int level = User().mTreeLevel;
    const float exp = User().mTreeExp;
    const int fertilizer = User().mFeiLiaoCount;
    const int onlineId = Time().currentOnLineRewardID;
    m_Rig.reset();

    Start(options, false);
    EXPECT_EQ(User().mTreeLevel, level);
    EXPECT_EQ(User().mTreeExp, exp);
    EXPECT_EQ(User().mFeiLiaoCount, fertilizer);
    EXPECT_EQ(Time().currentOnLineRewardID, onlineId);
    EXPECT_TRUE(User().iscompleteGuide);
    EXPECT_EQ(m_Rig->Driver().TextOf("HomeForm/FeiLiaoBg/FeiLiaoText"), std::to_string(fertilizer));
}

// Pictures of every state of the garden, for a person to look at (test-shots/garden_*.png).
TEST_F(GardenTest, ScreenshotsOfTheGuide) {
    AppRig::Options options;
    options.width = 720;
    options.height = 1280;
    Start(options, false);
    Time().lastOnLineCountDown = 0;
    tavrik::PlayerService::Instance().AddFeiLiaoCount(200);
    m_Rig->Driver().Tap("HomeForm/PlantingTreeBtn", 2);
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Guide() && Guide()->CurTransform(); }));
    m_Rig->Run(20);
    m_Rig->Driver().Screenshot("garden_guide_1");
    m_Rig->Driver().Tap(std::string(kPanel) + "OnLineNormalGet", 20);
    m_Rig->Driver().Screenshot("garden_guide_2");
    m_Rig->Driver().Tap(kShiFei, 12);
    m_Rig->Driver().Screenshot("garden_pour_levelup");
    m_Rig->Driver().TapAt({20.f, 20.f}, 60);
    m_Rig->Driver().Screenshot("garden_after_guide");
    EXPECT_FALSE(Open(UIFormId::GardenGuideForm));
}

TEST_F(GardenTest, ScreenshotsOfEveryStage) {
    AppRig::Options options;
    options.width = 720;
    options.height = 1280;
    Start(options);
    EnterGarden();

    struct Stage {
        int level;
        float exp;
        int fertilizer;
        int uses;
        int online;
        int countdown;
        const char* name;
    };
    for (const Stage& st : {Stage{1, 120.f, 300, 3, 1, 3725, "garden_stage1_counting"},
                            Stage{6, 2000.f, 0, 3, 0, 0, "garden_stage2_video_free"},
                            Stage{12, 5000.f, 0, 0, 2, 0, "garden_stage3_grey_video_reward"},
                            Stage{17, 9000.f, 800, 3, 4, 0, "garden_stage4_finished"},
                            Stage{20, 0.f, 800, 3, 4, 0, "garden_stage5_top"}}) {
        Tree(st.level, st.exp, st.fertilizer, st.uses);
        Time().currentOnLineRewardID = st.online;
        Time().lastOnLineCountDown = st.countdown;
        Reenter();
        m_Rig->Run(40);
        m_Rig->Driver().Screenshot(st.name);
    }
    Tree(9, 5600.f, 300);
    Reenter();
    m_Rig->Driver().Tap(kShiFei, 20);
    m_Rig->Driver().Screenshot("garden_stage_change");
    m_Rig->Run(200);
    m_Rig->Driver().Screenshot("garden_box_flying");
    Box()->OnSuccess();  // as after the box's video
    ASSERT_TRUE(m_Rig->RunUntil([this] { return Open(UIFormId::CommentForm); }));
    m_Rig->Run(40);
    m_Rig->Driver().Screenshot("garden_box_prize");
    UIExtension::CloseUIForm(m_Rig->Ui(), UIFormId::CommentForm);

    tavrik::GameEntryBase::Localization()->SetLanguage(fw::Language::English);
    Tree(11, 3000.f, 0, 2);
    Time().currentOnLineRewardID = 2;
    Time().lastOnLineCountDown = 0;
    Reenter();
    m_Rig->Run(40);
    m_Rig->Driver().Screenshot("garden_english");
    EXPECT_EQ(Text("GardenForm/TitlePlate/Text_TreeName"), "Shady young tree");
    EXPECT_TRUE(Open(UIFormId::GardenForm));
}

}  // namespace
