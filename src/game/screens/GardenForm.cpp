/*
 * Runs the garden screen, where fertilizer or a rewarded video raises a tree's experience and
 * level, and a timed online reward supplies more fertilizer. The player's record holds the lasting
 * state; handlers change it first and then call the refresh methods, which read it back into
 * texts, images and the bar. Tree rows are looked up by level when needed, while the online-reward
 * row is cached and must be looked up again after a payout. OnInit makes the tree clips that
 * OnOpen and later handlers play by name. Event subscriptions last from OnOpen to OnClose.
 */
#include "game/screens/GardenForm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "framework/data/DataTableComponent.h"
#include "framework/log/Log.h"
#include "framework/render/Animation.h"
#include "framework/tween/Tween.h"
#include "framework/ui/Image.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Slider.h"
#include "framework/ui/Text.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UiParticleSystem.h"
#include "game/board/FormServices.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/board/RedPointEventArgs.h"
#include "game/board/UIChangeEventArgs.h"
#include "game/config/GMOnLineRewardInfo.h"
#include "game/config/GMTreeInfo.h"
#include "game/platform/RewardedVideo.h"
#include "game/player/PlayerService.h"
#include "game/screens/GardenText.h"
#include "game/screens/HintFormData.h"
#include "game/screens/PhotoData.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/SoundExtension.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIUtils.h"

