/*
 * Gives forms their common behaviour: named access to child nodes, sorting depth, localized texts,
 * timed routines, closing with a fade, and sounds. Configure only records paths and settings;
 * OnInit resolves them against the node tree, and OnOpen then starts the opening animation. Most
 * child operations go through Find, which logs a missing child once and returns null so that the
 * caller can skip its work. Timed work is started with the form as its owner, so closing can stop
 * it as a group. The main font, notch query and sound player are shared by all forms.
 */
#include "game/ui/UGuiForm.h"

#include <algorithm>
#include <deque>

#include "framework/app/App.h"
#include "framework/audio/SoundComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/log/Log.h"
#include "framework/render/Animation.h"
#include "framework/render/Drawable.h"
#include "framework/render/Font.h"
#include "framework/ui/Button.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/Image.h"
#include "framework/ui/LayoutGroup.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Text.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UiParticleSystem.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/SoundExtension.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIUtils.h"

namespace tavrik {

namespace {

// This slot and the two below are function-local statics, created on first use, so they can be set
// before any form exists. The font is held as a plain pointer and must outlive its use.
fw::Font*& MainFontSlot() {
    static fw::Font* font = nullptr;
    return font;
}

std::function<bool()>& NotchQuery() {
    static std::function<bool()> query;
    return query;
}

std::function<void(int)>& SoundPlayer() {
    static std::function<void(int)> player;
    return player;
}

// Falls back to the fixed step without an app, so counting routines still advance.
float FrameSeconds() {
    fw::App* app = GameEntryBase::App();
    return app ? app->Time().deltaTime : static_cast<float>(fw::App::kFixedStep);
}

}  // namespace

// --- Layout and lifecycle ---------------------------------------------------------------------

void UGuiForm::Configure(FormParams& params) {
    if (const nlohmann::json* objects = params.Get("objects")) {
        if (objects->is_array()) {
            for (const auto& v : *objects) {
                if (!v.is_string()) {
                    throw std::invalid_argument("parameter 'objects': expected paths");
                }
                const std::string path = v.get<std::string>();
                const std::size_t slash = path.find_last_of('/');
                // In the list form a child is registered under the last part of its path:
                // "Panel/Top/Title" becomes "Title". Two paths with the same last part share one
                // key and the later one wins; the object form lets the layout choose distinct
                // names.
                m_ObjectPaths[slash == std::string::npos ? path : path.substr(slash + 1)] = path;
            }
        } else if (objects->is_object()) {
            for (const auto& [name, v] : objects->items()) {
                if (!v.is_string()) {
                    throw std::invalid_argument("parameter 'objects': expected paths");
                }
                m_ObjectPaths[name] = v.get<std::string>();
            }
        } else {
            throw std::invalid_argument(
                "parameter 'objects': expected a list or an object of paths");
        }
    }
    if (const nlohmann::json* anim = params.Get("openAnimation")) {
        FormParams a(*anim);
        m_OpenAnimation = std::make_unique<SimpleTweenAnimation>();
        m_OpenAnimation->time = a.Float("time", 0.5f);
        m_OpenAnimation->ease = SimpleTweenAnimation::EaseFromName(a.String("ease", "OutBack"));
        // Runs after both settings have been read, since it checks for keys that nothing has asked
        // for.
        a.CheckAllUsed("openAnimation");
        m_OpenAnimation->Init();
    }
    m_ContentPath = params.String("contentTran", "");
}

std::string UGuiForm::FormName() const {
    if (!m_FormName.empty()) {
        return m_FormName;
    }
    fw::Node* node = GetNode();
    return node ? node->Name() : "?";
}

void UGuiForm::OnInit(const std::any& userData) {
    fw::UIFormLogic::OnInit(userData);
    fw::Node* node = GetNode();
    m_Canvas = node->GetComponent<fw::Canvas>();
    if (!m_Canvas) {
        m_Canvas = node->AddComponent<fw::Canvas>();
    }
    m_Canvas->SetOverrideSorting(true);
    // Read before any depth change, because OnDepthChanged adds the group and form offsets to this
    // base each time.
    m_OriginalDepth = m_Canvas->SortingOrder();
    m_CanvasGroup = node->GetComponent<fw::CanvasGroup>();
    if (!m_CanvasGroup) {
        m_CanvasGroup = node->AddComponent<fw::CanvasGroup>();
    }
    for (const auto& [name, path] : m_ObjectPaths) {
        if (fw::Node* child = node->Find(path)) {
            m_Objects[name] = fw::NodeRef(child);
        } else {
            // A missing object is logged and left out of m_Objects; the rest of the form is still
            // set up.
            ReportMissing(path);
        }
    }
    if (!m_ContentPath.empty()) {
        // Has to follow the loop above: Find tries the registered names first, so contentTran may
        // be one of them as well as a path.
        m_ContentTran = fw::NodeRef(Find(m_ContentPath));
    }
}

void UGuiForm::OnOpen(const std::any& userData) {
    fw::UIFormLogic::OnOpen(userData);
    fw::Node* node = GetNode();
    fw::RectTransform::Of(*node).StretchToParent();
    fw::Vec3 p = node->LocalPosition();
    node->SetLocalPosition({p.x, p.y, 0.f});
    if (fw::Node* parent = node->Parent()) {
        // The parent is flattened to z = 0 along with the form; x and y are kept for both.
        fw::Vec3 q = parent->LocalPosition();
        parent->SetLocalPosition({q.x, q.y, 0.f});
    }
    m_IsLeave = false;
    PlayOpenAnimation();
}

// Plays only when the layout gave an animation and its content node was found; otherwise the form
// simply appears.
void UGuiForm::PlayOpenAnimation() {
    if (m_OpenAnimation && m_ContentTran) {
        m_OpenAnimation->Open(m_ContentTran.Get());
    }
}

void UGuiForm::OnClose(bool isShutdown, const std::any& userData) {
    fw::UIFormLogic::OnClose(isShutdown, userData);
}

// Shifts everything below the form by one difference instead of setting absolute orders, so the
// layers inside the form keep their spacing. If only uiGroupDepth goes from 1 to 2, delta is
// 10000, and a child canvas that was 5 above the root stays 5 above it.
void UGuiForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
    const int current = m_Canvas ? m_Canvas->SortingOrder() : 0;
    fw::UIFormLogic::OnDepthChanged(uiGroupDepth, depthInUIGroup);
    const int delta =
        m_OriginalDepth + uiGroupDepth * 10000 + depthInUIGroup * DepthFactor - current;
    if (delta == 0) {
        return;
    }
    fw::Node* node = GetNode();
    std::vector<fw::Canvas*> canvases;
    // Inactive children are included here and in the two searches below; a panel that is hidden
    // now would otherwise appear at the old depth when shown.
    node->GetComponentsInChildren(canvases, true);
    for (fw::Canvas* c : canvases) {
        c->SetSortingOrder(c->SortingOrder() + delta);
    }
    std::vector<fw::Drawable*> drawables;
    node->GetComponentsInChildren(drawables, true);
    for (fw::Drawable* d : drawables) {
        d->SetOrderInLayer(d->OrderInLayer() + delta);
    }
    std::vector<fw::UiParticleSystem*> particles;
    node->GetComponentsInChildren(particles, true);
    for (fw::UiParticleSystem* p : particles) {
        p->SetSortingOrder(p->SortingOrder() + delta);
    }
}

