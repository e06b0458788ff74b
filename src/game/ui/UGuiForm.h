#pragma once

#include <any>
#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/core/ComponentFactory.h"
#include "framework/render/Color.h"
#include "framework/routine/Routine.h"
#include "framework/routine/RoutineRunner.h"
#include "framework/scene/Node.h"
#include "framework/ui/UIFormLogic.h"
#include "game/ui/FormParams.h"
#include "game/ui/SimpleTweenAnimation.h"
#include "game/ui/UIFormId.h"

namespace fw {
class Canvas;
class CanvasGroup;
class Font;
class RectTransform;
class Text;
class UIComponent;
}  // namespace fw

namespace tavrik {

// The base of every game form. It gives each form its own draw layer (sorted by the group's
// depth and the form's place in it, see OnDepthChanged), a group transparency object, the
// named children of its layout, and the small utilities forms share: localised texts by object
// name, count-ups, show/hide by name, fills, colours, particles, animations and timed routines
// that stop when the form closes.
//
// Children are found by name: first the layout's object map ("objects" in the logic's
// parameters: a list of paths, each known by its last part, or {"Name": "path"}), then any
// descendant of that name, then a path below the form. A child that is not there is an error
// naming the form and the path, logged once per form and path; the operation then does nothing.
//
// Form classes register with RegisterForm<T>("Name") so a layout's "logic": {"type": "Name"}
// makes one; the parameters go to Configure.
class UGuiForm : public fw::UIFormLogic {
public:
    // Sort-order distance between two forms of one group.
    static constexpr int DepthFactor = 100;
    using MyDictionary = std::map<std::string, fw::NodeRef, std::less<>>;

    // False from the moment the form opens, true from the moment Close is called.
    bool IsLeave() const { return m_IsLeave; }
    bool IsIphoneXDevice() const { return m_IsIphoneXDevice; }
    // The sort order the form's draw layer had in its layout.
    int OriginalDepth() const { return m_OriginalDepth; }
    // Current sort order of the form's draw layer.
    int Depth() const;
    fw::Canvas* CachedCanvas() const { return m_Canvas; }
    fw::CanvasGroup* CachedCanvasGroup() const { return m_CanvasGroup; }
    const MyDictionary& ObjectMap() const { return m_Objects; }
    SimpleTweenAnimation* OpenAnimation() const { return m_OpenAnimation.get(); }

    // --- Closing and waiting --------------------------------------------------------------------
    // Sets IsLeave and stops the form's routines; with ignoreFade the form closes at once, else
    // after its "FormOut" animation.
    virtual void Close(bool ignoreFade = true);
    // Stops the form's routines; waitTime <= 0 closes at once without calling action, else
    // action runs after waitTime seconds (the form stays open unless the action closes it).
    void WaitClose(float waitTime, std::function<void()> action);
    // A routine that calls action (when set) after waitTime seconds of game time.
    fw::Routine OpenWait(float waitTime, std::function<void()> action);
    // Runs a routine owned by this form (stopped by Close, WaitClose and the node's end).
    fw::RoutineHandle StartRoutine(fw::Routine routine);
    template <typename F>
    fw::RoutineHandle StartRoutine(F&& fn) {
        fw::RoutineRunner* runner = Runner();
        return runner ? runner->Start(std::forward<F>(fn), fw::RoutineOwner(this)) : 0;
    }
    void StopAllRoutines();

    // --- Texts and numbers ----------------------------------------------------------------------
    // A routine that counts the text of textObjName up from start to end over time seconds
    // (one step per frame), ending on end whatever the rounding.
    fw::Routine JumpNumber(std::string textObjName, int start, int end, float time);
    // Sets a text to the localised string of key "<tag>.<name>" of the text's node, formatted
    // with the arguments.
    template <typename... Args>
    void UpdataText(std::string_view objName, const Args&... args) {
        UpdataTextWith(FindText(objName), {ToArg(args)...});
    }
    template <typename... Args>
    void UpdataText(fw::Text* text, const Args&... args) {
        UpdataTextWith(text, {ToArg(args)...});
    }

    // --- Objects --------------------------------------------------------------------------------
    // Replaces the image on obj with the UI sprite at imagePath, at its native size.
    void UpdataImage(fw::Node* obj, const std::string& imagePath);
    // A named child (see the class comment), or null (the error is logged once).
    fw::Node* GetObject(std::string_view objName);
    void ShowObject(std::string_view objName);
    void HideObject(std::string_view objName);
    void UpdateFillAmount(std::string_view objName, float value);
    void UpdateColor(std::string_view objName, fw::Color color);
    // The button's interactable flag and whether its image catches touches.
    void UpdateButtonInteractable(std::string_view objName, bool interactable);
    // Activates the object and plays stateName from its start, unless that looping state is
    // already playing.
    void PlayAnimator(std::string_view objName, std::string_view stateName);
    void PlayAnimator(fw::Node* obj, std::string_view stateName);
    void PlayParticleSystem(fw::Node* obj);
    void PlayParticleSystem(std::string_view objName);
    void StopParticleSystem(fw::Node* obj);
    // Plays every stopped particle system under the object / stops every one.
    void PlayParticleSystemChilds(std::string_view objName);
    void StopParticleSystemChilds(std::string_view objName);
    // The child name under trans (the form when null) and its component T, or null.
    template <typename T>
    T* SwapUI(std::string_view name, fw::Node* trans = nullptr) {
        fw::Node* from = trans ? trans : GetNode();
        fw::Node* n = from ? from->Find(name) : nullptr;
        return n ? n->GetComponent<T>() : nullptr;
    }

