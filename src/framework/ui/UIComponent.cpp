/*
 * Runs the UI: forms are node trees below one canvas root, under a node per group. An opening is
 * queued and carried out by Update in a later frame; a closed form moves from its group to the
 * recycle list, then to a pool from which a later opening can take it back. These lists hold raw
 * pointers, so a form that dies elsewhere is taken off them by OnLogicDestroyed. Form callbacks
 * may open, close or destroy forms, so loops work on copies. Touches are tested against the same
 * kind of draw list that Render paints.
 */
#include "framework/ui/UIComponent.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "framework/app/App.h"
#include "framework/event/EventComponent.h"
#include "framework/log/Log.h"
#include "framework/render/DrawQueue.h"
#include "framework/render/Font.h"
#include "framework/render/RenderSystem.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/ui/Button.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CloseUIFormCompleteEventArgs.h"
#include "framework/ui/Graphic.h"
#include "framework/ui/Image.h"
#include "framework/ui/LayoutGroup.h"
#include "framework/ui/OpenUIFormFailureEventArgs.h"
#include "framework/ui/OpenUIFormSuccessEventArgs.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Text.h"
#include "framework/ui/UiDrawList.h"
#include "framework/ui/UiLayoutReader.h"
#include "framework/ui/UiLayoutSource.h"
#include "framework/ui/UiPainter.h"
#include "framework/ui/UiParticleSystem.h"

