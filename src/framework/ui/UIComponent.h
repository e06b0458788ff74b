#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app/FrameTime.h"
#include "framework/core/ComponentFactory.h"
#include "framework/render/Color.h"
#include "framework/render/TextRenderer.h"
#include "framework/scene/Node.h"
#include "framework/ui/CanvasScaler.h"
#include "framework/ui/UIFormLogic.h"
#include "framework/ui/UIGroup.h"
#include "framework/ui/UIGroupHelper.h"
#include "framework/ui/UiDrawContext.h"
#include "framework/ui/UiPointerHandler.h"
#include "framework/ui/UiSpriteCache.h"

struct SDL_Renderer;

namespace fw {

class App;
class Font;
class LayoutGroup;
class RenderSystem;
class ResourceComponent;

// How to create the UI component. Defaults suit the game.
struct UIComponentDef {
    Vec2 referenceSize = CanvasScaler::kReferenceSize;  // canvas pixels
    Color letterboxColor = Color::Rgba8(24, 18, 16);    // bars beside or above the canvas
    // The font of texts that name none.
    std::string defaultFont = "Assets/GameMain/GMResources/Fonts/MainFont.ttf";
    std::string spriteFolder = std::string(UiSpriteCache::kDefaultFolder);
    int instanceCapacity = 16;   // closed form instances kept for reuse, all assets together
    float dragThreshold = 10.f;  // screen pixels the finger moves before a drag starts
    int overlayOrder = 100;      // of the render system's overlay
    // Makes each group's helper (the game's draw-layer hook); none: a helper that does nothing.
    std::function<std::unique_ptr<UIGroupHelper>(const std::string& groupName)> groupHelper;
    // Handed to layout components and logics; app and resolve are filled in.
    FactoryContext factory;
    // The text of a dictionary key in the current language, for layout texts with a "key".
    std::function<std::string(std::string_view key)> localize;
};

// The UI: one canvas of 1080 x 1920 pixels fitted into the window with letterbox bars, UI
// groups of forms, and the touch routing. The UI tree is its own scene (Root()), drawn as a
// render-system overlay after the board; its components (scroll views, particles) update in the
// UI's own frame step.
//
// Nodes are fw::Node with a RectTransform (see there); elements are components on them (Image,
// RawImage, Text, Button, Toggle, Slider, ScrollView, layout groups, CanvasGroup, Canvas draw
// layers, RectMask, UiParticleSystem). Layouts are JSON files (UiLayoutReader) at logical asset
// paths; a form's layout names its logic ("logic": {"type": ...}, a ComponentFactory type that
// adds a UIFormLogic), and a form without one gets a plain UIFormLogic.
//
// Each frame, in FrameStage::Logic (the UI's step is registered when it is created, so create it
// before the game's own Logic updates): (1) forms closed since the last step go back to the
// pool; (2) layout groups are applied; (3) this frame's touch is routed (down, drag, up, click:
// to the top-most element in drawing order); (4) forms asked for in earlier frames are opened,
// in order of priority then request; (5) open forms that are not paused get OnUpdate, group by
// group over a snapshot (a form closed meanwhile is skipped, one opened meanwhile starts next
// frame); (6) the UI scene's components update; (7) closed forms go back to the pool.
//
// OpenUIForm returns the serial id at once; the form opens in step 4 of a later frame (never
// the frame of the request), then OpenUIFormSuccessEventArgs or OpenUIFormFailureEventArgs is
// fired. CloseUIForm takes effect at once (OnClose runs, the form hides, stops updating and
// catching touches); its instance is kept for reuse by a later opening of the same asset.
// Closing a form that is still loading cancels the opening without any event.
//
// Destroy it before the app, the resource component and the render system it was given.
class UIComponent : public UiDrawServices {
public:
    UIComponent(App& app, ResourceComponent& resources, RenderSystem* render,
                UIComponentDef def = {});
    ~UIComponent() override;
    UIComponent(const UIComponent&) = delete;
    UIComponent& operator=(const UIComponent&) = delete;

