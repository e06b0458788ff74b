#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tavrik {

// The platform's resource-update facility as the update service sees it: it updates one
// resource group at a time and reports each resource of it through four notices. This build
// makes its resources at build time and registers no updater, so updates end at once with
// CALL_SURE (NetworkExtension); a platform with downloadable resource groups plugs in here.
class IResourceUpdater {
public:
    // Receives the notices of the resources being updated.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnResourceUpdateStart(const std::string& name,
                                           std::int32_t compressedLength) = 0;
        virtual void OnResourceUpdateChanged(const std::string& name,
                                             std::int32_t currentLength) = 0;
        virtual void OnResourceUpdateSuccess(const std::string& name,
                                             std::int32_t compressedLength) = 0;
        virtual void OnResourceUpdateFailure(const std::string& name, std::int32_t retryCount,
                                             std::int32_t totalRetryCount,
                                             const std::string& errorMessage,
                                             const std::string& uri) = 0;
    };
    // Called once per group asked for, when all its resources are done.
    using GroupComplete = std::function<void(const std::string& groupName, bool success)>;

    virtual ~IResourceUpdater() = default;
    // Whether resources can be updated at all (the facility's updatable mode).
    virtual bool IsUpdatable() const = 0;
    virtual void Subscribe(Listener* listener) = 0;
    virtual void Unsubscribe(Listener* listener) = 0;
    // Starts updating one group; complete may be called from inside this call.
    virtual void UpdateResources(const std::string& groupName, GroupComplete complete) = 0;
};

}  // namespace tavrik
