/*
 * Keeps one number, the content node's anchored y, as the source of the selector's state: dragging
 * writes it, ChangeFunc turns it into colours and scales, and releasing rounds it to an item that
 * MoveToIndex tweens to. m_NowChosenIndex remembers the last item, so looks switch only when it
 * changes. Opening refreshes what depends on the player's data, which counts as locked or zero
 * until the player service has finished loading. The buttons leave through StartGame or
 * OpenFormIfPresent, and a form that could not be opened leaves this one on screen.
 */
#include "game/screens/HomeForm.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "framework/event/EventComponent.h"
#include "framework/log/Log.h"
#include "framework/render/Animation.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/settings/PreferenceStore.h"
#include "framework/tween/Tween.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/Graphic.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Text.h"
#include "framework/ui/UIComponent.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/platform/GMDebug.h"
#include "game/player/PlayerService.h"
#include "game/screens/HintFormData.h"
#include "game/screens/PhotoData.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundExtension.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIUtils.h"

namespace tavrik {

namespace {

// The sesame button's label when the mode is locked: grey, no outline.
constexpr fw::Color kLockedTextColor{109.f / 255.f, 109.f / 255.f, 109.f / 255.f, 1.f};

// A missing key gives an empty list, which BlendColor answers with no colour, so the background
// keeps the one from the layout. A value of the wrong kind throws with the parameter's name in the
// message.
std::vector<fw::Color> ReadColors(FormParams& params, std::string_view key) {
    std::vector<fw::Color> colors;
    const nlohmann::json* list = params.Get(key);
    if (list == nullptr) {
        return colors;
    }
    if (!list->is_array()) {
        throw std::invalid_argument("parameter '" + std::string(key) + "': expected colours");
    }
    for (const nlohmann::json& v : *list) {
        if (!v.is_string()) {
            throw std::invalid_argument("parameter '" + std::string(key) +
                                        "': expected \"#RRGGBB\" or \"#RRGGBBAA\" texts");
        }
        colors.push_back(fw::Color::FromHex(v.get<std::string>()));
    }
    return colors;
}

// What a fade of a node moves: its group transparency when it has one (the whole element with
// its children), else its own picture or text.
fw::AlphaTarget* AlphaTargetOf(fw::Node* node) {
    if (node == nullptr) {
        return nullptr;
    }
    // The group has to be asked first: a node can carry both, and fading only its own graphic
    // would leave the children at full strength.
    if (auto* group = node->GetComponent<fw::CanvasGroup>()) {
        return group;
    }
    return node->GetComponent<fw::Graphic>();
}

// Takes the height out of an [x, y] pair: [120, 640] gives 640. A shorter array, another type or a
// second entry that is no number gives 0.
float PointerY(const nlohmann::json& argument) {
    return argument.is_array() && argument.size() >= 2 && argument[1].is_number()
               ? argument[1].get<float>()
               : 0.f;
}

}  // namespace

void HomeForm::Register() {
    UGuiForm::RegisterForm<HomeForm>("HomeForm");
}

void HomeForm::Configure(FormParams& params) {
    m_PaddingTop = params.Float("paddingTop", 350.f);
    m_ItemSize = params.Float("itemSize", 800.f);
    m_LayoutSpacing = params.Float("layOutSpacing", 300.f);
    // The size is the divisor in SelectorPosition, so zero would make every position infinite or
    // undefined, and a negative size would turn the order of the items round.
    if (m_ItemSize <= 0.f) {
        throw std::invalid_argument("parameter 'itemSize': must be positive");
    }
    m_BgColors = ReadColors(params, "bgColors");
    m_BgColors2 = ReadColors(params, "bgColors2");
    UGuiForm::Configure(params);
}

// --- Selector arithmetic ------------------------------------------------------------------------

float HomeForm::SelectorPosition(float y, float paddingTop, float itemSize) {
    // With the defaults, y = -450 gives (-450 - 350) / 800 + 1 = 0 and y = 350 gives 1. Nothing is
    // clamped here, so a drag past an end gives values below 0 or above the last index.
    return (y - paddingTop) / itemSize + 1.f;
}

// Rounds the position to the nearest item, with a tie going to the lower one. With two items and
// the defaults, y = -50 is p = 0.5 and gives 0, while y = 0 is p = 0.5625 and gives 1. An empty
// selector also gives 0, so the result alone does not prove that an item exists.
int HomeForm::GetChosenIndex(float y, int itemCount, float paddingTop, float itemSize) {
    const float p = SelectorPosition(y, paddingTop, itemSize);
    if (itemCount <= 0 || p <= 0.5f) {
        return 0;
    }
    // Without this cap an overscroll would run off the list: with two items p = 1.6 would round up
    // to index 2.
    if (p >= static_cast<float>(itemCount) - 0.5f) {
        return itemCount - 1;
    }
    // The k with k - 0.5 < p <= k + 0.5.
    return static_cast<int>(std::ceil(p - 0.5f));
}

int HomeForm::GetChosenIndex(float y) const {
    return GetChosenIndex(y, ItemCount(), m_PaddingTop, m_ItemSize);
}

// The interval is open below and closed above, like the rounding in GetChosenIndex, so at most one
// item is enlarged at a time. At p = 0.25 item 0 has scale 1.25 and item 1 has 1; at the edge p =
// 0.5 the formula itself reaches 1, so the size does not jump.
float HomeForm::ItemScale(float p, int index) {
    const float i = static_cast<float>(index);
    return (i - 0.5f < p && p <= i + 0.5f) ? 1.5f - std::fabs(p - i) : 1.f;
}

std::optional<fw::Color> HomeForm::BlendColor(const std::vector<fw::Color>& colors, float y,
                                              int itemCount, float itemSize, float spacing) {
    const int m = static_cast<int>(colors.size());
    // Two colours are the least that can be blended, and the spacing below divides by m - 1.
    if (m < 2) {
        return std::nullopt;
    }
    // The distance in y from one colour to the next. Two items of 800 with two colours give 800;
    // with three colours they give 400.
    const float a = itemSize * static_cast<float>(itemCount - 1) / static_cast<float>(m - 1);
    for (int i = 0; i <= m - 2; ++i) {
        float bound = a * (static_cast<float>(i) + 0.5f);
        // The last pair stays in charge for two more distances, so scrolling somewhat past the end
        // still gets a colour. With a = 800 and two colours the bound is 400 + 1600 = 2000.
        if (i == m - 2) {
            bound += 2.f * a;
        }
        if (y >= bound) {
            continue;
        }
        // With two colours, a = 800 and spacing 300, y = 100 gives t = 0.5, an even mix. A single
        // item makes a zero, and t = 0 then avoids the division. t itself may leave 0..1, which is
        // why each channel is clamped afterwards.
        const float t = a != 0.f ? (spacing + y - a * static_cast<float>(i)) / a : 0.f;
        const fw::Color& from = colors[static_cast<std::size_t>(i)];
        const fw::Color& to = colors[static_cast<std::size_t>(i) + 1];
        auto channel = [t](float c0, float c1) { return std::clamp(c0 + (c1 - c0) * t, 0.f, 1.f); };
        return fw::Color{channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b),
                         channel(from.a, to.a)};
    }
    return std::nullopt;
}