    // --- Canvas -------------------------------------------------------------------------------
    // The canvas node (1080 x 1920, origin lower-left); groups are its children.
    Node& Root() const { return *m_Root.Get(); }
    Scene& GetScene() { return *m_Scene; }
    // The fit of the canvas into the current output size.
    const CanvasScaler& Scaler() const { return m_Scaler; }
    Vec2 ScreenToCanvas(Vec2 screen) const { return m_Scaler.ScreenToCanvas(screen); }
    Vec2 CanvasToScreen(Vec2 canvas) const { return m_Scaler.CanvasToScreen(canvas); }
    // The bounding box of a node's rectangle, canvas pixels / screen pixels (y down).
    UiRect CanvasBoundsOf(const Node& node) const;
    UiRect ScreenBoundsOf(const Node& node) const;
    // Whether a touch at this screen point lands on an element that catches touches (the
    // board's question; installed as the input's over-UI query).
    bool IsPointerOverUi(Vec2 screen);
    // The node of the top-most element catching touches at the screen point, or null.
    Node* Raycast(Vec2 screen);
    // For a touch that went down in this frame at this screen point: the element it went down
    // on, hit-tested once when fw::Input applied the finger going down at the start of the
    // frame (the screen the player touched), so the touch routing and every form asking in
    // this frame share one answer. An element closed or hidden since is tested again. Any
    // other point or frame: Raycast.
    Node* TouchDownHit(Vec2 screen);
    // Places the children of every layout group now (the frame step does it too).
    void ApplyLayouts();

    // --- Groups -------------------------------------------------------------------------------
    // False (nothing changed) when the name exists.
    bool AddUIGroup(const std::string& name, int depth = 0);
    bool HasUIGroup(std::string_view name) const { return GetUIGroup(name) != nullptr; }
    UIGroup* GetUIGroup(std::string_view name) const;
    std::vector<UIGroup*> GetAllUIGroups() const;
    std::size_t UIGroupCount() const { return m_Groups.size(); }

    // --- Forms --------------------------------------------------------------------------------
    // Asks for a form; returns its serial id at once (see the class comment). Throws
    // std::invalid_argument when the asset name is empty or the group does not exist.
    int OpenUIForm(std::string_view uiFormAssetName, std::string_view uiGroupName, int priority = 0,
                   bool pauseCoveredUIForm = false, std::any userData = {});
    bool HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
    bool HasUIForm(std::string_view uiFormAssetName) const {
        return GetUIForm(uiFormAssetName) != nullptr;
    }
    // Open forms.
    UIFormLogic* GetUIForm(int serialId) const;
    UIFormLogic* GetUIForm(std::string_view uiFormAssetName) const;
    std::vector<UIFormLogic*> GetUIForms(std::string_view uiFormAssetName) const;
    std::vector<UIFormLogic*> GetAllLoadedUIForms() const;
    bool IsLoadingUIForm(int serialId) const;
    bool IsLoadingUIForm(std::string_view uiFormAssetName) const;
    std::vector<int> GetAllLoadingUIFormSerialIds() const;
    // True while the form is open under this UI.
    bool IsValidUIForm(const UIFormLogic* form) const;
    // Closes an open form or cancels a loading one; an id that is neither is logged as a
    // warning and changes nothing.
    void CloseUIForm(int serialId, std::any userData = {});
    // Closes an open form; a form that is not open is logged as a warning.
    void CloseUIForm(UIFormLogic& form, std::any userData = {});
    void CloseAllLoadedUIForms(std::any userData = {});
    void CloseAllLoadingUIForms();
    // Moves an open form to the top of its group and calls its OnRefocus.
    void RefocusUIForm(UIFormLogic& form, std::any userData = {});
    // Closed instances waiting for reuse.
    std::size_t PooledCount() const { return m_Pool.size(); }
    // A key stands in for a tap on the top pop-up: the top-most open form with a submit or
    // cancel button (Button::IsSubmit / IsCancel, active and interactable) is the pop-up, and
    // its button of the asked kind is clicked. False when no open form offers either kind, so
    // the key is the game's to use; true when a pop-up took it (pressed, or it lacks that kind).
    // A form without such buttons is passed over, unless keepsKeys says it keeps the key to
    // itself (a pop-up that closes on the key): the search ends there and the result is false.
    bool PressTopButton(bool submit,
                        const std::function<bool(const UIFormLogic&)>& keepsKeys = nullptr);
    // After a language change: every text that came from a dictionary key is looked up again,
    // and closed instances kept for reuse are dropped, so every later opening is built anew.
    void Relocalize();

    // --- Layouts ------------------------------------------------------------------------------
    // A new, detached tree from the layout at a logical path (parsed once, then cached).
    // Throws UiLayoutError naming the file, node and field.
    std::unique_ptr<Node> BuildLayout(std::string_view assetPath);
    // Another copy of a node built from a layout, from its description. Throws
    // std::invalid_argument when the node was not built from a layout.
    std::unique_ptr<Node> Instantiate(const Node& built);
    UiSpriteCache& Sprites() { return *m_Sprites; }
    ResourceComponent& Resources() { return m_Resources; }
    App& GetApp() { return m_App; }

