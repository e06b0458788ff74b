/*
 * Stores handlers by name and routes a control's call to one of them. InvokeBinding climbs from
 * the control's node through its parents, and the first receiver that knows the name runs the
 * handler through Invoke and ends the search.
 */
#include "framework/ui/UiEventReceiver.h"

#include <set>

#include "framework/log/Log.h"

namespace fw {

void UiEventReceiver::AddHandler(std::string name, UiHandler handler) {
    m_Handlers[std::move(name)] = std::move(handler);
}

void UiEventReceiver::AddAction(std::string name, std::function<void()> action) {
    AddHandler(std::move(name), [action = std::move(action)](const nlohmann::json&) { action(); });
}

void UiEventReceiver::AddBoolAction(std::string name, std::function<void(bool)> action) {
    AddHandler(std::move(name), [action = std::move(action)](const nlohmann::json& arg) {
        // An argument that is not a boolean, null included, arrives as false; a plain get would
        // throw.
        action(arg.is_boolean() ? arg.get<bool>() : false);
    });
}

bool UiEventReceiver::HasHandler(std::string_view name) const {
    return m_Handlers.find(name) != m_Handlers.end();
}

bool UiEventReceiver::Invoke(std::string_view name, const nlohmann::json& argument) const {
    auto it = m_Handlers.find(name);
    if (it == m_Handlers.end()) {
        return false;
    }
    // The handler may replace itself (or close its form): call a copy.
    UiHandler handler = it->second;
    handler(argument);
    return true;
}

bool UiEventReceiver::InvokeBinding(Node& from, const UiHandlerBinding& binding,
                                    const nlohmann::json& value) {
    if (binding.Empty()) {
        return false;
    }
    // The layout's argument wins: with 116 written there, the control's own value is dropped.
    const nlohmann::json& argument = binding.argument.is_null() ? value : binding.argument;
    for (Node* n = &from; n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            auto* receiver = dynamic_cast<UiEventReceiver*>(c.get());
            // A receiver without the name does not stop the search, so an inner one can leave a
            // handler to an outer one.
            if (receiver && receiver->HasHandler(binding.name)) {
                return receiver->Invoke(binding.name, argument);
            }
        }
    }
    static std::set<std::string> warned;
    // The set is shared by all controls, so a name missing on several of them is logged only for
    // the first.
    if (warned.insert(binding.name).second) {
        Log::Warning("UI handler '" + binding.name + "' bound on '" + from.Path() +
                     "' is not known to any form above it.");
    }
    return false;
}

}  // namespace fw
