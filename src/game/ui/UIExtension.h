#pragma once

#include <any>
#include <optional>
#include <string_view>

#include "framework/routine/Routine.h"
#include "game/ui/UIFormId.h"

namespace fw {
class CanvasGroup;
class Slider;
class UIComponent;
class UIFormLogic;
}  // namespace fw

namespace tavrik {

class UGuiForm;
class GMUIFormInfo;

// The one way the game opens and closes forms: by form id, through the UIFormInfo table of the
// registry's data table component (asset name, group, multi-instance and pause flags).
class UIExtension {
public:
    // Opens the form of that id; the serial id, or none when the table has no row (warning
    // "Can not load UI form '{0}' from data table.") or a single-instance form of that asset is
    // already open or loading (silently).
    static std::optional<int> OpenUIForm(fw::UIComponent& uiComponent, UIFormId uiFormId,
                                         std::any userData = {});
    // Closes that open form instance.
    static void CloseUIForm(fw::UIComponent& uiComponent, fw::UIFormLogic& uiForm);
    // Closes the open form of that id (any group); warning "Can not close UI form '{0}'" with
    // the id's name when there is none.
    static void CloseUIForm(fw::UIComponent& uiComponent, UIFormId uiFormId);
    // Whether a form of that id is open (in that group, when one is named). False when the
    // table, the row or the named group is missing.
    static bool HasUIForm(fw::UIComponent& uiComponent, UIFormId uiFormId,
                          std::optional<std::string_view> uiGroupName = std::nullopt);
    static UGuiForm* GetUIForm(fw::UIComponent& uiComponent, UIFormId uiFormId,
                               std::optional<std::string_view> uiGroupName = std::nullopt);

    // Routines (start them on a runner) moving a group's alpha or a slider's value from where
    // it is to the target over duration seconds of game time, one step per frame, ending on
    // the target exactly; duration 0 sets the target on the first step. They end early, doing
    // nothing more, when the element's node is destroyed.
    static fw::Routine FadeToAlpha(fw::CanvasGroup& group, float alpha, float duration);
    static fw::Routine SmoothValue(fw::Slider& slider, float value, float duration);

    // The table row of an id, or null.
    static const GMUIFormInfo* GetRow(UIFormId uiFormId);
    // The logical asset path of an id's form, or empty.
    static std::string GetAssetPath(UIFormId uiFormId);
};

}  // namespace tavrik