// Without a content node the height reads as 0 and SetContentY does nothing, so the selector code
// can run on a layout that lacks it.
float HomeForm::ContentY() const {
    fw::Node* content = m_Content.Get();
    return content ? fw::RectTransform::Of(*content).AnchoredPosition().y : 0.f;
}

void HomeForm::SetContentY(float y) {
    if (fw::Node* content = m_Content.Get()) {
        fw::RectTransform& rect = fw::RectTransform::Of(*content);
        rect.SetAnchoredPosition({rect.AnchoredPosition().x, y});
    }
}

// --- Lifecycle ----------------------------------------------------------------------------------

void HomeForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    m_Content = fw::NodeRef(Find("RectTransfContent"));
    // Emptied first so that running this again cannot list the same children twice.
    m_Items.clear();
    if (fw::Node* content = m_Content.Get()) {
        // The order of the children is the item index used by all the selector arithmetic, and
        // each child counts as an item. A decorative child added to the content would shift the
        // indices and raise ItemCount.
        for (const auto& child : content->Children()) {
            m_Items.emplace_back(child.get());
        }
    }
    BindHandlers();
}

// The strings are the names under which the handlers are found, so renaming one here has to be
// matched wherever it is used. The lambdas hold this form's pointer.
void HomeForm::BindHandlers() {
    AddAction("OnEnterGameClick", [this] { OnEnterGameClick(); });
    AddAction("OnMergeSesameClick", [this] { OnMergeSesameClick(); });
    AddAction("OnShareGameClick", [this] { OnShareGameClick(); });
    AddAction("OnPlantingTreeClick", [this] { OnPlantingTreeClick(); });
    AddAction("BtnArrowUp", [this] { BtnArrowUp(); });
    AddAction("BtnArrowDown", [this] { BtnArrowDown(); });
    AddHandler("MoveToIndex", [this](const nlohmann::json& argument) {
        // Anything but a JSON integer, 1.0 included, selects item 0. The index is not checked
        // against the item count.
        MoveToIndex(argument.is_number_integer() ? argument.get<int>() : 0);
    });
    AddHandler("ScrollBeginDragFunc",
               [this](const nlohmann::json& argument) { ScrollBeginDragFunc(PointerY(argument)); });
    AddHandler("DragFunc",
               [this](const nlohmann::json& argument) { DragFunc(PointerY(argument)); });
    AddAction("ScrollEndDragFunc", [this] { ScrollEndDragFunc(); });
    AddAction("ChangeFunc", [this] { ChangeFunc(); });
}

void HomeForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    RefreshSesameButton();
    RefreshRedPoint();
    // If item 0 is still the chosen one from an earlier opening, MoveToIndex below skips
    // ApplyLooks and this clip is what STG1 plays. On the first opening ApplyLooks replaces it
    // with "pengzhuang".
    if (fw::Node* stg1 = Find("STG1")) {
        if (auto* anim = stg1->GetComponent<fw::Animation>()) {
            anim->Play("xunhuan");
        }
    }
    // This only starts the move, so the two calls after it paint the colours and scales for the
    // height the content has right now.
    MoveToIndex(0);
    SetItemColor(ContentY());
    SetItemsScale(ContentY());
    if (fw::Text* fertilizer = FindText("FeiLiaoText")) {
        PlayerService& player = PlayerService::Instance();
        fertilizer->SetText(
            std::to_string(player.InitFinish() ? player.UserData().mFeiLiaoCount : 0));
    }
    SendFirstStart();
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::PlayMusic(*sound, SoundExtension::DefaultMusicId);
    }
}

void HomeForm::OnClose(bool isShutdown, const std::any& userData) {
    // The tween's getter and setter call into this form, so it is stopped before the form closes.
    m_ContentMove.Kill();
    UGuiForm::OnClose(isShutdown, userData);
}

// False as well while the player's data is not loaded, so the sesame mode starts out locked rather
// than open.
bool HomeForm::HasMergeWatermelon() const {
    PlayerService& player = PlayerService::Instance();
    return player.InitFinish() && player.UserData().hasMergeWatermelon;
}

void HomeForm::RefreshSesameButton() {
    const bool unlocked = HasMergeWatermelon();
    fw::Node* button = Find("MergeSesameBtn");
    if (button == nullptr) {
        return;
    }
    // The lock label is the button's sibling, not its child, so it is searched from the parent.
    if (fw::Node* parent = button->Parent()) {
        if (fw::Node* lock = parent->Find("txt_bg")) {
            lock->SetActive(!unlocked);
        }
    }
    UIUtils::SetGray(button, !unlocked);
    if (fw::Node* label = button->Find("Text")) {
        if (auto* text = label->GetComponent<fw::Text>()) {
            // Read once, before the first change below. A locked button gets width 0, and reading
            // the width again after that would lose the layout's value for good.
            if (m_SesameOutlineWidth < 0.f) {
                // The layout's outline is the one an unlocked button shows.
                m_SesameOutlineWidth = text->OutlineWidth();
            }
            // The alpha belongs to the selector's fades.
            fw::Color color = unlocked ? fw::Color::White() : kLockedTextColor;
            // Taking the alpha from the label keeps a refresh from making a faded-out "Text"
            // visible again or cutting off its fade.
            color.a = text->GetAlpha();
            text->SetColor(color);
            text->SetOutlineWidth(unlocked ? m_SesameOutlineWidth : 0.f);
        }
    }
}