int UGuiForm::Depth() const {
    return m_Canvas ? m_Canvas->SortingOrder() : 0;
}

// --- Children ---------------------------------------------------------------------------------

fw::Node* UGuiForm::Lookup(std::string_view name) const {
    auto it = m_Objects.find(name);
    if (it != m_Objects.end()) {
        return it->second.Get();
    }
    fw::Node* root = GetNode();
    if (!root) {
        return nullptr;
    }
    if (name.find('/') != std::string_view::npos) {
        return root->Find(name);
    }
    // Breadth first: the shallowest child of that name.
    std::deque<fw::Node*> queue{root};
    while (!queue.empty()) {
        fw::Node* n = queue.front();
        queue.pop_front();
        for (const auto& child : n->Children()) {
            if (child->Name() == name && !child->IsDestroyed()) {
                return child.get();
            }
            queue.push_back(child.get());
        }
    }
    return nullptr;
}

// Logs each problem once per form, so a call made every frame does not flood the log. The "#kind"
// suffix keeps a missing child and a child without the needed component apart, so both can be
// reported for one path.
void UGuiForm::ReportMissing(std::string_view path, bool wrongKind) {
    const std::string key = std::string(path) + (wrongKind ? "#kind" : "");
    if (!m_Reported.insert(key).second) {
        return;
    }
    if (wrongKind) {
        fw::Log::Error("UI form '" + FormName() + "': the child '" + std::string(path) +
                       "' has not the element the form needs.");
    } else {
        fw::Log::Error("UI form '" + FormName() + "' has no child '" + std::string(path) + "'.");
    }
}