namespace tavrik {

namespace {

constexpr const char* kGuideType = "GardenGuideForm";

// Falls back to a default-built configuration when there is no config component, so callers can
// use the result without a null test.
const GMConfigComponent& Config() {
    static const GMConfigComponent defaults;
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    return config ? *config : defaults;
}

void SetText(fw::Text* text, const std::string& value) {
    if (text) {
        text->SetText(value);
    }
}

}  // namespace

void GardenForm::Register() {
    RegisterForm<GardenForm>("GardenForm");
}

void GardenForm::Configure(FormParams& params) {
    m_BtnNormal = params.String("btnNormal", m_BtnNormal);
    m_BtnAD = params.String("btnAD", m_BtnAD);
    // Cleared first, so that configuring again replaces the guide targets and does not append to
    // them.
    m_GuideTargetPaths.clear();
    if (const nlohmann::json* list = params.Get("guideTargets")) {
        // A missing list is accepted and leaves no targets, but a value that is not a list, or a
        // list item that is not a string, throws.
        if (!list->is_array()) {
            throw std::invalid_argument("parameter 'guideTargets': expected a list of paths");
        }
        for (const nlohmann::json& v : *list) {
            if (!v.is_string()) {
                throw std::invalid_argument("parameter 'guideTargets': expected a list of paths");
            }
            m_GuideTargetPaths.push_back(v.get<std::string>());
        }
    }
    UGuiForm::Configure(params);
}

// --- Rules ------------------------------------------------------------------------------------

int GardenForm::RemainingPercent(float exp, std::int32_t need) {
    // A requirement of 0 or less counts as met, which also keeps the division below from dividing
    // by zero.
    if (need <= 0) {
        return 0;
    }
    // Whole experience points: (need - exp) * 100 / need is exact in double.
    const double share = (static_cast<double>(need) - exp) * 100.0 / need;
    // Rounded down: need 30 with 10 gathered leaves 66.67 and gives 66. Near the end it can give 0
    // before the level is done, as with 995 of 1000. The clamp covers experience beyond the
    // requirement.
    return static_cast<int>(std::floor(std::clamp(share, 0.0, 100.0)));
}

std::string GardenForm::CountDownText(std::int64_t seconds) {
    // Negative times count as 0. Hours are not wrapped into days: 3661 gives "01:01:01" and 90000
    // gives "25:00:00".
    seconds = std::max<std::int64_t>(0, seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

bool GardenForm::VideoCompletesLevel(float exp, std::int32_t need) {
    // True from nine tenths of the requirement on, or when the smallest video gain would cover the
    // rest. With need 200, an experience of 180 is enough by the first test whatever
    // VideoFloorGain is.
    return exp >= 0.9f * static_cast<float>(need) ||
           exp + static_cast<float>(VideoFloorGain) >= static_cast<float>(need);
}

std::int32_t GardenForm::VideoGain(std::int32_t need) {
    // A tenth of the requirement, cut to a whole number (255 gives 25), but at least
    // VideoFloorGain. When VideoCompletesLevel is false, adding this gain still leaves the level
    // short of its requirement, so the two rules must be changed together.
    return std::max(VideoFloorGain, static_cast<std::int32_t>(0.1 * need));
}

// Ranks the clips by name: a level change (with '-') outranks a tap ("dianji"), which outranks
// idling ("wait"). While "1-2" plays, "wait_2" and "dianji_02" are refused; while "dianji_02"
// plays, "wait_2" is refused but "2-3" or another tap replaces it. An idle clip gives way to
// whatever is requested.
bool GardenForm::KeepsPlaying(std::string_view playing, std::string_view requested) {
    if (playing.empty()) {
        return false;
    }
    const bool idle = requested.find("wait") != std::string_view::npos;
    const bool tap = requested.find("dianji") != std::string_view::npos;
    if (playing.find('-') != std::string_view::npos) {
        return idle || tap;
    }
    return playing.find("dianji") != std::string_view::npos && idle;
}

// Null when the table component, the table or the row is missing, so callers must test the result.
const GMTreeInfo* GardenForm::TreeRow(std::int32_t level) {
    fw::DataTableComponent* tables = GameEntryBase::DataTable();
    const fw::DataTable<GMTreeInfo>* tree = tables ? tables->GetDataTable<GMTreeInfo>() : nullptr;
    return tree ? tree->GetDataRow(level) : nullptr;
}

// Starts at stage 1 and adds one for each row from level 2 up whose Staes is not 0. If levels 3
// and 5 are so marked, level 4 is in stage 2 and level 5 in stage 3. A missing row adds nothing.
int GardenForm::StageOf(std::int32_t level) {
    int stage = 1;
    for (std::int32_t l = 2; l <= level; ++l) {
        const GMTreeInfo* row = TreeRow(l);
        stage += row && row->Staes() != 0 ? 1 : 0;
    }
    return stage;
}

std::string GardenForm::TreeName(const GMTreeInfo& row) {
    const std::string key = "GardenForm.TreeName." + std::to_string(row.Id());
    // The text in the current language wins; the table's own name is used when there is no text
    // for that row.
    return GardenText::Has(key) ? GardenText::Get(key) : row.TreeName();
}

// --- Lifecycle --------------------------------------------------------------------------------

void GardenForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    BindHandlers();
    // OnOpen asks for a clip by its level name, so the copies have to exist before the first
    // opening.
    MakeTreeClips();
    StartSway();
}

void GardenForm::BindHandlers() {
    AddAction("OnShiFeiBtnClick", [this] { OnShiFeiBtnClick(); });
    AddAction("OnTreeClick", [this] { OnTreeClick(); });
    AddAction("OnSignBtnClick", [this] { OnSignBtnClick(); });
    AddAction("OnShareBtnClick", [this] { OnShareBtnClick(); });
    AddAction("OnPlayBtnClick", [this] { OnPlayBtnClick(); });
    AddAction("OnCloseBtnClick", [this] { OnCloseBtnClick(); });
    AddAction("OnMoveRewardBoxBtnClick", [this] { OnMoveRewardBoxBtnClick(); });
    AddAction("OnBtnTestClick", [this] { OnBtnTestClick(); });
    AddAction("OnBtnOnLineNormalGetClick", [this] { OnBtnOnLineNormalGetClick(); });
    AddAction("OnBtnOnLineADGet", [this] { OnBtnOnLineADGet(); });
}

// Gives each level its own clip names by copying three base clips. Level 3 gets "wait_3",
// "dianji_03" and "2-3"; level 10 gets "dianji_010", as the 0 is a fixed part of the name.
// PlayTreeAnimation callers build the same names, so both sides must change together. A base clip
// that is missing is skipped.
void GardenForm::MakeTreeClips() {
    fw::Node* tree = Find("Tree");
    auto* anim = tree ? tree->GetComponent<fw::Animation>() : nullptr;
    if (anim == nullptr) {
        return;
    }
    auto copy = [anim](const char* from, const std::string& name) {
        if (const fw::AnimationClip* clip = anim->GetClip(from)) {
            fw::AnimationClip named = *clip;
            named.name = name;
            // PlayTreeAnimation counts repeats by the end of each play, so a copy must end and not
            // loop by itself.
            named.loop = false;
            anim->AddClip(std::move(named));
        }
    };
    for (int level = 1; level <= Config().MaxTreeLevel; ++level) {
        const std::string l = std::to_string(level);
        copy("wait", "wait_" + l);
        copy("dianji", "dianji_0" + l);
        // Level 1 has no level below it to grow from.
        if (level > 1) {
            copy("levelup", std::to_string(level - 1) + "-" + l);
        }
    }
}

void GardenForm::StartSway() {
    fw::Node* box = Find("Trans_MoveRewardBox");
    if (box == nullptr) {
        return;
    }
    // Between its place and its mirror image across the parent's middle, in layout space.
    fw::RectTransform& rect = fw::RectTransform::Of(*box);
    const float x = rect.AnchoredPosition().x;
    // The target is the absolute value of x: a box at -300 moves to 300 and back. The lambdas hold
    // a reference to the box's rect, which is why the tween is linked to the box.
    m_Sway = fw::Tween::To([&rect] { return rect.AnchoredPosition().x; },
                           [&rect](float v) {
                               rect.SetAnchoredPosition({v, rect.AnchoredPosition().y});
                           },
                           std::fabs(x), Config().MoveRewardBoxDuration)
                 .SetEase(fw::Ease::Linear)
                 .SetLoops(-1, fw::LoopType::Yoyo)
                 .SetLink(box);
}

void GardenForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // In the language of now: it may have changed since the form was made.
    GardenText::LocalizeLabels(*GetNode(), "GardenForm");
    // The same form can open again, so the idle timer and the clip state start afresh here.
    TreeWaitCount = 0.f;
    m_TreeAnim.clear();
    m_TreeAnimLeft = 0;
    // Must come before RefreshOnLineUI, which reads the row chosen here.
    SetOnLineRewardInfo();
    RefreshOnLineUI();
    // An effect cut short by an earlier closing may still be active, so the three are hidden
    // before anything new plays.
    for (const char* effect : {"eff_trees_growup", "eff_trees_LVup", "eff_shifei"}) {
        HideObject(effect);
    }
    PlayerService& player = PlayerService::Instance();
    PlayTreeAnimation("wait_" + std::to_string(player.UserData().mTreeLevel), 2);
    RefreshExpSliderAndFeiLiaoData(false);
    // Puts the bar in place at once; the animated move is kept for gains made while the form is
    // open.
    SetBarToProgress();
    if (fw::Node* dot = Find("GO_SignRedPoint")) {
        dot->SetActive(player.RedPointData().isHaveSignIn);
    }
    // m_Listening keeps a second OnOpen without an OnClose between from subscribing the same
    // handlers twice.
    if (fw::EventComponent* events = GameEntryBase::Event(); events && !m_Listening) {
        events->Subscribe(UIChangeEventArgs::EventId(), this, &GardenForm::OnUIChange);
        events->Subscribe(RedPointEventArgs::EventId(), this, &GardenForm::OnRedPoint);
        m_Listening = true;
    }
    if (!player.UserData().iscompleteGuide) {
        if (fw::UIComponent* ui = Ui()) {
            // Targets are gathered after the refreshes above, because the selection depends on
            // which nodes are active now. The guide gets the number 2 first and the list second.
            std::vector<std::any> data{std::any(2), std::any(NeedGuideTransorm())};
            UIExtension::OpenUIForm(*ui, UIFormId::GardenGuideForm, std::any(std::move(data)));
        }
    }
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::PlayMusic(*sound, GardenMusicId);
    }
}