void HomeForm::RefreshRedPoint() {
    PlayerService& player = PlayerService::Instance();
    bool show = false;
    // One waiting reward of the three is enough for the dot. Until the data is loaded it stays
    // hidden.
    if (player.InitFinish()) {
        const RedPointData& red = player.RedPointData();
        show = red.isHaveSignIn || red.isCanGetOnlineReward || red.isCanGiveManure;
    }
    SetShown("RedPoint", show);
}

// An unset preference reads as 0 and triggers both events. Without a preference store nothing is
// sent, because there would be no way to remember it.
void HomeForm::SendFirstStart() {
    fw::PreferenceStore* preferences = GameEntryBase::Preferences();
    if (preferences == nullptr) {
        return;
    }
    if (preferences->GetInt(FirstOpenKey, 0) == 0) {
        // The game-analytics channel the player service reports through.
        const PlayerServiceHooks& hooks = PlayerService::Hooks();
        for (const char* name : {"FirstStart", "FirstEnterMenu"}) {
            if (hooks.customEvent) {
                hooks.customEvent(name, {{name, "1"}});
            } else {
                // The preference is still set afterwards, so events that found no receiver are not
                // sent again at a later opening.
                GMDebug::Log(std::string("Analytics event '") + name + "' has no receiver.");
            }
        }
    }
    preferences->SetInt(FirstOpenKey, 1);
}

// --- Selector -----------------------------------------------------------------------------------

void HomeForm::MoveToIndex(int index) {
    // The old move has to stop first: otherwise two tweens would write the same height, and the
    // new one starts from wherever the content is now.
    m_ContentMove.Kill();
    if (fw::Node* content = m_Content.Get()) {
        // The inverse of SelectorPosition: with the defaults item 0 rests at 350 - 800 = -450 and
        // item 1 at 350.
        const float target = m_PaddingTop + m_ItemSize * static_cast<float>(index - 1);
        m_ContentMove = fw::Tween::To([this] { return ContentY(); },
                                      [this](float y) { SetContentY(y); }, target, MoveDuration)
                            .SetEase(fw::Ease::OutQuad)
                            .SetLink(content);
    }
    // Comes after the tween on purpose: a short drag that ends on the same item must still snap
    // back, but its fades and clips need not restart.
    if (index == m_NowChosenIndex) {
        return;
    }
    m_NowChosenIndex = index;
    ApplyLooks(index);
}

// Sets the complete look for an index, not just the difference from the last one, so it can be
// called from any earlier state, including the one before the first selection.
void HomeForm::ApplyLooks(int index) {
    const bool first = index == 0;
    const bool second = index == 1;
    for (const char* name : {"Image_title1", "Image_Button1", "text1"}) {
        Fade(name, first ? 1.f : 0.f);
    }
    for (const char* name :
         {"Image_title2", "Image_Button2", "text2", "Image_Descrb2", "Text_descrb2"}) {
        Fade(name, second ? 1.f : 0.f);
    }
    Fade("Image3", first || second ? 0.5f : 1.f);
    FadeGraphicWhite("STG1", first ? 1.f : 0.5f);
    FadeGraphicWhite("STG2", second ? 1.f : 0.5f);
    if (first) {
        // Item 0 plays this clip once and then idles; the other items keep it looping. The delayed
        // part looks STG1 up again because the node may have changed during the wait.
        PlayStg1("pengzhuang", false);
        StartRoutine(OpenWait(ReturnToIdleDelay, [this] {
            if (fw::Node* stg1 = Find("STG1")) {
                if (auto* anim = stg1->GetComponent<fw::Animation>()) {
                    anim->Sample("xunhuan", 0.f);
                }
            }
            PlayStg1("xunhuan", true);
        }));
    } else {
        PlayStg1("pengzhuang", true);
        // A pending return to "xunhuan" must not undo the loop.
        StopAllRoutines();
    }
    SetShown("ObjtArrowUp", !first);
    // Only while there is an item below to go to.
    SetShown("ObjArrowDown", index >= 0 && index < ItemCount() - 1);
    // The second effect needs the unlocked mode as well, so a locked sesame item is shown without
    // it.
    SetShown("Obj_BtnEffec1", first);
    SetShown("Obj_BtnEffec2", second && HasMergeWatermelon());
}

