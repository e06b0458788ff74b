/*
 * Decides whether an update request reaches the service at all; a single group name is wrapped in
 * a one-element list, so both forms pass through the same check.
 */
#include "game/net/NetworkExtension.h"

namespace tavrik {

void NetworkExtension::TryUpdateResources(UpdateResourceService& service,
                                          const std::string& groupName,
                                          UpdateResourceService::CallBack callBack) {
    TryUpdateResources(service, std::vector<std::string>{groupName}, std::move(callBack));
}

void NetworkExtension::TryUpdateResources(UpdateResourceService& service,
                                          const std::vector<std::string>& groupNames,
                                          UpdateResourceService::CallBack callBack) {
    const IResourceUpdater* updater = service.Updater();
    const bool updatable = updater != nullptr && updater->IsUpdatable();
    if (updatable && !groupNames.empty()) {
        service.UpdateResources(groupNames, std::move(callBack));
        return;
    }
    // callBack is moved from only in the branch that has returned, so it is still intact here. The
    // check matters because calling an empty std::function throws std::bad_function_call.
    if (callBack) {
        callBack(CallBackStatus::CALL_SURE, 0, 0, std::string());
    }
}

}  // namespace tavrik