void GardenForm::OnClose(bool isShutdown, const std::any& userData) {
    // The reward box form is closed along with this one, except at shutdown.
    if (fw::UIComponent* ui = Ui();
        ui && !isShutdown && UIExtension::HasUIForm(*ui, UIFormId::GardenRewardBoxForm)) {
        UIExtension::CloseUIForm(*ui, UIFormId::GardenRewardBoxForm);
    }
    if (fw::EventComponent* events = GameEntryBase::Event(); events && m_Listening) {
        events->Unsubscribe(UIChangeEventArgs::EventId(), this, &GardenForm::OnUIChange);
        events->Unsubscribe(RedPointEventArgs::EventId(), this, &GardenForm::OnRedPoint);
    }
    // Cleared even when the event component is already gone, so the next opening subscribes again.
    m_Listening = false;
    m_BarTween.Kill();
    UGuiForm::OnClose(isShutdown, userData);
}

void GardenForm::OnUpdate(const fw::FrameTime& time) {
    UGuiForm::OnUpdate(time);
    // Done per update because the countdown shown is read from the player's time data, which
    // changes while the form is open.
    RefreshOnLineUI();
    TreeWaitCount += time.deltaTime;
    if (TreeWaitCount >= Config().TreeWaitAnimCountDownTime) {
        // The timer restarts even if the idle request below is refused because a tap or level
        // change is playing; the next try then comes a full interval later.
        TreeWaitCount = 0.f;
        PlayTreeAnimation("wait_" + std::to_string(PlayerService::Instance().UserData().mTreeLevel),
                          2);
    }
}