    // --- Forms ----------------------------------------------------------------------------------
    std::optional<int> OpenUIForm(UIFormId formId);
    // Closes the form the object carries, if it carries one.
    void CloseUIForm(fw::Node* uiFormObject);

    // --- Screen adaptation ----------------------------------------------------------------------
    // Reads the notch test; on a notched device the rectangle's upper-right offset becomes
    // (0, -64).
    void OpeniPhoneX(fw::RectTransform& rect);
    // On a notched device, raises the rectangle's upper-right offset by 64.
    void SetiPhoneXBg(fw::RectTransform& rect);
    // Scales the cell width of the grid on content by min(1080, w) / max(1080, w), w being the
    // screen width in pixels.
    void SetScrollViewH(fw::Node* content);
    // The notch test every form asks (the platform's); none: no notch.
    static void SetNotchQuery(std::function<bool()> query);

    void PlayUISound(int /*uiSoundId*/) {}
    // Replaces where forms' interface sounds go (tests); none: the UISoundInfo sound through
    // SoundExtension and the registry's sound component.
    static void SetUISoundPlayer(std::function<void(int uiSoundId)> player);
    // Plays an interface sound (UI sound 11 on most buttons).
    static void PlayFormSound(int uiSoundId);

    // The main font (set once by the preload phase). Throws std::invalid_argument "Main font is
    // invalid." for null (the stored font stays).
    static void SetMainFont(fw::Font* mainFont);
    static fw::Font* MainFont();

    // Registers T as the form logic named name for layouts. T derives from UGuiForm.
    template <typename T>
    static void RegisterForm(const std::string& name) {
        static_assert(std::is_base_of_v<UGuiForm, T>, "forms derive from UGuiForm");
        fw::ComponentFactory::Register(
            name, [name](fw::Node& node, const nlohmann::json& p, const fw::FactoryContext&) {
                FormParams params(p);
                T* form = node.AddComponent<T>();
                UGuiForm* base = form;
                base->m_FormName = name;
                base->Configure(params);
                params.CheckAllUsed(name);
            });
    }

    // The framework's form operations. Derived forms call the base first.
    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;
    virtual void PlayOpenAnimation();

    // The form's name in messages (its registered logic name, else its node's name).
    std::string FormName() const;

protected:
    // Reads the layout's parameters; derived forms read theirs and call the base.
    virtual void Configure(FormParams& params);
    // The child at path below the form (or in the object map), its component T, or null with
    // the error logged once.
    fw::Node* Find(std::string_view path);
    template <typename T>
    T* FindComponent(std::string_view path) {
        fw::Node* n = Find(path);
        if (!n) {
            return nullptr;
        }
        T* c = n->GetComponent<T>();
        if (!c) {
            ReportMissing(path, true);
        }
        return c;
    }
    fw::Text* FindText(std::string_view objName);
    // The UI component showing the form (the registry's when the form has no owner yet).
    fw::UIComponent* Ui() const;

private:
    static fw::RoutineRunner* Runner();
    void ReportMissing(std::string_view path, bool wrongKind = false);
    void UpdataTextWith(fw::Text* text, const std::vector<std::string>& args);
    fw::Node* Lookup(std::string_view name) const;

    static std::string ToArg(std::string_view s) { return std::string(s); }
    static std::string ToArg(const char* s) { return std::string(s); }
    static std::string ToArg(const std::string& s) { return s; }
    static std::string ToArg(bool b) { return b ? "True" : "False"; }
    template <class T>
    requires std::is_arithmetic_v<T>
    static std::string ToArg(T value) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }

    std::string m_FormName;
    bool m_IsLeave = false;
    bool m_IsIphoneXDevice = false;
    int m_OriginalDepth = 0;
    fw::Canvas* m_Canvas = nullptr;
    fw::CanvasGroup* m_CanvasGroup = nullptr;
    std::map<std::string, std::string, std::less<>> m_ObjectPaths;  // name -> path (layout)
    MyDictionary m_Objects;
    std::unique_ptr<SimpleTweenAnimation> m_OpenAnimation;
    std::string m_ContentPath;
    fw::NodeRef m_ContentTran;
    std::set<std::string, std::less<>> m_Reported;
};

}  // namespace tavrik
