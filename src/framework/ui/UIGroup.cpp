/*
 * Keeps one group's forms in a vector ordered top first and tells each form when its place
 * changes. Adding, removing and refocusing only edit that vector and some flags; the caller must
 * run Refresh afterwards to bring covering, pausing and depths up to date. SetDepth and SetPause
 * refresh by themselves. The paused and covered flags stored in each form record what it was last
 * told, so a callback runs only when the state really changes.
 */
#include "framework/ui/UIGroup.h"

#include <algorithm>
#include <exception>

#include "framework/log/Log.h"
#include "framework/ui/UIFormLogic.h"

namespace fw {

namespace {

// Turns a std::exception from a form's callback into a log line, so that one failing form does not
// stop Refresh from reaching those below it.
template <typename Fn>
void Guarded(UIFormLogic& form, const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("UI form '") + form.UIFormAssetName() + "' failed in " + what +
                   ": " + e.what());
    }
}

}  // namespace

// A null helper is replaced by the default one, so the other methods use m_Helper without a check.
UIGroup::UIGroup(std::string name, int depth, Node& root, std::unique_ptr<UIGroupHelper> helper)
    : m_Name(std::move(name)),
      m_Depth(depth),
      m_Root(&root),
      m_Helper(helper ? std::move(helper) : std::make_unique<UIGroupHelper>()) {
    m_Helper->OnCreate(root);
    // The helper is called directly because m_Depth already holds this value and the group's own
    // SetDepth would return early.
    m_Helper->SetDepth(depth);
}

UIGroup::~UIGroup() = default;

void UIGroup::SetDepth(int depth) {
    if (depth == m_Depth) {
        return;
    }
    m_Depth = depth;
    m_Helper->SetDepth(depth);
    Refresh();
}

void UIGroup::SetPause(bool pause) {
    if (pause == m_Pause) {
        return;
    }
    m_Pause = pause;
    Refresh();
}

bool UIGroup::HasUIForm(int serialId) const {
    return GetUIForm(serialId) != nullptr;
}

bool UIGroup::HasUIForm(std::string_view assetName) const {
    return GetUIForm(assetName) != nullptr;
}

UIFormLogic* UIGroup::GetUIForm(int serialId) const {
    for (UIFormLogic* f : m_Forms) {
        if (f->SerialId() == serialId) {
            return f;
        }
    }
    return nullptr;
}

UIFormLogic* UIGroup::GetUIForm(std::string_view assetName) const {
    for (UIFormLogic* f : m_Forms) {
        if (f->UIFormAssetName() == assetName) {
            return f;
        }
    }
    return nullptr;
}

std::vector<UIFormLogic*> UIGroup::GetUIForms(std::string_view assetName) const {
    std::vector<UIFormLogic*> out;
    for (UIFormLogic* f : m_Forms) {
        if (f->UIFormAssetName() == assetName) {
            out.push_back(f);
        }
    }
    return out;
}

void UIGroup::AddUIForm(UIFormLogic& form) {
    // A form joins paused and covered; the refresh that follows resumes and reveals it.
    form.m_Paused = true;
    form.m_Covered = true;
    m_Forms.insert(m_Forms.begin(), &form);
}

// Takes the form out first, so its callbacks no longer find it in the group, then covers and
// pauses it if it was not already. A form that is not in the group is left untouched.
void UIGroup::RemoveUIForm(UIFormLogic& form) {
    auto it = std::find(m_Forms.begin(), m_Forms.end(), &form);
    if (it == m_Forms.end()) {
        return;
    }
    m_Forms.erase(it);
    if (!form.m_Covered) {
        form.m_Covered = true;
        Guarded(form, "OnCover", [&] { form.OnCover(); });
    }
    if (!form.m_Paused) {
        form.m_Paused = true;
        Guarded(form, "OnPause", [&] { form.OnPause(); });
    }
}

void UIGroup::RefocusUIForm(UIFormLogic& form) {
    auto it = std::find(m_Forms.begin(), m_Forms.end(), &form);
    if (it == m_Forms.end()) {
        return;
    }
    m_Forms.erase(it);
    m_Forms.insert(m_Forms.begin(), &form);
}

void UIGroup::Refresh() {
    // Callbacks may close forms: walk a copy and skip those that left meanwhile.
    const std::vector<UIFormLogic*> forms = m_Forms;
    bool pause = m_Pause;
    bool cover = false;
    // Depth counts down from the top: with three forms they get 2, 1 and 0.
    int depth = static_cast<int>(forms.size()) - 1;
    for (UIFormLogic* f : forms) {
        if (std::find(m_Forms.begin(), m_Forms.end(), f) == m_Forms.end()) {
            // A form that left still uses up its index, so the ones below keep theirs. If the top
            // one of three closes the middle one, the last still gets 0.
            --depth;
            continue;
        }
        UIFormLogic& form = *f;
        if (pause) {
            // Here and below, the flag changes before the callback, so a Refresh started inside
            // the callback does not send the same notice again.
            if (!form.m_Covered) {
                form.m_Covered = true;
                Guarded(form, "OnCover", [&] { form.OnCover(); });
            }
            if (!form.m_Paused) {
                form.m_Paused = true;
                Guarded(form, "OnPause", [&] { form.OnPause(); });
            }
        } else {
            if (form.m_Paused) {
                form.m_Paused = false;
                Guarded(form, "OnResume", [&] { form.OnResume(); });
            }
            // Set only after this form was resumed, so it affects just the forms below. With A, B,
            // C from the top and B pausing covered forms, A is revealed, B is covered but runs,
            // and C is covered and paused.
            if (form.PauseCoveredUIForm()) {
                pause = true;
            }
            if (cover) {
                if (!form.m_Covered) {
                    form.m_Covered = true;
                    Guarded(form, "OnCover", [&] { form.OnCover(); });
                }
            } else {
                if (form.m_Covered) {
                    form.m_Covered = false;
                    Guarded(form, "OnReveal", [&] { form.OnReveal(); });
                }
                cover = true;
            }
        }
        form.m_DepthInGroup = depth;
        const int d = depth--;
        Guarded(form, "OnDepthChanged", [&] { form.OnDepthChanged(m_Depth, d); });
    }
}

}  // namespace fw