std::vector<fw::NodeRef> GardenForm::NeedGuideTransorm() const {
    std::vector<fw::NodeRef> targets;
    fw::Node* root = GetNode();
    // Paths are searched from the form's own root and keep their configured order; a path that
    // finds nothing is left out.
    for (const std::string& path : m_GuideTargetPaths) {
        fw::Node* node = root ? root->Find(path) : nullptr;
        // A button that is not shown now cannot be pressed: the guide would wait for ever.
        if (node != nullptr && node->ActiveInHierarchy()) {
            targets.emplace_back(node);
        }
    }
    return targets;
}

void GardenForm::OnUIChange(fw::EventSender, const UIChangeEventArgs& e) {
    if (e.uIChangeEvent == UIChangeEvent::RefreshFeiLiao) {
        RefreshFertilizer();
    }
}

void GardenForm::OnRedPoint(fw::EventSender, const RedPointEventArgs& e) {
    if (e.redPointEvent == RedPointEvent::SignReward) {
        if (fw::Node* dot = Find("GO_SignRedPoint")) {
            // Follows the event while the form is open; OnOpen reads the stored flag to cover
            // changes made while it was not listening.
            dot->SetActive(e.isShow);
        }
    }
}

// --- Tree -------------------------------------------------------------------------------------

void GardenForm::PlayTreeAnimation(const std::string& name, int times) {
    fw::Node* tree = Find("Tree");
    auto* anim = tree ? tree->GetComponent<fw::Animation>() : nullptr;
    if (anim == nullptr || times <= 0) {
        return;
    }
    // The name alone is not enough: a clip that has stopped no longer blocks a request, even if
    // m_TreeAnim still holds its name.
    if (!m_TreeAnim.empty() && anim->IsPlaying() && KeepsPlaying(m_TreeAnim, name)) {
        return;
    }
    m_TreeAnim = name;
    m_TreeAnimLeft = times;
    // Each accepted request gets a new number. The end callback of a replaced clip carries an old
    // number and is ignored, otherwise it would use up a repeat of the new clip.
    const int generation = ++m_TreeAnimGeneration;
    std::function<void()> playOnce;
    auto next = [this, anim, name, generation](const std::string&) {
        if (generation != m_TreeAnimGeneration) {
            return;
        }
        // With times 2, the first end leaves 1 and plays again, and the second leaves 0 and clears
        // the name. The repeat goes through the same checks, but KeepsPlaying does not refuse a
        // clip in favour of itself, so it is accepted.
        if (--m_TreeAnimLeft > 0) {
            PlayTreeAnimation(name, m_TreeAnimLeft);
        } else {
            m_TreeAnim.clear();
        }
    };
    // When the clip cannot start, the state is cleared so that its name does not count as playing.
    if (!anim->Play(name, next)) {
        m_TreeAnim.clear();
        m_TreeAnimLeft = 0;
    }
}

void GardenForm::OnTreeClick() {
    FormServices::PlaySound(TreeSoundId, false);
    // The sound is heard on each tap, while the clip is refused during a level change.
    PlayTreeAnimation("dianji_0" + std::to_string(PlayerService::Instance().UserData().mTreeLevel),
                      1);
}

void GardenForm::RefreshTreeLook() {
    const GMTreeInfo* row = TreeRow(PlayerService::Instance().UserData().mTreeLevel);
    fw::Node* tree = Find("Tree");
    // A row without an icon leaves the tree's present image in place.
    if (row == nullptr || tree == nullptr || row->Icon().empty()) {
        return;
    }
    UIUtils::ReplaceUIImage(tree, row->Icon(), false);
}

