#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/scene/Node.h"
#include "framework/ui/UIGroupHelper.h"

namespace fw {

class UIFormLogic;

// A named stack of open forms ("Default", "Second", "Third") with its own node under the UI
// root and a depth. The newest (or refocused) form is on top. After every change the group
// refreshes top-down: a form that pauses covered forms pauses every form below it; every form
// but the top one is covered; each form is told its depth.
class UIGroup {
public:
    UIGroup(std::string name, int depth, Node& root, std::unique_ptr<UIGroupHelper> helper);
    ~UIGroup();
    UIGroup(const UIGroup&) = delete;
    UIGroup& operator=(const UIGroup&) = delete;

    const std::string& Name() const { return m_Name; }
    int Depth() const { return m_Depth; }
    // Changes the depth and refreshes the forms.
    void SetDepth(int depth);
    // A paused group pauses all its forms.
    bool Pause() const { return m_Pause; }
    void SetPause(bool pause);
    // The group's node, parent of its forms' nodes.
    Node* Root() const { return m_Root.Get(); }
    UIGroupHelper* Helper() const { return m_Helper.get(); }

    std::size_t UIFormCount() const { return m_Forms.size(); }
    // The top form, or null.
    UIFormLogic* CurrentUIForm() const { return m_Forms.empty() ? nullptr : m_Forms.front(); }
    bool HasUIForm(int serialId) const;
    bool HasUIForm(std::string_view assetName) const;
    UIFormLogic* GetUIForm(int serialId) const;
    UIFormLogic* GetUIForm(std::string_view assetName) const;
    std::vector<UIFormLogic*> GetUIForms(std::string_view assetName) const;
    // Top first.
    const std::vector<UIFormLogic*>& GetAllUIForms() const { return m_Forms; }

private:
    friend class UIComponent;
    void AddUIForm(UIFormLogic& form);
    void RemoveUIForm(UIFormLogic& form);
    void RefocusUIForm(UIFormLogic& form);
    void Refresh();

    std::string m_Name;
    int m_Depth = 0;
    bool m_Pause = false;
    NodeRef m_Root;
    std::unique_ptr<UIGroupHelper> m_Helper;
    std::vector<UIFormLogic*> m_Forms;  // top first
};

}  // namespace fw