void HomeForm::Fade(std::string_view objName, float alpha) {
    fw::AlphaTarget* target = AlphaTargetOf(Find(objName));
    if (target == nullptr) {
        return;
    }
    // A quick change back and forth would otherwise leave two fades pulling the same alpha in
    // different directions. The new fade goes on from the current value.
    fw::Tween::KillTarget(target);
    fw::Tween::Fade(*target, alpha, MoveDuration);
}

// Unlike Fade, this writes the node's own graphic even if it has a group, and sets the whole
// colour: any tint becomes white at the first step. SetTarget is what lets the next call's
// KillTarget find this tween.
void HomeForm::FadeGraphicWhite(std::string_view objName, float alpha) {
    fw::Node* node = Find(objName);
    auto* graphic = node ? node->GetComponent<fw::Graphic>() : nullptr;
    if (graphic == nullptr) {
        return;
    }
    fw::Tween::KillTarget(graphic);
    fw::Tween::To([graphic] { return graphic->GetAlpha(); },
                  [graphic](float a) {
                      graphic->SetColor(fw::Color{1.f, 1.f, 1.f, a});
                  },
                  alpha, MoveDuration)
        .SetTarget(graphic)
        .SetLink(node);
}

void HomeForm::SetShown(std::string_view objName, bool shown) {
    if (fw::Node* node = Find(objName)) {
        node->SetActive(shown);
    }
}

void HomeForm::PlayStg1(const std::string& clip, bool loop) {
    fw::Node* stg1 = Find("STG1");
    auto* anim = stg1 ? stg1->GetComponent<fw::Animation>() : nullptr;
    if (anim == nullptr) {
        return;
    }
    m_Stg1LoopClip = loop ? clip : std::string();
    // Each start takes a new number, and a finished clip acts only if its number is still the
    // latest. If start 5 is replaced by start 6, the end of 5 finds 6 and does nothing, so an old
    // clip cannot restart itself over a new one.
    const int generation = ++m_Stg1Generation;
    anim->Play(clip, [this, generation, clip](const std::string&) {
        // Clips that do not loop by themselves are started again while they are asked to loop.
        if (generation == m_Stg1Generation && m_Stg1LoopClip == clip) {
            PlayStg1(clip, true);
        }
    });
}

void HomeForm::ScrollBeginDragFunc(float pointerY) {
    // A snap still running would fight the finger for the content's height.
    m_ContentMove.Kill();
    m_MouseBeginDragY = pointerY;
    m_ContentBeginDragY = ContentY();
}

void HomeForm::DragFunc(float pointerY) {
    // Measured from the start of the drag, not from the last event, so rounding does not build up.
    // From -450, a finger that rises by 200 puts the content at -450 + 1.5 x 200 = -150. The
    // height is not limited here; the snap on release brings it back.
    SetContentY(m_ContentBeginDragY + DragFactor * (pointerY - m_MouseBeginDragY));
}

void HomeForm::ScrollEndDragFunc() {
    // In the example of -150 the position is 0.375 and item 0 is chosen again; a rise of 300
    // reaches 0, position 0.5625, and goes on to item 1.
    MoveToIndex(GetChosenIndex(ContentY()));
}

void HomeForm::ChangeFunc() {
    const float y = ContentY();
    SetItemColor(y);
    SetItemsScale(y);
}