// Redraws all that depends on level, experience and fertilizer, except the bar's value, which
// SetBarToProgress and AnimateBar set. With isLevelUp true, the level must already have been
// raised.
void GardenForm::RefreshExpSliderAndFeiLiaoData(bool isLevelUp) {
    PlayerService& player = PlayerService::Instance();
    const GMUserData& user = player.UserData();
    const GMTreeInfo* row = TreeRow(user.mTreeLevel);
    if (row == nullptr) {
        fw::Log::Warning("GardenForm: the tree table has no row for level " +
                         std::to_string(user.mTreeLevel) + ".");
        // Without a row the tree's texts cannot be built, but the fertilizer counts do not need
        // one and are still brought up to date.
        RefreshFertilizer();
        return;
    }
    const bool top = user.mTreeLevel >= Config().MaxTreeLevel;
    fw::Node* sentence = Find("Text_Slider");
    // Below the top level there is a next tree to name and a bar to fill; at the top both give way
    // to the maximum-level display. Each branch sets both sides, so the display is right after a
    // change in either direction.
    if (!top) {
        const GMTreeInfo* next = TreeRow(user.mTreeLevel + 1);
        if (sentence) {
            sentence->SetActive(true);
        }
        SetText(
            FindText("Text_Slider"),
            GardenText::Get("GardenForm.Text_Slider",
                            {TreeName(*row),
                             std::to_string(RemainingPercent(user.mTreeExp, row->FeiLiaoCount())),
                             next ? TreeName(*next) : std::string()}));
        HideObject("eff_trees_MaxLevel");
        HideObject("Bg/Text_MaxLevel");
        ShowObject("Bg/Slider_Exp");
        SetText(FindText("Text_ShiFei"), GardenText::Get("GardenForm.Text_ShiFei"));
    } else {
        if (sentence) {
            sentence->SetActive(false);
        }
        ShowObject("eff_trees_MaxLevel");
        SetText(FindText("Text_ShiFei"), GardenText::Get("GardenForm.Text_ShiFei.MaxLevel"));
        HideObject("Bg/Slider_Exp");
        ShowObject("Bg/Text_MaxLevel");
    }
    SetText(FindText("Text_TreeName"), TreeName(*row));
    RefreshFertilizer();
    RefreshTreeLook();
    if (isLevelUp) {
        // A row with a nonzero Staes gets the stage sound and the growth effect; other levels get
        // the plain ones.
        if (row->Staes() != 0) {
            FormServices::PlaySound(StageSoundId, false);
            PlayEffect("eff_trees_growup");
        } else {
            FormServices::PlaySound(TreeSoundId, false);
            PlayEffect("eff_trees_LVup");
        }
        // The level is already the new one here, so a step from 3 to 4 plays "3-4".
        PlayTreeAnimation(
            std::to_string(user.mTreeLevel - 1) + "-" + std::to_string(user.mTreeLevel), 1);
    }
}

void GardenForm::RefreshFertilizer() {
    const GMUserData& user = PlayerService::Instance().UserData();
    SetText(FindText("Text_ADFeiLiaoCount"), std::to_string(user.mADShiFeiCountToday));
    SetText(FindText("Text_FeiLiaoCount"),
            GardenText::Get("GardenForm.Text_FeiLiaoCount", {std::to_string(user.mFeiLiaoCount)}));
    fw::Node* button = Find("Img_ShiFeiBtn");
    if (button == nullptr) {
        return;
    }
    // Splits the button into three looks. With fertilizer it has the normal image; with none but 2
    // videos left today it has the video image and icon; with neither it has the video image, no
    // icon, and is gray.
    const bool empty = user.mFeiLiaoCount <= 0;
    if (auto* image = button->GetComponent<fw::Image>()) {
        UIUtils::ReplaceUIImage(image, empty ? m_BtnAD : m_BtnNormal, false);
    }
    if (fw::Node* icon = Find("Image_ADIcon")) {
        icon->SetActive(empty && user.mADShiFeiCountToday > 0);
    }
    if (fw::Node* uses = Find("GO_ADFeiLiaoBg")) {
        // The count of remaining videos is hidden at the top level, where fertilizing is refused
        // anyway.
        uses->SetActive(empty && user.mTreeLevel < Config().MaxTreeLevel);
    }
    UIUtils::SetGray(button, empty && user.mADShiFeiCountToday <= 0);
}

// --- Fertilizing ------------------------------------------------------------------------------

void GardenForm::OpenHint(const std::string& text) {
    FormServices::OpenHint(text, HintType::None);
}

void GardenForm::PlayEffect(std::string_view name) {
    fw::Node* effect = Find(name);
    if (effect == nullptr) {
        return;
    }
    effect->SetActive(true);
    std::vector<fw::UiParticleSystem*> particles;
    effect->GetComponentsInChildren(particles, true);
    for (fw::UiParticleSystem* p : particles) {
        // Stopped first, so that an effect still running from an earlier press starts again from
        // its beginning.
        p->Stop();
        p->Play();
    }
    if (auto* anim = effect->GetComponent<fw::Animation>()) {
        // The node may be destroyed before its clip ends, so the callback holds a checked
        // reference and not the bare pointer. An effect without an Animation is not hidden here.
        fw::NodeRef ref(effect);
        anim->Play("play", [ref](const std::string&) {
            if (fw::Node* n = ref.Get()) {
                n->SetActive(false);
            }
        });
    }
}

// The pour for fertilizer in stock. ShiFeiWithVideo starts the same parts separately, because
// there the sound and the picture can begin at different times.
void GardenForm::PlayPour() {
    FormServices::PlaySound(PourSoundId, false);
    PlayEffect("eff_shifei");
    if (fw::Node* pour = Find("shifeiAnim")) {
        if (auto* anim = pour->GetComponent<fw::Animation>()) {
            anim->Play("ShiFei");
        }
    }
}

