#pragma once

#include <string>
#include <vector>

#include "game/net/UpdateResourceService.h"

namespace tavrik {

// The entry for resource updates: asks the update service only when the resource facility can
// update at all, and otherwise answers at once with CALL_SURE (nothing to do).
class NetworkExtension {
public:
    static void TryUpdateResources(UpdateResourceService& service, const std::string& groupName,
                                   UpdateResourceService::CallBack callBack);
    // Treated as an empty list when the facility is missing or not updatable; an empty list
    // calls callBack(CALL_SURE, 0, 0, "").
    static void TryUpdateResources(UpdateResourceService& service,
                                   const std::vector<std::string>& groupNames,
                                   UpdateResourceService::CallBack callBack);
};

}  // namespace tavrik