fw::Node* UGuiForm::Find(std::string_view path) {
    fw::Node* n = Lookup(path);
    if (!n) {
        ReportMissing(path);
    }
    return n;
}

fw::Node* UGuiForm::GetObject(std::string_view objName) {
    return Find(objName);
}

fw::Text* UGuiForm::FindText(std::string_view objName) {
    return FindComponent<fw::Text>(objName);
}

void UGuiForm::ShowObject(std::string_view objName) {
    if (fw::Node* n = GetObject(objName)) {
        n->SetActive(true);
    }
}

void UGuiForm::HideObject(std::string_view objName) {
    if (fw::Node* n = GetObject(objName)) {
        n->SetActive(false);
    }
}

void UGuiForm::UpdateFillAmount(std::string_view objName, float value) {
    if (auto* img = FindComponent<fw::Image>(objName)) {
        img->SetFillAmount(value);
    }
}

void UGuiForm::UpdateColor(std::string_view objName, fw::Color color) {
    if (auto* img = FindComponent<fw::Image>(objName)) {
        img->SetColor(color);
    }
}

// Switches the image's raycast target together with the button, so a disabled button's image does
// not take the touch either. The image is updated even when the node has no button, after that has
// been reported.
void UGuiForm::UpdateButtonInteractable(std::string_view objName, bool interactable) {
    fw::Node* n = GetObject(objName);
    if (!n) {
        return;
    }
    if (auto* button = n->GetComponent<fw::Button>()) {
        button->SetInteractable(interactable);
    } else {
        ReportMissing(objName, true);
    }
    if (auto* img = n->GetComponent<fw::Image>()) {
        img->SetRaycastTarget(interactable);
    }
}

void UGuiForm::UpdataImage(fw::Node* obj, const std::string& imagePath) {
    UIUtils::ReplaceUIImage(obj, imagePath, true, false);
}

// --- Texts ------------------------------------------------------------------------------------

void UGuiForm::UpdataTextWith(fw::Text* text, const std::vector<std::string>& args) {
    if (!text) {
        return;
    }
    fw::LocalizationComponent* loc = GameEntryBase::Localization();
    if (!loc) {
        // Static, so the warning appears once for all forms together, not once for each.
        static bool warned = false;
        if (!warned) {
            warned = true;
            fw::Log::Warning("UpdataText: the registry has no localization component.");
        }
        return;
    }
    fw::Node* node = text->GetNode();
    // The text key comes from the node itself: tag "Shop" and name "Title" give "Shop.Title".
    // Renaming or retagging the node therefore changes which text it shows.
    const std::string key = node->Tag() + "." + node->Name();
    text->SetText(fw::LocalizationComponent::Format(loc->GetString(key), args));
}

// Counts by a fixed whole step for each frame until the time is used up. The name is taken by
// value because the routine goes on after the caller's string may be gone.
fw::Routine UGuiForm::JumpNumber(std::string textObjName, int start, int end, float time) {
    // Written as a negation so that NaN takes this way out too, besides zero and negative times.
    if (!(time > 0.f)) {
        // Nothing to count over: show the end at once (a step of x / 0 would be meaningless).
        UpdataText(textObjName, end);
        co_return;
    }
    const float frame = FrameSeconds();
    // Worked out once from the current frame's length: from 0 to 600 in 1 second with frames of
    // 0.02 seconds gives 12 a frame. The cast drops any fraction.
    const int step = static_cast<int>(frame * static_cast<float>(end - start) / time);
    int value = start;
    float remaining = time;
    while (remaining > 0.f) {
        remaining -= FrameSeconds();
        value += step;
        UpdataText(textObjName, value);
        co_await fw::NextFrame();
    }
    // Dropped fractions and uneven frames can leave the count short of the end or past it, so the
    // exact value is written last.
    value = end;
    UpdataText(textObjName, value);
}

// --- Routines ---------------------------------------------------------------------------------

