#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "framework/scene/Node.h"

namespace fw {

// A handler that controls call by name: buttons with the layout's argument (null without one),
// toggles with their new state (bool), sliders and scroll views with their value.
using UiHandler = std::function<void(const nlohmann::json& argument)>;

// A control's binding to a handler by name, as a layout writes it ("OnCloseBtnClick", or
// {"handler": "OpenUIForm", "arg": 116}).
struct UiHandlerBinding {
    std::string name;
    nlohmann::json argument;  // null: the control passes its own value
    bool Empty() const { return name.empty(); }
};

// Holds named handlers for the controls below it (a form's logic is one). A control calls its
// binding on the nearest receiver above it (itself included) that knows the name; a name that
// no receiver knows is logged as a warning once per name.
class UiEventReceiver : public Component {
public:
    // Adds or replaces a handler.
    void AddHandler(std::string name, UiHandler handler);
    // A handler that takes no argument.
    void AddAction(std::string name, std::function<void()> action);
    // A handler that takes a bool (toggles).
    void AddBoolAction(std::string name, std::function<void(bool)> action);
    bool HasHandler(std::string_view name) const;
    // Runs the handler; false when there is none of that name.
    bool Invoke(std::string_view name, const nlohmann::json& argument) const;

    // Calls binding from the control on node: the binding's own argument, else value.
    static bool InvokeBinding(Node& from, const UiHandlerBinding& binding,
                              const nlohmann::json& value = nullptr);

private:
    std::map<std::string, UiHandler, std::less<>> m_Handlers;
};

}  // namespace fw
