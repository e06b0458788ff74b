#pragma once

#include <string>
#include <string_view>

namespace fw {
class Node;
class UIComponent;
}  // namespace fw

namespace tavrik {

// Finds open forms and their elements by node name, as a player sees them: only forms that are
// open and active count, and only elements that are active. Used by the built-in player and the
// benchmarks, which press buttons through the real touch path.
class FormLookup {
public:
    // The root node of the open, active form called formName, or null.
    static fw::Node* Form(fw::UIComponent& ui, std::string_view formName);
    // The first active node called nodeName inside that form (depth first), or null.
    static fw::Node* Element(fw::UIComponent& ui, std::string_view formName,
                             std::string_view nodeName);
    // The names of the open, active forms, space separated ("none" when there is none): for
    // log lines that say what was on screen.
    static std::string Names(fw::UIComponent& ui);
};

}  // namespace tavrik