void GardenForm::AnimateBar(float value, bool thenEmpty) {
    fw::Node* node = Find("Slider_Exp");
    auto* slider = node ? node->GetComponent<fw::Slider>() : nullptr;
    if (slider == nullptr) {
        return;
    }
    // The earlier move is stopped, otherwise two tweens would set the same slider.
    m_BarTween.Kill();
    fw::NodeRef ref(node);
    m_BarTween = fw::Tween::To([slider] { return slider->Value(); },
                               [slider](float v) { slider->SetValue(v); }, value,
                               Config().ShiFeiExpTweenDuration)
                     .SetEase(fw::Ease::OutQuad)
                     .SetLink(node)
                     .OnComplete([slider, ref, thenEmpty] {
                         // thenEmpty is for a finished level: the bar fills to 1 and then drops to
                         // 0 for the new one. The slider pointer is used only while its node still
                         // exists.
                         if (thenEmpty && ref) {
                             slider->SetValue(0.f);
                         }
                     });
}

void GardenForm::SetBarToProgress() {
    const GMUserData& user = PlayerService::Instance().UserData();
    const GMTreeInfo* row = TreeRow(user.mTreeLevel);
    fw::Node* node = Find("Slider_Exp");
    auto* slider = node ? node->GetComponent<fw::Slider>() : nullptr;
    // A requirement of 0 or less would make the division below meaningless, so the bar is left as
    // it is.
    if (row == nullptr || slider == nullptr || row->FeiLiaoCount() <= 0) {
        return;
    }
    m_BarTween.Kill();
    // 30 of 120 gives 0.25; experience beyond the requirement stays at a full bar.
    slider->SetValue(std::clamp(user.mTreeExp / static_cast<float>(row->FeiLiaoCount()), 0.f, 1.f));
}

// Finishes the current level. `need` is just the amount named in the hint: taking fertilizer from
// the stock is up to the caller.
void GardenForm::CompleteLevel(std::int32_t need) {
    PlayerService& player = PlayerService::Instance();
    OpenHint(GardenText::Get("Hint.FeiLiaoGain", {std::to_string(need)}));
    // Level and experience are changed before the refresh, which reads both and names the clip
    // after the new level. Experience starts at 0, so nothing is carried over.
    player.AddTreeLevel(1);
    player.SetTreeExp(0);
    RefreshExpSliderAndFeiLiaoData(true);
    AnimateBar(1.f, true);
}

void GardenForm::OnShiFeiBtnClick() {
    // Sent on each press, before it is known whether the press can do anything.
    FormServices::SendVideoEvent(kVideoEvent, "1", false);
    PlayerService& player = PlayerService::Instance();
    GMUserData& user = player.UserData();
    if (user.mTreeLevel >= Config().MaxTreeLevel) {
        OpenHint(GardenText::Get("Hint.TreeMaxLevel"));
        FormServices::PlayUISound(ClickSoundId);
        return;
    }
    const GMTreeInfo* row = TreeRow(user.mTreeLevel);
    if (row == nullptr) {
        fw::Log::Warning("GardenForm: the tree table has no row for level " +
                         std::to_string(user.mTreeLevel) + ".");
        return;
    }
    // With an empty stock the press turns into a request for a video.
    if (user.mFeiLiaoCount <= 0) {
        ShiFeiWithVideo(*row);
        return;
    }
    PlayPour();
    // A requirement lowered below the experience already gathered costs nothing to finish.
    const std::int32_t need =
        std::max<std::int32_t>(0, row->FeiLiaoCount() - static_cast<std::int32_t>(user.mTreeExp));
    // Example with a requirement of 100 and 40 gathered: need is 60. A stock of 75 pays 60, keeps
    // 15 and finishes the level; a stock of 25 is poured whole, giving 65 and a bar at 0.65.
    if (need <= user.mFeiLiaoCount) {
        player.AddFeiLiaoCount(-need);
        CompleteLevel(need);
        return;
    }
    // Copied because `user` refers to the live record, whose stock changes below, while the same
    // amount is needed for the experience, the hint and the deduction.
    const std::int32_t poured = user.mFeiLiaoCount;
    player.AddTreeExp(poured);
    OpenHint(GardenText::Get("Hint.FeiLiaoGain", {std::to_string(poured)}));
    player.AddFeiLiaoCount(-poured);
    RefreshExpSliderAndFeiLiaoData(false);
    AnimateBar(user.mTreeExp / static_cast<float>(row->FeiLiaoCount()), false);
}

