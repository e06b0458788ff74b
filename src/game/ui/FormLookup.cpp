/*
 * Walks the groups of the UI component and the forms in each, matching names on nodes that are
 * active in the hierarchy. Element first resolves its form through Form, so a hidden form hides
 * its elements too.
 */
#include "game/ui/FormLookup.h"

#include "framework/scene/Node.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UIFormLogic.h"
#include "framework/ui/UIGroup.h"

namespace tavrik {

fw::Node* FormLookup::Form(fw::UIComponent& ui, std::string_view formName) {
    for (fw::UIGroup* group : ui.GetAllUIGroups()) {
        for (fw::UIFormLogic* form : group->GetAllUIForms()) {
            fw::Node* node = form->GetNode();
            // Names need not be unique: the first match in group order, then form order, wins.
            if (node && node->Name() == formName && node->ActiveInHierarchy()) {
                return node;
            }
        }
    }
    return nullptr;
}

fw::Node* FormLookup::Element(fw::UIComponent& ui, std::string_view formName,
                              std::string_view nodeName) {
    fw::Node* form = Form(ui, formName);
    if (!form) {
        return nullptr;
    }
    fw::Node* found = nullptr;
    form->Visit([&](fw::Node& n) {  // visits active nodes only
        // The visit is not cut short after a match, so the !found test keeps later ones from
        // replacing the first.
        if (!found && n.Name() == nodeName) {
            found = &n;
        }
    });
    return found;
}

std::string FormLookup::Names(fw::UIComponent& ui) {
    std::string names;
    for (fw::UIGroup* group : ui.GetAllUIGroups()) {
        for (fw::UIFormLogic* form : group->GetAllUIForms()) {
            fw::Node* node = form->GetNode();
            if (node && node->ActiveInHierarchy()) {
                names += (names.empty() ? "" : " ") + node->Name();
            }
        }
    }
    return names.empty() ? "none" : names;
}

}  // namespace tavrik