namespace fw {

namespace {

// The nearest pointer handler at node or above that takes presses (or drags).
UiPointerHandler* FindHandler(Node* node, bool drag, Node** owner) {
    // Climbing from the hit node lets a label inside a button find the button. On one node the
    // first component that fits wins; disabled ones are passed over. The owner is handed back so
    // that the caller can hold it as a NodeRef and later check through Live that the handler still
    // exists.
    for (Node* n = node; n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            auto* h = dynamic_cast<UiPointerHandler*>(c.get());
            if (h && c->Enabled() && (drag ? h->HandlesDrag() : h->HandlesPress())) {
                *owner = n;
                return h;
            }
        }
    }
    *owner = nullptr;
    return nullptr;
}

// Transforms all four corners, since under a rotation the extremes need not come from min and max:
// a 100 by 50 rectangle turned by 90 degrees has bounds of 50 by 100.
UiRect Bounds(const Affine2D& m, const UiRect& r) {
    Vec2 lo{1e30f, 1e30f};
    Vec2 hi{-1e30f, -1e30f};
    for (Vec2 corner : {r.min, Vec2{r.Max().x, r.min.y}, r.Max(), Vec2{r.min.x, r.Max().y}}) {
        const Vec2 p = m.Apply(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return UiRect::FromMinMax(lo, hi);
}

}  // namespace

// Runs a form's callback and logs a std::exception instead of passing it on, so a failing form
// does not stop the step for the others. The caller carries on as if the callback had returned; a
// form whose OnOpen throws is still open.
template <typename Fn>
void UIComponent::Guarded(UIFormLogic& form, const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("UI form '" + form.UIFormAssetName() + "' failed in " + what + ": " + e.what());
    }
}

UIComponent::UIComponent(App& app, ResourceComponent& resources, RenderSystem* render,
                         UIComponentDef def)
    : m_App(app),
      m_Resources(resources),
      m_Render(render),
      m_Def(std::move(def)),
      m_Scene(std::make_unique<Scene>()),
      m_Scaler(m_Def.referenceSize) {
    if (!m_Def.factory.app) {
        m_Def.factory.app = &app;
    }
    if (!m_Def.factory.resolve) {
        // The lambdas here and below capture this, so the component has to stay at its address
        // while they are registered; the destructor takes the query, the stage and the overlay
        // back.
        m_Def.factory.resolve = [this](std::string_view p) { return m_Resources.Resolve(p); };
    }
    Node* root = m_Scene->Root().CreateChild("UI");
    RectTransform& rect = *root->AddComponent<RectTransform>();
    // With anchors and pivot at zero the canvas starts at its lower left corner and spans the
    // reference size, whatever the size of the window.
    rect.SetAnchors({0.f, 0.f}, {0.f, 0.f});
    rect.SetPivot({0.f, 0.f});
    rect.SetSizeDelta(m_Def.referenceSize);
    root->AddComponent<Canvas>();
    m_Root = NodeRef(root);
    m_Sprites = std::make_unique<UiSpriteCache>(m_Resources, m_Def.spriteFolder);
    // Without a backend there is no renderer to pass, and the text renderer is built with null.
    m_Text =
        std::make_unique<TextRenderer>(app.HasBackend() ? app.GetBackend().Renderer() : nullptr);
    UpdateScreenSize();
    m_StageHandle =
        app.AddStage(FrameStage::Logic, "ui", [this](const FrameTime& t) { Update(t); });
    if (m_Render) {
        m_OverlayHandle = m_Render->AddOverlay(
            "ui", [this](SDL_Renderer* r) { Render(r); }, m_Def.overlayOrder);
    }
    // The input asks this when a finger goes down; the answer is remembered for RouteTouch, see
    // TouchDownHit.
    app.GetInput().SetOverUiQuery([this](Vec2 p) { return AnswerTouchDown(p); });
}

// The hooks into the app go first, so that nothing calls in while the forms are taken apart. Then
// open forms are closed, waiting ones recycled, and the scene destroyed before the groups, whose
// nodes belong to it.
UIComponent::~UIComponent() {
    m_App.GetInput().SetOverUiQuery({});
    if (m_StageHandle) {
        m_App.RemoveStage(m_StageHandle);
    }
    if (m_Render && m_OverlayHandle) {
        m_Render->RemoveOverlay(m_OverlayHandle);
    }
    m_Loading.clear();
    for (UIFormLogic* form : GetAllLoadedUIForms()) {
        UIGroup* group = form->m_Group;
        if (group) {
            group->RemoveUIForm(*form);
        }
        form->m_Status = UIFormLogic::Status::Closed;
        Guarded(*form, "OnClose", [&] { form->OnClose(true, {}); });
    }
    // From here OnLogicDestroyed returns at once; otherwise the logics dying with the scene would
    // edit the lists that are being cleared.
    m_ShuttingDown = true;
    for (UIFormLogic* form : m_Recycle) {
        Guarded(*form, "OnRecycle", [&] { form->OnRecycle(); });
    }
    m_Recycle.clear();
    m_Pool.clear();
    m_Stripped.clear();
    m_Scene.reset();  // the logics are destroyed with their nodes; none calls back now
    m_Groups.clear();
    m_Text.reset();
    m_FallbackFonts.clear();
}

// --- Canvas ---------------------------------------------------------------------------------

void UIComponent::UpdateScreenSize() {
    if (m_App.HasBackend()) {
        m_Scaler.SetScreenSize(m_App.GetBackend().OutputSize());
    }
}

UiRect UIComponent::CanvasBoundsOf(const Node& node) const {
    auto* rect = node.GetComponent<RectTransform>();
    if (!rect) {
        return {};
    }
    return Bounds(rect->LocalToCanvas(), rect->Rect());
}

UiRect UIComponent::ScreenBoundsOf(const Node& node) const {
    const UiRect c = CanvasBoundsOf(node);
    // Canvas y grows upwards and screen y downwards, so the top left and bottom right corners on
    // the canvas become the minimum and maximum on the screen.
    const Vec2 a = m_Scaler.CanvasToScreen({c.min.x, c.Max().y});
    const Vec2 b = m_Scaler.CanvasToScreen({c.Max().x, c.min.y});
    return UiRect::FromMinMax(a, b);
}

void UIComponent::ApplyLayouts() {
    Node* root = m_Root.Get();
    if (!root) {
        return;
    }
    // The active layouts of this canvas, parents before children: a layout reads its own size,
    // which the layouts above it set. Layouts in separate branches do not read each other.
    m_LayoutOrder.clear();
    for (LayoutGroup* layout : LayoutGroup::Active()) {
        Node* node = layout->GetNode();
        if (!layout->Enabled() || !node) {
            continue;
        }
        int depth = 0;
        const Node* n = node;
        // The walk reaches the root only if each node on the way is active; a hidden one stops it
        // early and the layout is left out. A layout on the root has depth 0, one on a group's
        // node depth 1.
        for (; n && n != root && n->ActiveSelf(); n = n->Parent()) {
            ++depth;
        }
        if (n == root && root->ActiveSelf()) {
            m_LayoutOrder.push_back({depth, layout});
        }
    }
    // Stable, so that layouts of equal depth keep the order in which they were listed.
    std::stable_sort(
        m_LayoutOrder.begin(), m_LayoutOrder.end(),
        [](const LayoutAtDepth& a, const LayoutAtDepth& b) { return a.depth < b.depth; });
    for (const LayoutAtDepth& entry : m_LayoutOrder) {
        entry.layout->ApplyIfChanged();
    }
}

Node* UIComponent::Raycast(Vec2 screen) {
    // Size and layouts are brought up to date first, because the rectangles may have changed since
    // the last step. Points outside the canvas, such as on the bars, hit nothing.
    UpdateScreenSize();
    if (!m_Scaler.IsOnCanvas(screen) || !m_Root) {
        return nullptr;
    }
    ApplyLayouts();
    const std::vector<UiDrawItem> items = UiDrawList::Build(Root());
    const UiDrawItem* hit = UiDrawList::Raycast(items, m_Scaler.ScreenToCanvas(screen));
    return hit ? hit->node : nullptr;
}

bool UIComponent::IsPointerOverUi(Vec2 screen) {
    return Raycast(screen) != nullptr;
}

bool UIComponent::AnswerTouchDown(Vec2 screen) {
    Node* hit = Raycast(screen);
    // The hit flag is stored beside the reference because an empty reference alone could mean
    // either that nothing was hit or that the node has died since.
    m_TouchDown = {m_App.Time().frame, screen, NodeRef(hit), hit != nullptr};
    return hit != nullptr;
}

Node* UIComponent::TouchDownHit(Vec2 screen) {
    const TouchDown& d = m_TouchDown;
    // The remembered answer counts only for the same frame and the same point; then a second
    // raycast is saved, and the input and the UI agree on what was touched. In other cases the
    // raycast is run now.
    if (d.frame == m_App.Time().frame && d.screen == screen) {
        Node* hit = d.node.Get();
        if (!d.hit) {
            return nullptr;
        }
        // Closed or hidden since the finger went down: what lies under the finger now.
        if (hit && hit->ActiveInHierarchy()) {
            return hit;
        }
    }
    return Raycast(screen);
}

// --- Groups ---------------------------------------------------------------------------------

bool UIComponent::AddUIGroup(const std::string& name, int depth) {
    if (name.empty() || HasUIGroup(name)) {
        return false;
    }
    Node* node = Root().CreateChild(name);
    // Stretched over the canvas, so that the anchors of forms in the group refer to the whole
    // canvas.
    node->AddComponent<RectTransform>()->StretchToParent();
    std::unique_ptr<UIGroupHelper> helper =
        m_Def.groupHelper ? m_Def.groupHelper(name) : std::unique_ptr<UIGroupHelper>();
    m_Groups.push_back(std::make_unique<UIGroup>(name, depth, *node, std::move(helper)));
    return true;
}

UIGroup* UIComponent::GetUIGroup(std::string_view name) const {
    for (const auto& g : m_Groups) {
        if (g->Name() == name) {
            return g.get();
        }
    }
    return nullptr;
}

// The groups come in the order they were added, not by depth; PressTopButton sorts its own copy.
std::vector<UIGroup*> UIComponent::GetAllUIGroups() const {
    std::vector<UIGroup*> out;
    for (const auto& g : m_Groups) {
        out.push_back(g.get());
    }
    return out;
}

// --- Forms ----------------------------------------------------------------------------------

int UIComponent::OpenUIForm(std::string_view uiFormAssetName, std::string_view uiGroupName,
                            int priority, bool pauseCoveredUIForm, std::any userData) {
    // Bad names throw here at the call, while a layout that cannot be read or built is reported
    // later by the failure event.
    if (uiFormAssetName.empty()) {
        throw std::invalid_argument("UI form asset name is invalid.");
    }
    UIGroup* group = GetUIGroup(uiGroupName);
    if (!group) {
        throw std::invalid_argument("UI group '" + std::string(uiGroupName) + "' is not exist.");
    }
    PendingOpen p;
    // The id is given out now, so the caller can ask about the request or cancel it with
    // CloseUIForm while it waits.
    p.serialId = ++m_NextSerial;
    p.assetName = std::string(uiFormAssetName);
    p.group = group;
    p.priority = priority;
    p.pauseCovered = pauseCoveredUIForm;
    p.userData = std::move(userData);
    // CompleteOpens takes only requests from earlier frames, so the caller has its id before any
    // callback of the form runs.
    p.requestFrame = m_App.Time().frame;
    p.requestTime = m_App.Time().realTime;
    p.sequence = m_NextSequence++;
    if (auto doc = m_Documents.find(p.assetName); doc != m_Documents.end()) {
        // Opened before: the pictures let go since are decoded on the workers until it opens.
        m_Sprites->PrefetchLayout(p.assetName, *doc->second);
    }
    for (const auto& [form, stripped] : m_Stripped) {
        if (form->UIFormAssetName() == p.assetName) {
            for (const StrippedImage& image : stripped) {
                m_Sprites->Prefetch(image.sprite);  // also those code set, not the layout
            }
        }
    }
    m_Loading.push_back(std::move(p));
    return m_NextSerial;
}

UIFormLogic* UIComponent::GetUIForm(int serialId) const {
    for (const auto& g : m_Groups) {
        if (UIFormLogic* f = g->GetUIForm(serialId)) {
            return f;
        }
    }
    return nullptr;
}

// With several instances open under one name this gives a match from the first group that has one;
// GetUIForms gives them all.
UIFormLogic* UIComponent::GetUIForm(std::string_view uiFormAssetName) const {
    for (const auto& g : m_Groups) {
        if (UIFormLogic* f = g->GetUIForm(uiFormAssetName)) {
            return f;
        }
    }
    return nullptr;
}

std::vector<UIFormLogic*> UIComponent::GetUIForms(std::string_view uiFormAssetName) const {
    std::vector<UIFormLogic*> out;
    for (const auto& g : m_Groups) {
        for (UIFormLogic* f : g->GetUIForms(uiFormAssetName)) {
            out.push_back(f);
        }
    }
    return out;
}

// Returns a new list, so a caller may close forms while going through it.
std::vector<UIFormLogic*> UIComponent::GetAllLoadedUIForms() const {
    std::vector<UIFormLogic*> out;
    for (const auto& g : m_Groups) {
        for (UIFormLogic* f : g->GetAllUIForms()) {
            out.push_back(f);
        }
    }
    return out;
}

bool UIComponent::IsLoadingUIForm(int serialId) const {
    return std::any_of(m_Loading.begin(), m_Loading.end(),
                       [&](const PendingOpen& p) { return p.serialId == serialId; });
}

bool UIComponent::IsLoadingUIForm(std::string_view uiFormAssetName) const {
    return std::any_of(m_Loading.begin(), m_Loading.end(),
                       [&](const PendingOpen& p) { return p.assetName == uiFormAssetName; });
}

std::vector<int> UIComponent::GetAllLoadingUIFormSerialIds() const {
    std::vector<int> out;
    for (const PendingOpen& p : m_Loading) {
        out.push_back(p.serialId);
    }
    return out;
}

bool UIComponent::IsValidUIForm(const UIFormLogic* form) const {
    if (!form) {
        return false;
    }
    // Compares addresses only and does not read the form, so a pointer whose form may have been
    // destroyed can be asked about.
    for (UIFormLogic* f : GetAllLoadedUIForms()) {
        if (f == form) {
            return true;
        }
    }
    return false;
}

void UIComponent::CloseUIForm(int serialId, std::any userData) {
    auto loading = std::find_if(m_Loading.begin(), m_Loading.end(),
                                [&](const PendingOpen& p) { return p.serialId == serialId; });
    if (loading != m_Loading.end()) {
        // A waiting request has no form yet, so cancelling it drops the entry; no callback runs
        // and no event is fired.
        m_Loading.erase(loading);
        return;
    }
    UIFormLogic* form = GetUIForm(serialId);
    if (!form) {
        Log::Warning("Can not find UI form '" + std::to_string(serialId) + "'.");
        return;
    }
    CloseUIForm(*form, std::move(userData));
}

void UIComponent::CloseUIForm(UIFormLogic& form, std::any userData) {
    if (!form.Available() || form.m_Owner != this || !form.m_Group) {
        Log::Warning("UI form '" + form.UIFormAssetName() + "' (serial id " +
                     std::to_string(form.SerialId()) + ") is not open.");
        return;
    }
    UIGroup& group = *form.m_Group;
    // Tells a running UpdateForms that its snapshot may hold forms that are no longer open.
    ++m_FormsForgotten;
    // Leaves the group before OnClose runs, so the callback already finds the form gone from the
    // lookups and IsValidUIForm answers false.
    group.RemoveUIForm(form);
    form.m_Status = UIFormLogic::Status::Closed;
    Guarded(form, "OnClose", [&] { form.OnClose(false, userData); });
    if (Node* node = form.GetNode()) {
        node->SetActive(false);
    }
    group.Refresh();
    // Fired after the group has been refreshed, so handlers see the forms that remain. The user
    // data is moved only here, because OnClose needed it before.
    m_App.Event().Fire<CloseUIFormCompleteEventArgs>(this, form.SerialId(), form.UIFormAssetName(),
                                                     group.Name(), std::move(userData));
    // Queued rather than pooled or destroyed at once: the call may come from the form's own
    // handler, which goes on using it after this returns.
    m_Recycle.push_back(&form);
    m_Resources.RequestTrim();  // what the screen freed goes back to the system
}

void UIComponent::CloseAllLoadedUIForms(std::any userData) {
    for (UIFormLogic* form : GetAllLoadedUIForms()) {
        // Closing one form may close others from its OnClose, so each pointer of the copy is
        // checked before use.
        if (IsValidUIForm(form)) {
            CloseUIForm(*form, userData);
        }
    }
}

void UIComponent::CloseAllLoadingUIForms() {
    m_Loading.clear();
}

void UIComponent::RefocusUIForm(UIFormLogic& form, std::any userData) {
    if (!IsValidUIForm(&form)) {
        Log::Warning("UI form '" + form.UIFormAssetName() + "' is not open; it cannot refocus.");
        return;
    }
    UIGroup& group = *form.m_Group;
    group.RefocusUIForm(form);
    if (Node* node = form.GetNode()) {
        // Keeps the order of the nodes in step with the order that the group has just changed.
        node->SetAsLastSibling();
    }
    group.Refresh();
    Guarded(form, "OnRefocus", [&] { form.OnRefocus(userData); });
}

// --- Layouts --------------------------------------------------------------------------------

std::shared_ptr<const nlohmann::json> UIComponent::LoadDocument(const std::string& assetPath) {
    auto it = m_Documents.find(assetPath);
    if (it != m_Documents.end()) {
        return it->second;
    }
    std::string text;
    try {
        text = m_Resources.ReadText(assetPath);
    } catch (const std::exception& e) {
        // Read errors are turned into a layout error that names the asset. Only a parsed document
        // is cached, so a layout that failed is read again at the next opening.
        throw UiLayoutError("UI layout '" + assetPath + "' cannot be read: " + e.what());
    }
    auto doc = UiLayoutReader::Parse(text, assetPath);
    m_Documents.emplace(assetPath, doc);
    return doc;
}

std::unique_ptr<Node> UIComponent::BuildLayout(std::string_view assetPath) {
    const std::string path(assetPath);
    auto doc = LoadDocument(path);
    UiLayoutContext ctx;
    // The context lends plain pointers to the sprite cache and the resources; both stay owned
    // elsewhere.
    ctx.sprites = m_Sprites.get();
    ctx.resources = &m_Resources;
    ctx.factory = m_Def.factory;
    ctx.factory.source = path;
    ctx.source = path;
    ctx.localize = m_Def.localize;
    return UiLayoutReader::Build(doc, ctx);
}

std::unique_ptr<Node> UIComponent::Instantiate(const Node& built) {
    // Builds the description again instead of cloning the live nodes, so what code changed on them
    // since is not carried over. The context matches BuildLayout's, except that the source comes
    // from the node.
    auto* source = built.GetComponent<UiLayoutSource>();
    if (!source) {
        throw std::invalid_argument("Node '" + built.Path() +
                                    "' was not built from a layout; it cannot be copied.");
    }
    UiLayoutContext ctx;
    ctx.sprites = m_Sprites.get();
    ctx.resources = &m_Resources;
    ctx.factory = m_Def.factory;
    ctx.factory.source = source->Source();
    ctx.source = source->Source();
    ctx.localize = m_Def.localize;
    return UiLayoutReader::Build(source->Document(), source->Description(), ctx);
}

// --- Drawing services -----------------------------------------------------------------------

Font* UIComponent::GetFont(std::string_view logicalPath, int pixelSize) {
    const std::string path = logicalPath.empty() ? m_Def.defaultFont : std::string(logicalPath);
    // One failure at any size marks the path, and from then on each size of it goes straight to
    // the fallback, with no further attempt or warning.
    if (m_WarnedFonts.count(path) == 0) {
        try {
            return &m_Resources.GetFont(path, pixelSize);
        } catch (const std::exception& e) {
            m_WarnedFonts.insert(path);
            Log::Warning(std::string("UI font cannot be opened, the system's CJK face is used: ") +
                         e.what());
        }
    }
    // The key holds no path: all fonts that failed share one fallback face per pixel size.
    auto key = std::make_pair(std::string(), pixelSize);
    auto it = m_FallbackFonts.find(key);
    if (it != m_FallbackFonts.end()) {
        return it->second.get();
    }
    std::unique_ptr<Font> font;
    if (auto file = Font::FindSystemCjkFont()) {
        try {
            font = Font::Open(*file, pixelSize);
        } catch (const std::exception& e) {
            Log::Warning(e.what());
        }
    }
    Font* raw = font.get();
    // A null result is stored as well, so the search is not repeated for this size on each frame.
    // Callers must accept null; Text::Draw then draws nothing.
    m_FallbackFonts.emplace(key, std::move(font));
    return raw;
}

SDL_Texture* UIComponent::GreyTexture(const UiSprite& sprite) {
    return m_Sprites->GreyTexture(sprite);
}

// --- Frame ----------------------------------------------------------------------------------

void UIComponent::Update(const FrameTime& time) {
    // The order matters. Layouts come before touches so that hit tests see current rectangles, and
    // openings come before form updates so that a new form gets its first OnUpdate in the step
    // that opened it. The second flush deals with forms closed during this step.
    UpdateScreenSize();
    FlushRecycle();
    ApplyLayouts();
    RouteTouch();
    CompleteOpens(time);
    UpdateForms(time);
    m_Scene->Update(time);
    FlushRecycle();
}

void UIComponent::CompleteOpens(const FrameTime& time) {
    // Due requests are moved out first, because opening a form runs its code, which may change
    // m_Loading. A request made in frame 10 is due from frame 11.
    std::vector<PendingOpen> due;
    for (auto it = m_Loading.begin(); it != m_Loading.end();) {
        if (it->requestFrame < time.frame) {
            due.push_back(std::move(*it));
            it = m_Loading.erase(it);
        } else {
            ++it;
        }
    }
    // Higher priority first, then the order of the requests: priorities 0, 5, 0 open as second,
    // first, third.
    std::stable_sort(due.begin(), due.end(), [](const PendingOpen& a, const PendingOpen& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.sequence < b.sequence;
    });
    for (PendingOpen& p : due) {
        CompleteOpen(std::move(p), time);
    }
}

void UIComponent::CompleteOpen(PendingOpen request, const FrameTime& time) {
    UIGroup& group = *request.group;
    Node* groupNode = group.Root();
    UIFormLogic* form = nullptr;
    bool isNew = false;
    // A closed instance of the same asset is used again if there is one, in whichever group it was
    // before. It keeps its state and does not get OnInit a second time.
    auto pooled = std::find_if(m_Pool.begin(), m_Pool.end(), [&](UIFormLogic* f) {
        return f->UIFormAssetName() == request.assetName;
    });
    if (pooled != m_Pool.end()) {
        form = *pooled;
        m_Pool.erase(pooled);
        RestorePictures(*form);
        if (Node* node = form->GetNode()) {
            node->SetParent(groupNode, false);
            node->SetAsLastSibling();
        }
    } else {
        std::unique_ptr<Node> node;
        try {
            node = BuildLayout(request.assetName);
        } catch (const std::exception& e) {
            // A failed build ends in a warning and the failure event; the other requests of the
            // frame still open.
            const std::string message = e.what();
            Log::Warning("Open UI form failure, asset name '" + request.assetName +
                         "', error message '" + message + "'.");
            m_App.Event().Fire<OpenUIFormFailureEventArgs>(
                this, request.serialId, request.assetName, group.Name(), request.pauseCovered,
                message, std::move(request.userData));
            return;
        }
        form = node->GetComponent<UIFormLogic>();
        // A layout without a logic of its own gets the plain one, so that each form can be tracked
        // the same way.
        if (!form) {
            form = node->AddComponent<UIFormLogic>();
        }
        // Attached while inactive and switched on below, once its owner, group and serial id are
        // set.
        node->SetActive(false);
        groupNode->AddChild(std::move(node));
        isNew = true;
    }
    form->m_Owner = this;
    form->m_Group = &group;
    form->m_AssetName = request.assetName;
    form->m_SerialId = request.serialId;
    form->m_PauseCovered = request.pauseCovered;
    if (Node* node = form->GetNode()) {
        node->SetActive(true);
    }
    if (isNew) {
        Guarded(*form, "OnInit", [&] { form->OnInit(request.userData); });
    }
    // Joins the group between OnInit and OnOpen, so in OnOpen the form can already be looked up or
    // close itself.
    group.AddUIForm(*form);
    form->m_Status = UIFormLogic::Status::Open;
    Guarded(*form, "OnOpen", [&] { form->OnOpen(request.userData); });
    group.Refresh();
    if (!IsValidUIForm(form)) {
        return;  // it closed itself while opening
    }
    // Real seconds from the request to now, including the wait for a later frame.
    const float duration = static_cast<float>(time.realTime - request.requestTime);
    m_App.Event().Fire<OpenUIFormSuccessEventArgs>(this, *form, duration,
                                                   std::move(request.userData));
}

void UIComponent::UpdateForms(const FrameTime& time) {
    // Over a snapshot (kept to reuse its memory; an update nested in an update gets its own).
    std::vector<UIFormLogic*> forms = std::move(m_UpdateSnapshot);
    forms.clear();
    for (const auto& g : m_Groups) {
        for (UIFormLogic* f : g->GetAllUIForms()) {
            forms.push_back(f);
        }
    }
    // As long as this count stands still, the search in IsValidUIForm is saved. Once it has moved,
    // each remaining pointer is checked before IsPaused reads it. Forms opened during the loop are
    // not in the snapshot and wait for the next step.
    const std::uint64_t closed = m_FormsForgotten;
    for (UIFormLogic* f : forms) {
        // Until a form closes or dies every form of the snapshot is still open.
        if ((m_FormsForgotten != closed && !IsValidUIForm(f)) || f->IsPaused()) {
            continue;
        }
        Guarded(*f, "OnUpdate", [&] { f->OnUpdate(time); });
    }
    m_UpdateSnapshot = std::move(forms);
}

void UIComponent::FlushRecycle() {
    // A pending drop of the pool counts as a capacity of zero for this one flush, which empties
    // the pool below.
    const int capacity = m_DropPool ? 0 : std::max(0, m_Def.instanceCapacity);
    m_DropPool = false;
    if (m_Recycle.empty() && static_cast<int>(m_Pool.size()) <= capacity) {
        return;
    }
    std::vector<UIFormLogic*> recycle;
    // Swapped out first, so a form closed by an OnRecycle callback lands in the emptied list and
    // waits for the next flush.
    recycle.swap(m_Recycle);
    for (UIFormLogic* form : recycle) {
        if (form->Available()) {
            continue;  // reopened before recycling (cannot happen today, kept safe)
        }
        Guarded(*form, "OnRecycle", [&] { form->OnRecycle(); });
        m_Pool.push_back(form);
    }
    // Closed instances kept for reuse hold their sprites: big pictures only they show are taken
    // off their images and let go; an opening puts them back (see RestorePictures).
    if (!recycle.empty()) {
        StripPooledPictures();
    }
    // The pool is filled at the back and emptied from the front: with a capacity of 2, A, B and C
    // lose A, the one recycled longest ago.
    while (static_cast<int>(m_Pool.size()) > capacity) {
        UIFormLogic* oldest = m_Pool.front();
        m_Pool.erase(m_Pool.begin());
        DropPooled(oldest);
    }
    if (!recycle.empty()) {
        // Comes last, after stripped images and destroyed nodes have given up their references to
        // the sprites.
        m_Sprites->ReleaseUnused();
    }
}

void UIComponent::DropPooled(UIFormLogic* form) {
    // Erased by hand because clearing the owner below cuts the call to OnLogicDestroyed, which
    // would otherwise do it. The caller has already taken the form off the pool.
    m_Stripped.erase(form);
    form->m_Owner = nullptr;  // its node goes now; no call back
    if (Node* node = form->GetNode()) {
        // Release takes the node away from its parent and hands over its ownership; resetting that
        // destroys the node together with the form's logic.
        if (auto released = node->Release()) {
            released.reset();
        }
    }
}

void UIComponent::StripPooledPictures() {
    struct Use {
        Image* image;
        UIFormLogic* form;
    };
    // Collected by sprite over the whole pool, since one picture may be shown by several images
    // and several forms.
    std::unordered_map<const UiSprite*, std::vector<Use>> uses;
    std::vector<Image*> images;
    for (UIFormLogic* form : m_Pool) {
        const Node* root = form->GetNode();
        if (!root) {
            continue;
        }
        images.clear();
        // Closed forms have their root switched off, so the search must take in inactive nodes.
        root->GetComponentsInChildren<Image>(images, true);
        for (Image* image : images) {
            const auto& sprite = image->GetSprite();
            if (sprite && m_Sprites->Releasable(*sprite)) {
                uses[sprite.get()].push_back({image, form});
            }
        }
    }
    for (auto& [sprite, list] : uses) {
        // Held by these images and the sprite cache only (the images hold one reference each).
        if (list.front().image->GetSprite().use_count() != static_cast<long>(list.size()) + 1) {
            continue;
        }
        const std::string name = sprite->name;
        for (const Use& use : list) {
            m_Stripped[use.form].push_back({NodeRef(use.image->GetNode()), name});
            use.image->SetSprite(nullptr);
        }
    }
}

void UIComponent::RestorePictures(UIFormLogic& form) {
    auto it = m_Stripped.find(&form);
    if (it == m_Stripped.end()) {
        return;
    }
    for (const StrippedImage& s : it->second) {
        Image* image = s.node ? s.node->GetComponent<Image>() : nullptr;
        // An image that has been given another sprite in the meantime keeps it, and one whose node
        // is gone is passed over.
        if (image && !image->GetSprite()) {
            image->SetSprite(m_Sprites->TryGet(s.sprite));
        }
    }
    m_Stripped.erase(it);
}

namespace {

// The first active, interactable button of that kind below node, depth first.
Button* FindKeyButton(const Node& node, bool submit, bool& anyKind) {
    if (!node.ActiveInHierarchy()) {
        return nullptr;
    }
    if (auto* button = node.GetComponent<Button>();
        button && button->IsInteractable() && (button->IsSubmit() || button->IsCancel())) {
        // Set for either kind, even when the other one was asked for, so the caller learns that
        // this form has key buttons at all.
        anyKind = true;
        if (submit ? button->IsSubmit() : button->IsCancel()) {
            return button;
        }
    }
    for (const auto& child : node.Children()) {
        if (Button* found = FindKeyButton(*child, submit, anyKind)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

bool UIComponent::PressTopButton(bool submit,
                                 const std::function<bool(const UIFormLogic&)>& keepsKeys) {
    // Goes from the deepest group number down and, within a group, from the top form down. The
    // first form that has a button of either kind decides; a form with neither lets the key
    // through to the one below, unless keepsKeys holds it.
    std::vector<UIGroup*> groups = GetAllUIGroups();
    std::stable_sort(groups.begin(), groups.end(),
                     [](const UIGroup* a, const UIGroup* b) { return a->Depth() > b->Depth(); });
    for (UIGroup* group : groups) {
        // A group lists its forms top first. Copied: the click may open or close forms.
        const std::vector<UIFormLogic*> forms = group->GetAllUIForms();
        for (UIFormLogic* form : forms) {
            Node* node = form->GetNode();
            if (node == nullptr || !form->Available() || !node->ActiveInHierarchy()) {
                continue;
            }
            bool anyKind = false;
            if (Button* button = FindKeyButton(*node, submit, anyKind)) {
                button->Click();
                // Returns at once, since the click may have closed or destroyed the forms in these
                // lists.
                return true;
            }
            // The form has a button of the other kind only: a cancel key over a form with just a
            // submit button is used up here and does not reach the forms beneath.
            if (anyKind) {
                return true;
            }
            if (keepsKeys && keepsKeys(*form)) {
                // The form holds the keys without a button to press: the search ends, but the key
                // is reported as not used.
                return false;
            }
        }
    }
    return false;
}

void UIComponent::Relocalize() {
    // Pooled instances carry texts that code wrote in the old language; they go at the start of
    // the next step (never under a handler that may still use a form closed this frame).
    m_DropPool = true;
    if (!m_Def.localize || !m_Root) {
        return;
    }
    // Walks the whole tree with a stack of its own and does not test for activity, so hidden texts
    // change language too.
    std::vector<Node*> pending{m_Root.Get()};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        // Texts set directly have an empty key and stay as they are. The type is qualified because
        // Text alone names the accessor of the text renderer in this class.
        if (auto* text = node->GetComponent<fw::Text>(); text && !text->Key().empty()) {
            std::string key = text->Key();
            std::string value = m_Def.localize(key);
            text->SetLocalizedText(std::move(key), std::move(value));
        }
        for (const auto& child : node->Children()) {
            pending.push_back(child.get());
        }
    }
}

void UIComponent::OnLogicDestroyed(UIFormLogic& form) {
    if (m_ShuttingDown) {
        return;
    }
    // Clears the dying form from each list that holds its raw pointer. A snapshot in UpdateForms
    // cannot be edited from here, so the count makes it recheck its entries instead.
    ++m_FormsForgotten;
    if (form.m_Group) {
        auto& forms = form.m_Group->m_Forms;
        forms.erase(std::remove(forms.begin(), forms.end(), &form), forms.end());
    }
    m_Recycle.erase(std::remove(m_Recycle.begin(), m_Recycle.end(), &form), m_Recycle.end());
    m_Pool.erase(std::remove(m_Pool.begin(), m_Pool.end(), &form), m_Pool.end());
    m_Stripped.erase(&form);
}

// --- Touch ----------------------------------------------------------------------------------

UiPointerHandler* UIComponent::Live(const NodeRef& node, UiPointerHandler* handler) const {
    Node* n = node.Get();
    if (!n || !handler) {
        return nullptr;
    }
    // Looks for the handler among the components the node has now and compares addresses only, so
    // a handler that was removed or destroyed is not touched and null comes back.
    for (const auto& c : n->Components()) {
        if (dynamic_cast<UiPointerHandler*>(c.get()) == handler) {
            return handler;
        }
    }
    return nullptr;
}

void UIComponent::ReleasePointer(Vec2 canvas, bool ended) {
    UiPointerHandler* drag = Live(m_Pointer.dragNode, m_Pointer.drag);
    UiPointerHandler* press = Live(m_Pointer.pressNode, m_Pointer.press);
    const bool dragging = m_Pointer.dragging;
    const bool clickable = m_Pointer.clickable;
    // Reset before any callback runs, so code called from below finds no active pointer and cannot
    // release it twice.
    m_Pointer = Pointer{};
    if (dragging && drag) {
        drag->OnEndDrag(canvas);
    }
    if (!press) {
        return;
    }
    press->OnPointerUp(canvas);
    // There is no click when the touch was cancelled or lost, or once it has turned into a drag.
    if (!ended || !clickable) {
        return;
    }
    // A click needs the finger to come up over the control it went down on.
    const Vec2 screen = m_Scaler.CanvasToScreen(canvas);
    Node* hit = Raycast(screen);
    Node* owner = nullptr;
    // OnPointerUp may have closed or destroyed the control. The press pointer is therefore called
    // again only if a fresh search from the node now under the finger arrives at the same handler.
    if (hit && FindHandler(hit, false, &owner) == press) {
        press->OnPointerClick(canvas);
    }
}

void UIComponent::RouteTouch() {
    Input& input = m_App.GetInput();
    if (!input.HasTouch()) {
        if (m_Pointer.active) {
            // The touch vanished without an end phase: the control is let go at the last known
            // point, without a click.
            ReleasePointer(m_Pointer.lastCanvas, false);
        }
        return;
    }
    const Touch& touch = input.GetTouch();
    const Vec2 canvas = m_Scaler.ScreenToCanvas(touch.position);
    if (touch.phase == TouchPhase::Began) {
        if (m_Pointer.active) {
            ReleasePointer(m_Pointer.lastCanvas, false);
        }
        m_Pointer = Pointer{};
        m_Pointer.active = true;
        m_Pointer.startScreen = touch.position;
        m_Pointer.lastCanvas = canvas;
        if (Node* hit = TouchDownHit(touch.position)) {
            Node* owner = nullptr;
            // Press and drag are searched for separately. On a button inside a scroll view the
            // press goes to the button and the drag to the scroll view; a slider can take both.
            m_Pointer.press = FindHandler(hit, false, &owner);
            m_Pointer.pressNode = NodeRef(owner);
            m_Pointer.drag = FindHandler(hit, true, &owner);
            m_Pointer.dragNode = NodeRef(owner);
        }
        // Checked through Live even here, which also covers the case where nothing was hit.
        if (UiPointerHandler* press = Live(m_Pointer.pressNode, m_Pointer.press)) {
            press->OnPointerDown(canvas);
        }
        return;
    }
    if (!m_Pointer.active) {
        return;  // the touch began before the UI was listening
    }
    const Vec2 delta = canvas - m_Pointer.lastCanvas;
    m_Pointer.lastCanvas = canvas;
    UiPointerHandler* drag = Live(m_Pointer.dragNode, m_Pointer.drag);
    // The distance is measured in screen units from where the finger went down: with a threshold
    // of 10, a move of 6 and 8 has length 10 and starts the drag. Smaller moves leave the click
    // possible.
    if (!m_Pointer.dragging && drag &&
        (touch.position - m_Pointer.startScreen).Length() >= m_Def.dragThreshold) {
        m_Pointer.dragging = true;
        UiPointerHandler* press = Live(m_Pointer.pressNode, m_Pointer.press);
        // When another handler takes over, the pressed control is released now and forgotten, so
        // it does not stay in its pressed look while the view scrolls. A control that handles both
        // keeps its press until the touch ends.
        if (press && press != drag) {
            press->OnPointerUp(canvas);
            m_Pointer.press = nullptr;
            m_Pointer.pressNode = NodeRef();
        }
        m_Pointer.clickable = false;
        // The drag begins at the point where the finger went down, and the first OnDrag carries
        // the whole way from there, so the distance used up by the threshold is not lost.
        drag->OnBeginDrag(m_Scaler.ScreenToCanvas(m_Pointer.startScreen));
        // OnBeginDrag may have destroyed the handler, so it is looked up again before the next
        // call.
        drag = Live(m_Pointer.dragNode, m_Pointer.drag);
        if (drag) {
            drag->OnDrag(canvas, canvas - m_Scaler.ScreenToCanvas(m_Pointer.startScreen));
        }
    } else if (m_Pointer.dragging && drag && touch.phase == TouchPhase::Moved) {
        drag->OnDrag(canvas, delta);
    }
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
        ReleasePointer(canvas, touch.phase == TouchPhase::Ended);
    }
}

// --- Drawing --------------------------------------------------------------------------------

void UIComponent::Render(SDL_Renderer* renderer) {
    if (!renderer || !m_Root) {
        return;
    }
    // Refreshed again, because code may have changed the window or the rectangles after Update
    // ran.
    UpdateScreenSize();
    ApplyLayouts();
    const std::vector<UiDrawItem> items = UiDrawList::Build(Root());
    UiPainter painter(renderer);
    const Affine2D toScreen = m_Scaler.CanvasToScreenMatrix();
    UiDrawContext ctx;
    ctx.painter = &painter;
    ctx.services = this;
    ctx.screenScale = m_Scaler.ScaleFactor();
    bool clipping = false;
    for (const UiDrawItem& item : items) {
        if (item.clipped) {
            const Vec2 a = m_Scaler.CanvasToScreen({item.clip.min.x, item.clip.Max().y});
            const Vec2 b = m_Scaler.CanvasToScreen({item.clip.Max().x, item.clip.min.y});
            SDL_Rect r{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                       static_cast<int>(std::ceil(b.x - a.x)),
                       static_cast<int>(std::ceil(b.y - a.y))};
            // Nothing of the item can show; it is skipped before the renderer's clip is changed,
            // so the flag still matches the clip in force.
            if (r.w <= 0 || r.h <= 0) {
                continue;
            }
            SDL_RenderSetClipRect(renderer, &r);
            clipping = true;
        } else if (clipping) {
            SDL_RenderSetClipRect(renderer, nullptr);
            clipping = false;
        }
        // Read from right to left: from the item's own space to the canvas, then to the screen.
        ctx.toScreen = toScreen * item.toCanvas;
        ctx.rect = item.rect;
        ctx.tint = item.tint;
        try {
            if (item.graphic) {
                item.graphic->Draw(ctx);
            } else if (item.particles) {
                item.particles->Draw(ctx);
            }
        } catch (const std::exception& e) {
            // Drawing is repeated each frame, so a failing element is logged once per node id; the
            // rest of the list is still drawn.
            if (m_WarnedDraws.insert(item.node->Id()).second) {
                Log::Error("UI element '" + item.node->Path() + "' cannot be drawn: " + e.what());
            }
        }
    }
    // The renderer is shared, so a clip left by the last item would cut off the bars and whatever
    // is drawn afterwards.
    if (clipping) {
        SDL_RenderSetClipRect(renderer, nullptr);
    }
    // The bars come last and without blending, to cover whatever the items have drawn outside the
    // canvas.
    const SDL_Color bar = m_Def.letterboxColor.ToSdl();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, bar.r, bar.g, bar.b, 255);
    for (const SDL_FRect& r : m_Scaler.Bars()) {
        if (r.w > 0.f && r.h > 0.f) {
            DrawQueue::FillRect(renderer, &r);
        }
    }
}

}  // namespace fw