fw::RoutineRunner* UGuiForm::Runner() {
    fw::RoutineRunner* runner = GameEntryBase::Routines();
    if (!runner) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            fw::Log::Warning(
                "UGuiForm: the registry has no routine runner; timed routines do not run.");
        }
    }
    return runner;
}

// The form is recorded as owner, which is the key StopAllRoutines uses. Without a runner nothing
// starts and the handle is 0.
fw::RoutineHandle UGuiForm::StartRoutine(fw::Routine routine) {
    fw::RoutineRunner* runner = Runner();
    return runner ? runner->Start(std::move(routine), fw::RoutineOwner(this)) : 0;
}

void UGuiForm::StopAllRoutines() {
    // Asks the registry directly rather than through Runner(), so stopping routines when there is
    // no runner logs no warning.
    if (fw::RoutineRunner* runner = GameEntryBase::Routines()) {
        runner->StopAll(this);
    }
}

// Both parameters are values, so the routine holds its own copy of the action across the wait.
fw::Routine UGuiForm::OpenWait(float waitTime, std::function<void()> action) {
    co_await fw::WaitSeconds(waitTime);
    if (action) {
        action();
    }
}

void UGuiForm::Close(bool ignoreFade) {
    m_IsLeave = true;
    // Has to come before the fade routine is started below, since that one has the same owner and
    // would be stopped with the others.
    StopAllRoutines();
    fw::UIComponent* ui = Ui();
    if (!ui) {
        return;
    }
    if (ignoreFade) {
        UIExtension::CloseUIForm(*ui, *this);
        return;
    }
    // Without an animation component or a current clip the length stays 0, and the form still
    // closes through the routine.
    float length = 0.f;
    if (auto* anim = GetNode()->GetComponent<fw::Animation>()) {
        anim->Play("FormOut");
        if (const fw::AnimationClip* clip = anim->GetClip(anim->CurrentClip())) {
            length = clip->Duration();
        }
    }
    StartRoutine([this, length]() -> fw::Routine {
        co_await fw::WaitSeconds(length);
        // The UI is looked up again after the wait instead of keeping the earlier pointer across
        // it.
        if (fw::UIComponent* owner = Ui()) {
            UIExtension::CloseUIForm(*owner, *this);
        }
    });
}

void UGuiForm::WaitClose(float waitTime, std::function<void()> action) {
    // Drops the form's other pending routines, so an earlier WaitClose still waiting does not run
    // its action as well.
    StopAllRoutines();
    if (waitTime <= 0.f) {
        Close(true);
        return;
    }
    StartRoutine(OpenWait(waitTime, std::move(action)));
}

// --- Animations and particles -----------------------------------------------------------------

void UGuiForm::PlayAnimator(std::string_view objName, std::string_view stateName) {
    PlayAnimator(GetObject(objName), stateName);
}

void UGuiForm::PlayAnimator(fw::Node* obj, std::string_view stateName) {
    if (!obj) {
        return;
    }
    // Activated before the animation is looked up, so the node is shown even if it turns out to
    // have none.
    obj->SetActive(true);
    auto* anim = obj->GetComponent<fw::Animation>();
    if (!anim) {
        ReportMissing(obj->Name(), true);
        return;
    }
    const fw::AnimationClip* clip = anim->GetClip(stateName);
    // A looping clip that already plays is left alone, so repeated calls do not jerk it back to
    // its start. A clip that does not loop is played again on each call.
    if (anim->IsPlaying(stateName) && clip && clip->loop) {
        return;
    }
    anim->Play(stateName);
}

void UGuiForm::PlayParticleSystem(fw::Node* obj) {
    if (auto* p = obj ? obj->GetComponent<fw::UiParticleSystem>() : nullptr) {
        p->Play();
    }
}

void UGuiForm::PlayParticleSystem(std::string_view objName) {
    PlayParticleSystem(GetObject(objName));
}

void UGuiForm::StopParticleSystem(fw::Node* obj) {
    if (auto* p = obj ? obj->GetComponent<fw::UiParticleSystem>() : nullptr) {
        p->Stop();
    }
}

void UGuiForm::PlayParticleSystemChilds(std::string_view objName) {
    fw::Node* n = GetObject(objName);
    if (!n) {
        return;
    }
    std::vector<fw::UiParticleSystem*> all;
    n->GetComponentsInChildren(all, true);
    for (fw::UiParticleSystem* p : all) {
        // Systems that are still running are skipped, so calling this again does not restart their
        // effect.
        if (p->IsStopped()) {
            p->Play();
        }
    }
}

