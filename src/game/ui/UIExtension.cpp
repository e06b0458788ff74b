/*
 * Turns form ids into UI component calls and supplies two timed routines for alpha and slider
 * values. Calls by id go through GetRow to the data table, then through AssetUtility to the asset
 * name by which the UI component finds its forms. Closing by id first looks up the open form with
 * GetUIForm and hands it to the overload that takes a form. FadeToAlpha and SmoothValue only
 * provide a getter and a setter; the stepping happens in the shared Approach coroutine.
 */
#include "game/ui/UIExtension.h"

#include <algorithm>

#include "framework/app/App.h"
#include "framework/data/DataTableComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/log/Log.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/Slider.h"
#include "framework/ui/UIComponent.h"
#include "game/config/AssetUtility.h"
#include "game/config/GMUIFormInfo.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/UGuiForm.h"

namespace tavrik {

namespace {

// Without an app the fixed step stands in, so Approach can still count time.
float FrameSeconds() {
    fw::App* app = GameEntryBase::App();
    return app ? app->Time().deltaTime : static_cast<float>(fw::App::kFixedStep);
}

// Moves a value through get/set the way both routines do.
template <typename Get, typename Set>
fw::Routine Approach(fw::NodeRef node, Get get, Set set, float target, float duration) {
    // The parameters are taken by value and live in the coroutine frame, so the closures outlast
    // the call that made them.
    if (!node) {
        co_return;
    }
    const float start = get();
    float t = 0.f;
    // From 0 to 10 over 1 second with frames of 0.25, the steps set 2.5, 5, 7.5 and 10. A duration
    // of 0 skips the loop, so the division by duration never sees zero.
    while (t < duration) {
        t += FrameSeconds();
        // The node may have been destroyed while the routine waited for this frame, so it is
        // tested again before each set.
        if (!node) {
            co_return;
        }
        set(start + (target - start) * std::min(1.f, t / duration));
        co_await fw::NextFrame();
    }
    if (node) {
        set(target);
    }
}

}  // namespace

const GMUIFormInfo* UIExtension::GetRow(UIFormId uiFormId) {
    fw::DataTableComponent* tables = GameEntryBase::DataTable();
    fw::DataTable<GMUIFormInfo>* table = tables ? tables->GetDataTable<GMUIFormInfo>() : nullptr;
    return table ? table->GetDataRow(static_cast<std::int32_t>(uiFormId)) : nullptr;
}

std::string UIExtension::GetAssetPath(UIFormId uiFormId) {
    const GMUIFormInfo* row = GetRow(uiFormId);
    return row ? AssetUtility::GetUIFormAsset(row->AssetName()) : std::string();
}

std::optional<int> UIExtension::OpenUIForm(fw::UIComponent& uiComponent, UIFormId uiFormId,
                                           std::any userData) {
    const GMUIFormInfo* row = GetRow(uiFormId);
    if (!row) {
        // A missing data table component or table also ends here, because GetRow returns null for
        // those too.
        fw::Log::Warning(fw::LocalizationComponent::Format(
            "Can not load UI form '{0}' from data table.",
            {std::to_string(static_cast<std::int32_t>(uiFormId))}));
        return std::nullopt;
    }
    const std::string assetName = AssetUtility::GetUIFormAsset(row->AssetName());
    if (!row->AllowMultiInstance()) {
        // Loading counts as well as open, so a repeated request during the load does not create a
        // second instance.
        if (uiComponent.IsLoadingUIForm(assetName) || uiComponent.HasUIForm(assetName)) {
            return std::nullopt;
        }
    }
    return uiComponent.OpenUIForm(assetName, row->UIGroupName(), 0, row->PauseCoveredUIForm(),
                                  std::move(userData));
}

void UIExtension::CloseUIForm(fw::UIComponent& uiComponent, fw::UIFormLogic& uiForm) {
    uiComponent.CloseUIForm(uiForm);
}

void UIExtension::CloseUIForm(fw::UIComponent& uiComponent, UIFormId uiFormId) {
    UGuiForm* form = GetUIForm(uiComponent, uiFormId);
    if (!form) {
        fw::Log::Warning(fw::LocalizationComponent::Format("Can not close UI form '{0}'",
                                                           {UIFormIdName(uiFormId)}));
        return;
    }
    CloseUIForm(uiComponent, *form);
}

bool UIExtension::HasUIForm(fw::UIComponent& uiComponent, UIFormId uiFormId,
                            std::optional<std::string_view> uiGroupName) {
    return GetUIForm(uiComponent, uiFormId, uiGroupName) != nullptr;
}

UGuiForm* UIExtension::GetUIForm(fw::UIComponent& uiComponent, UIFormId uiFormId,
                                 std::optional<std::string_view> uiGroupName) {
    const GMUIFormInfo* row = GetRow(uiFormId);
    if (!row) {
        return nullptr;
    }
    const std::string assetName = AssetUtility::GetUIFormAsset(row->AssetName());
    if (!uiGroupName) {
        // An open form whose logic is not a UGuiForm gives null here, so HasUIForm and closing by
        // id treat it as absent.
        return dynamic_cast<UGuiForm*>(uiComponent.GetUIForm(assetName));
    }
    fw::UIGroup* group = uiComponent.GetUIGroup(*uiGroupName);
    return group ? dynamic_cast<UGuiForm*>(group->GetUIForm(assetName)) : nullptr;
}

fw::Routine UIExtension::FadeToAlpha(fw::CanvasGroup& group, float alpha, float duration) {
    fw::NodeRef node(group.GetNode());
    // Finds the component afresh on each use instead of keeping the reference, since the routine
    // runs on after this call returns.
    auto live = [node]() { return node ? node->GetComponent<fw::CanvasGroup>() : nullptr; };
    return Approach(
        node, [live] { return live() ? live()->GetAlpha() : 0.f; },
        [live](float v) {
            if (auto* g = live()) {
                g->SetAlpha(v);
            }
        },
        alpha, duration);
}

fw::Routine UIExtension::SmoothValue(fw::Slider& slider, float value, float duration) {
    fw::NodeRef node(slider.GetNode());
    auto live = [node]() { return node ? node->GetComponent<fw::Slider>() : nullptr; };
    return Approach(
        node, [live] { return live() ? live()->Value() : 0.f; },
        [live](float v) {
            if (auto* s = live()) {
                s->SetValue(v);
            }
        },
        value, duration);
}

}  // namespace tavrik