void HomeForm::SetItemsScale(float y) {
    const float p = SelectorPosition(y, m_PaddingTop, m_ItemSize);
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        // An item whose node is gone is skipped but keeps its place, so the indices of the others
        // stay right.
        if (fw::Node* item = m_Items[i].Get()) {
            const float s = ItemScale(p, static_cast<int>(i));
            item->SetLocalScale({s, s});
        }
    }
}

void HomeForm::SetItemColor(float y) {
    const int n = ItemCount();
    auto apply = [&](std::string_view name, const std::vector<fw::Color>& colors) {
        const std::optional<fw::Color> color =
            BlendColor(colors, y, n, m_ItemSize, m_LayoutSpacing);
        // No colour means leave the image as it is, which covers both a short colour list and a
        // height past the last stop. The two lists are blended separately and may differ in
        // length.
        if (!color) {
            return;
        }
        fw::Node* node = Find(name);
        if (auto* graphic = node ? node->GetComponent<fw::Graphic>() : nullptr) {
            graphic->SetColor(*color);
        }
    };
    apply("Image_Bg1", m_BgColors);
    apply("Image_Bg2", m_BgColors2);
}

void HomeForm::BtnArrowUp() {
    // NoSelection is 999 and would pass the first test, which would send the selector to item 998.
    if (m_NowChosenIndex > 0 && m_NowChosenIndex != NoSelection) {
        MoveToIndex(m_NowChosenIndex - 1);
    }
}

void HomeForm::BtnArrowDown() {
    // Before the first selection the marker 999 fails this test for lists of up to 1000 items, so
    // it needs no check of its own.
    if (m_NowChosenIndex < ItemCount() - 1) {
        MoveToIndex(m_NowChosenIndex + 1);
    }
}

// --- Buttons ------------------------------------------------------------------------------------

void HomeForm::PlayClick() {
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::PlayUISound(*sound, ClickSoundId);
    }
}

void HomeForm::StartGame(bool sesame) {
    // The mode is stored before the event goes out, so whoever handles StartGame already reads the
    // right one.
    PlayerService::Instance().SetCurrentMergeMode(sesame ? MergeMode::MergeSesame
                                                         : MergeMode::MergeWatermelon);
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Fire<GameStateChangeEventArgs>(this, GameState::StartGame);
    }
    Close(true);
}

void HomeForm::OnEnterGameClick() {
    PlayClick();
    StartGame(false);
}

void HomeForm::OnMergeSesameClick() {
    PlayClick();
    // The grey look does not block the click, so the lock is tested again here and a locked button
    // answers with a hint.
    if (HasMergeWatermelon()) {
        StartGame(true);
        return;
    }
    OpenFormIfPresent(UIFormId::HintForm, HintFormData(GameText::Get(LockedHint), HintType::None));
}

void HomeForm::OnShareGameClick() {
    PlayClick();
    OpenFormIfPresent(UIFormId::SavePhotoForm, PhotoData("name", PhotoType::Random));
}

void HomeForm::OnPlantingTreeClick() {
    PlayClick();
    // The home screen closes only once the garden has been asked for; if that fails, the player
    // stays here instead of facing an empty screen. The result of the reward box does not matter
    // for this.
    if (!OpenFormIfPresent(UIFormId::GardenForm)) {
        return;
    }
    OpenFormIfPresent(UIFormId::GardenRewardBoxForm);
    Close(true);
}

bool HomeForm::OpenFormIfPresent(UIFormId formId, std::any userData) {
    fw::UIComponent* ui = Ui();
    if (ui == nullptr) {
        return false;
    }
    const std::string asset = UIExtension::GetAssetPath(formId);
    fw::ResourceComponent* resources = GameEntryBase::Resource();
    // The check is skipped if there is no asset path or no resource component, and the decision is
    // then left to OpenUIForm, whose empty result becomes false.
    if (!asset.empty() && resources != nullptr && !resources->Exists(asset)) {
        fw::Log::Warning("Can not open UI form '" + UIFormIdName(formId) + "': its layout '" +
                         asset + "' is missing.");
        return false;
    }
    // Without a table row UIExtension logs "Can not load UI form ..." itself.
    return UIExtension::OpenUIForm(*ui, formId, std::move(userData)).has_value();
}

}  // namespace tavrik