    // --- Drawing services ---------------------------------------------------------------------
    Font* GetFont(std::string_view logicalPath, int pixelSize) override;
    TextRenderer& Text() override { return *m_Text; }
    SDL_Texture* GreyTexture(const UiSprite& sprite) override;

    // The frame step and the overlay (called by the app and the render system).
    void Update(const FrameTime& time);
    void Render(SDL_Renderer* renderer);

private:
    friend class UIFormLogic;
    struct PendingOpen {
        int serialId = 0;
        std::string assetName;
        UIGroup* group = nullptr;
        int priority = 0;
        bool pauseCovered = false;
        std::any userData;
        std::int64_t requestFrame = 0;
        double requestTime = 0.0;  // real seconds
        std::uint64_t sequence = 0;
    };
    struct Pointer {
        bool active = false;
        Vec2 startScreen;
        Vec2 lastCanvas;
        NodeRef pressNode;
        UiPointerHandler* press = nullptr;
        NodeRef dragNode;
        UiPointerHandler* drag = nullptr;
        bool dragging = false;
        bool clickable = true;
    };

    struct TouchDown {
        std::int64_t frame = -1;
        Vec2 screen;
        NodeRef node;
        bool hit = false;
    };

    void UpdateScreenSize();
    // The input's over-UI query: hit-tests the finger going down and remembers the answer.
    bool AnswerTouchDown(Vec2 screen);
    void CompleteOpens(const FrameTime& time);
    void CompleteOpen(PendingOpen request, const FrameTime& time);
    void UpdateForms(const FrameTime& time);
    void FlushRecycle();
    void DropPooled(UIFormLogic* form);
    // Takes off pooled forms' images every releasable sprite (UiSpriteCache::Releasable) that
    // nothing but those images and the sprite cache holds, remembering which image showed what.
    void StripPooledPictures();
    // Puts back what StripPooledPictures took off the form's images (decoded again).
    void RestorePictures(UIFormLogic& form);
    void RouteTouch();
    void ReleasePointer(Vec2 canvas, bool clicked);
    std::shared_ptr<const nlohmann::json> LoadDocument(const std::string& assetPath);
    void OnLogicDestroyed(UIFormLogic& form);
    UiPointerHandler* Live(const NodeRef& node, UiPointerHandler* handler) const;
    template <typename Fn>
    void Guarded(UIFormLogic& form, const char* what, Fn&& fn);

    App& m_App;
    ResourceComponent& m_Resources;
    RenderSystem* m_Render;
    UIComponentDef m_Def;
    std::unique_ptr<Scene> m_Scene;
    NodeRef m_Root;
    CanvasScaler m_Scaler;
    std::unique_ptr<UiSpriteCache> m_Sprites;
    std::unique_ptr<TextRenderer> m_Text;
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> m_FallbackFonts;
    std::set<std::string> m_WarnedFonts;
    std::set<std::uint64_t> m_WarnedDraws;
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> m_Documents;
    std::vector<std::unique_ptr<UIGroup>> m_Groups;  // in the order they were added
    std::vector<PendingOpen> m_Loading;
    std::vector<UIFormLogic*> m_Recycle;  // closed, OnRecycle not yet called
    std::vector<UIFormLogic*> m_Pool;     // recycled, oldest first
    struct StrippedImage {
        NodeRef node;        // the image's node
        std::string sprite;  // the sprite it showed
    };
    std::unordered_map<const UIFormLogic*, std::vector<StrippedImage>> m_Stripped;  // pooled only
    bool m_DropPool = false;  // Relocalize asked for the pool to go
    struct LayoutAtDepth {
        int depth = 0;
        LayoutGroup* layout = nullptr;
    };
    std::vector<LayoutAtDepth> m_LayoutOrder;  // ApplyLayouts' list, kept to reuse its memory
    // Grows whenever an open form closes or a form logic dies: UpdateForms checks its snapshot
    // only once this moved.
    std::uint64_t m_FormsForgotten = 0;
    std::vector<UIFormLogic*> m_UpdateSnapshot;
    Pointer m_Pointer;
    TouchDown m_TouchDown;
    int m_StageHandle = 0;
    int m_OverlayHandle = 0;
    int m_NextSerial = 0;
    std::uint64_t m_NextSequence = 1;
    bool m_ShuttingDown = false;
};

}  // namespace fw
