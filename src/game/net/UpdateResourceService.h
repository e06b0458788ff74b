#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/net/CallBackStatus.h"
#include "game/net/IResourceUpdater.h"
#include "game/net/UpdateData.h"
#include "game/util/TKInstance.h"

namespace tavrik {

// Updates resource groups one after another, in request order, and reports to each group's
// callbacks: CALL_START and CALL_UPDATE per resource (with the current and total bytes and the
// resource's name), then CALL_SUCCESS or CALL_FALIED once for the group (with its name).
// Callbacks given for a group that is already queued are added to it, and all are called.
// The facility's notices are subscribed only while groups are queued.
class UpdateResourceService : public TKInstance<UpdateResourceService>,
                              public TKInstanceInterface,
                              public IResourceUpdater::Listener {
public:
    // (status, current bytes, total bytes, resource or group name).
    using CallBack = std::function<void(CallBackStatus status, std::int64_t current,
                                        std::int64_t total, const std::string& name)>;

    ~UpdateResourceService() override;

    // Does nothing.
    void InitData() override {}

    // The facility updates go through; may be null (nothing is updatable then).
    void SetUpdater(IResourceUpdater* updater) { m_Updater = updater; }
    IResourceUpdater* Updater() const { return m_Updater; }

    // Queues the groups not queued yet and adds callBack to each. Without a facility the
    // callback fails at once.
    void UpdateResources(const std::vector<std::string>& names, CallBack callBack);
    // The group of a resource: its name after the last "/" without the last four characters.
    static std::string GetGroupName(const std::string& name);

    void OnResourceUpdateStart(const std::string& name, std::int32_t compressedLength) override;
    void OnResourceUpdateChanged(const std::string& name, std::int32_t currentLength) override;
    void OnResourceUpdateSuccess(const std::string& name, std::int32_t compressedLength) override;
    void OnResourceUpdateFailure(const std::string& name, std::int32_t retryCount,
                                 std::int32_t totalRetryCount, const std::string& errorMessage,
                                 const std::string& uri) override;

    const std::vector<std::string>& QueuedGroups() const { return mUpdateGroupData; }
    const std::string& CurrentGroupName() const { return mCurUpdateGroupName; }

private:
    friend class TKInstance<UpdateResourceService>;
    UpdateResourceService() = default;

    void StartFirst();
    void OnGroupComplete(const std::string& groupName, bool success);
    void Notify(const std::string& groupName, CallBackStatus status, const std::string& name);
    UpdateData* Find(const std::string& name);

    IResourceUpdater* m_Updater = nullptr;
    bool m_Subscribed = false;
    std::vector<std::string> mUpdateGroupData;
    std::vector<UpdateData> mUpdateData;
    std::map<std::string, std::vector<CallBack>> mCallBackActions;
    std::string mCurUpdateGroupName;
    std::int64_t mTotalLength = 0;
    std::int64_t mCurLength = 0;
};

}  // namespace tavrik