void GardenForm::ShiFeiWithVideo(const GMTreeInfo& row) {
    FormServices::SendVideoEvent(kVideoEvent, "2", false);
    // With no videos left today the press gives a click and nothing more; the event above has been
    // sent by then.
    if (PlayerService::Instance().UserData().mADShiFeiCountToday <= 0) {
        FormServices::PlayUISound(ClickSoundId);
        return;
    }
    FormServices::PlaySound(PourSoundId, false);
    const ADSetting route = FormServices::Route();
    // On this route the pour is shown before the request. On the other route tested below it waits
    // for the success callback, so the route is read once and kept for both tests.
    if (route == ADSetting::OneSDK) {
        PlayEffect("eff_shifei");
        if (fw::Node* pour = Find("shifeiAnim")) {
            if (auto* anim = pour->GetComponent<fw::Animation>()) {
                anim->Play("ShiFei");
            }
        }
    }
    // The callback can run much later, so it takes the level number by value and looks the row up
    // again.
    const std::int32_t level = row.Id();
    fw::NodeRef self(GetNode());
    RewardedVideo::Request(
        "ForeknowForm_GetFreeClick",
        [this, self, level, route] {
            // The form may have been destroyed or closed during the video, so this test must come
            // before anything uses `this`. In that case neither the day's count nor the tree is
            // changed.
            if (!self || !IsLive()) {
                return;
            }
            if (route == ADSetting::Kinaro) {
                PlayEffect("eff_shifei");
                if (fw::Node* pour = Find("shifeiAnim")) {
                    if (auto* anim = pour->GetComponent<fw::Animation>()) {
                        anim->Play("ShiFei");
                    }
                }
            }
            FormServices::SendVideoEvent(kVideoEvent, "3", false);
            OnVideoFertilized(level);
        },
        [] { FormServices::SendVideoEvent(kVideoEvent, "4", false); });
}

void GardenForm::OnVideoFertilized(std::int32_t level) {
    PlayerService& player = PlayerService::Instance();
    // One of the day's videos is used up even if the row is not found below.
    player.AddADShiFeiCount(-1);
    const GMTreeInfo* row = TreeRow(level);
    if (row == nullptr) {
        return;
    }
    const GMUserData& user = player.UserData();
    const std::int32_t need = row->FeiLiaoCount();
    // With need 200, an experience of 180 finishes the level and the hint names 20; an experience
    // of 40 normally gains VideoGain(200), which is 20 or VideoFloorGain if that is larger. No
    // fertilizer is taken in either case.
    if (VideoCompletesLevel(user.mTreeExp, need)) {
        CompleteLevel(std::max<std::int32_t>(0, need - static_cast<std::int32_t>(user.mTreeExp)));
        return;
    }
    const std::int32_t gain = VideoGain(need);
    OpenHint(GardenText::Get("Hint.FeiLiaoGain", {std::to_string(gain)}));
    player.AddTreeExp(gain);
    RefreshExpSliderAndFeiLiaoData(false);
    // A requirement of 0 with no negative experience has already passed the completion test above,
    // so it does not reach this division.
    AnimateBar(user.mTreeExp / static_cast<float>(need), false);
}

void GardenForm::OnBtnTestClick() {
    PlayerService::Instance().AddFeiLiaoCount(TestFertilizer);
}

// --- Other buttons ----------------------------------------------------------------------------

void GardenForm::OnSignBtnClick() {
    FormServices::PlayUISound(ClickSoundId);
    if (fw::UIComponent* ui = Ui()) {
        UIExtension::OpenUIForm(*ui, UIFormId::GardenSignForm);
    }
}

void GardenForm::OnShareBtnClick() {
    FormServices::PlayUISound(ClickSoundId);
    if (fw::UIComponent* ui = Ui()) {
        UIExtension::OpenUIForm(*ui, UIFormId::SavePhotoForm, PhotoData("name", PhotoType::Random));
    }
}

void GardenForm::OnPlayBtnClick() {
    FormServices::PlayUISound(ClickSoundId);
    // The mode is set before the event, so a listener that starts the game finds it in place.
    PlayerService::Instance().SetCurrentMergeMode(MergeMode::MergeWatermelon);
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Fire<GameStateChangeEventArgs>(this, GameState::StartGame);
    }
    Close(true);
}

void GardenForm::OnCloseBtnClick() {
    FormServices::PlayUISound(ClickSoundId);
    fw::UIComponent* ui = Ui();
    if (ui) {
        UIExtension::OpenUIForm(*ui, UIFormId::HomeForm);
    }
    Close(true);
}

// --- Online-reward panel ----------------------------------------------------------------------