void UGuiForm::StopParticleSystemChilds(std::string_view objName) {
    fw::Node* n = GetObject(objName);
    if (!n) {
        return;
    }
    std::vector<fw::UiParticleSystem*> all;
    n->GetComponentsInChildren(all, true);
    for (fw::UiParticleSystem* p : all) {
        p->Stop();
    }
}

// --- Forms ------------------------------------------------------------------------------------

fw::UIComponent* UGuiForm::Ui() const {
    return Owner() ? Owner() : GameEntryBase::UI();
}

std::optional<int> UGuiForm::OpenUIForm(UIFormId formId) {
    fw::UIComponent* ui = Ui();
    return ui ? UIExtension::OpenUIForm(*ui, formId) : std::nullopt;
}

// Does nothing for a null node or one that carries no UGuiForm.
void UGuiForm::CloseUIForm(fw::Node* uiFormObject) {
    auto* form = uiFormObject ? uiFormObject->GetComponent<UGuiForm>() : nullptr;
    fw::UIComponent* ui = Ui();
    if (form && ui) {
        UIExtension::CloseUIForm(*ui, *form);
    }
}

// --- Screen -----------------------------------------------------------------------------------

void UGuiForm::SetNotchQuery(std::function<bool()> query) {
    NotchQuery() = std::move(query);
}

void UGuiForm::OpeniPhoneX(fw::RectTransform& rect) {
    // Without a query the device counts as having no notch. The answer is kept for SetiPhoneXBg,
    // so call this one first.
    m_IsIphoneXDevice = NotchQuery() ? NotchQuery()() : false;
    if (m_IsIphoneXDevice) {
        rect.SetOffsetMax({0.f, -64.f});
    }
}

void UGuiForm::SetiPhoneXBg(fw::RectTransform& rect) {
    if (m_IsIphoneXDevice) {
        fw::Vec2 o = rect.OffsetMax();
        // Gives back the 64 units taken at the top, so a background inside the lowered rect
        // reaches the screen edge again: a top offset of 0 becomes 64.
        rect.SetOffsetMax({o.x, o.y + 64.f});
    }
}

void UGuiForm::SetScrollViewH(fw::Node* content) {
    auto* grid = content ? content->GetComponent<fw::GridLayoutGroup>() : nullptr;
    fw::App* app = GameEntryBase::App();
    if (!grid || !app || !app->HasBackend()) {
        return;
    }
    const float width = app->GetBackend().OutputSize().x;
    // The smaller width over the larger, so the factor does not exceed 1: an output 720 wide gives
    // 2/3 and a cell of 300 becomes 200. It applies to the cell's current width, so a second call
    // scales it again.
    const float factor = std::min(1080.f, width) / std::max(1080.f, width);
    fw::Vec2 cell = grid->CellSize();
    grid->SetCellSize({cell.x * factor, cell.y});
}

void UGuiForm::SetUISoundPlayer(std::function<void(int uiSoundId)> player) {
    SoundPlayer() = std::move(player);
}

// A player that has been set replaces the sound component entirely; with neither, the call is
// silent.
void UGuiForm::PlayFormSound(int uiSoundId) {
    if (SoundPlayer()) {
        SoundPlayer()(uiSoundId);
    } else if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::PlayUISound(*sound, uiSoundId);
    }
}

// --- Main font --------------------------------------------------------------------------------

void UGuiForm::SetMainFont(fw::Font* mainFont) {
    if (!mainFont) {
        throw std::invalid_argument("Main font is invalid.");
    }
    // Stored before the trial rendering, so a font that fails there is still the main font and
    // only a warning is logged.
    MainFontSlot() = mainFont;
    // A throw-away text in the font, so its first glyphs are ready before a form needs them.
    if (fw::UIComponent* ui = GameEntryBase::UI()) {
        try {
            ui->Text().Render(*mainFont, "0123456789");
        } catch (const std::exception& e) {
            fw::Log::Warning(std::string("Main font cannot render: ") + e.what());
        }
    }
}

fw::Font* UGuiForm::MainFont() {
    return MainFontSlot();
}

}  // namespace tavrik