void GardenForm::SetOnLineRewardInfo() {
    // Cleared first, so each early way out leaves null, which RefreshOnLineUI shows as finished.
    m_OnLineRewardInfo = nullptr;
    const PlayerTimeData& time = PlayerService::Instance().PlayerTimeData();
    // Ids from OnLineRewardNum up have no reward: with 4 rewards configured, id 4 already counts
    // as finished.
    if (time.currentOnLineRewardID >= Config().OnLineRewardNum) {
        return;
    }
    fw::DataTableComponent* tables = GameEntryBase::DataTable();
    const auto* table = tables ? tables->GetDataTable<GMOnLineRewardInfo>() : nullptr;
    m_OnLineRewardInfo = table ? table->GetDataRow(time.currentOnLineRewardID) : nullptr;
}

void GardenForm::RefreshOnLineUI() {
    auto show = [this](const char* name, bool shown) {
        if (fw::Node* n = Find(name)) {
            // This runs on each update, so the node is touched just when its state really changes.
            if (n->ActiveSelf() != shown) {
                n->SetActive(shown);
            }
        }
    };
    const GMOnLineRewardInfo* row = m_OnLineRewardInfo;
    if (row == nullptr) {
        show("Text_OnLineFeiLiaoNum", false);
        show("OnLineNormalGet", false);
        show("OnLineADGet", false);
        show("OnLineCountDown", false);
        show("OnLineFinish", true);
        return;
    }
    show("Text_OnLineFeiLiaoNum", true);
    const std::string amount = std::to_string(row->RewardNum());
    SetText(FindText("Text_OnLineFeiLiaoNum"), amount);
    SetText(FindText("Text_OnLineFeiLiaoNum1"), amount);
    const std::int32_t left = PlayerService::Instance().PlayerTimeData().lastOnLineCountDown;
    // With a row present, exactly one of countdown, video button and normal button is shown. A
    // left time of 65 shows "00:01:05"; at 0 the row's IsAD picks the button.
    const bool counting = left > 0;
    show("OnLineCountDown", counting);
    show("OnLineFinish", false);
    show("OnLineADGet", !counting && row->IsAD() != 0);
    show("OnLineNormalGet", !counting && row->IsAD() == 0);
    if (counting) {
        SetText(FindText("Text_OnLineCountDown"), CountDownText(left));
    }
}

void GardenForm::OnBtnOnLineNormalGetClick() {
    FormServices::PlayUISound(ClickSoundId);
    FormServices::PlayUISound(CollectSoundId);
    // The sounds above are heard even when this pays nothing because the countdown is still
    // running.
    GetOnLineReward();
}

void GardenForm::GetOnLineReward() {
    const GMOnLineRewardInfo* row = m_OnLineRewardInfo;
    PlayerService& player = PlayerService::Instance();
    // Only a reward whose countdown has run out is paid: a stale press pays nothing.
    if (row == nullptr || player.PlayerTimeData().lastOnLineCountDown > 0) {
        return;
    }
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Fire<RedPointEventArgs>(this, RedPointEvent::OnLineReward, false);
    }
    player.SetRedPointOnlineReward(false);
    // The amount comes from the row cached before the player service moves on, so it is paid
    // before the row is looked up again.
    player.AddFeiLiaoCount(row->RewardNum());
    player.GetOnLineReward();
    // The cached row does not follow the player's current reward id by itself; without this the
    // panel could go on showing the paid reward.
    SetOnLineRewardInfo();
    RefreshOnLineUI();
}

void GardenForm::OnBtnOnLineADGet() {
    FormServices::PlayUISound(ClickSoundId);
    auto eventFor = [](std::int32_t id) -> std::string {
        // Ids 2 and 3 have an event name; for other ids the name is empty and no event is sent.
        return id == 2 ? "DevelopmentVedioInfo2" : id == 3 ? "DevelopmentVedioInfo3" : "";
    };
    // Taken before the request, since the payout can change the current id before the success
    // event is sent.
    const std::string event =
        eventFor(PlayerService::Instance().PlayerTimeData().currentOnLineRewardID);
    if (!event.empty()) {
        FormServices::SendVideoEvent(event, "1", false);
        FormServices::SendVideoEvent(event, "2", false);
    }
    fw::NodeRef self(GetNode());
    RewardedVideo::Request(
        "GardenForm_OnBtnOnLineADGet",
        [this, self, event] {
            // As with the fertilizing video, a form closed in the meantime gets no payout and
            // sends no success event.
            if (!self || !IsLive()) {
                return;
            }
            // The countdown is checked again inside, so a reward that is not due at this moment is
            // not paid.
            GetOnLineReward();
            if (!event.empty()) {
                FormServices::SendVideoEvent(event, "3", false);
            }
        },
        [event] {
            // This callback uses nothing of the form, so it needs no test of whether the form
            // still exists.
            if (!event.empty()) {
                FormServices::SendVideoEvent(event, "4", false);
            }
        });
}

}  // namespace tavrik
