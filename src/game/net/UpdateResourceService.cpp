/*
 * Runs resource-group updates one at a time through the updater and passes its progress notices on
 * to the callbacks stored for each group. UpdateResources fills the queue and StartFirst launches
 * its front; OnGroupComplete removes the finished group, reports it, then starts the next one or
 * unsubscribes when none is left. In between, the OnResourceUpdate methods track single resources
 * in mUpdateData and reach callbacks through Notify, by the group name cut from the resource name.
 * Callbacks run inside these methods and may call UpdateResources again, so the queue is brought
 * up to date before they run.
 */
#include "game/net/UpdateResourceService.h"

#include <algorithm>

#include "framework/log/Log.h"
#include "game/platform/GMDebug.h"

namespace tavrik {

namespace {

std::string Invalid(const std::string& name) {
    return "Update resource '" + name + "' is invalid.";
}

}  // namespace

UpdateResourceService::~UpdateResourceService() {
    if (m_Subscribed && m_Updater != nullptr) {
        m_Updater->Unsubscribe(this);
    }
}

void UpdateResourceService::UpdateResources(const std::vector<std::string>& names,
                                            CallBack callBack) {
    if (m_Updater == nullptr) {
        fw::Log::Warning("UpdateResources: no resource-update facility.");
        if (callBack) {
            callBack(CallBackStatus::CALL_FALIED, 0, 0, std::string());
        }
        return;
    }
    bool changed = false;
    // An empty queue marks a new run, so the byte counts and resource records of the previous run
    // are dropped. m_Subscribed can still be true here when a callback of the last group queues
    // more, and the check avoids subscribing twice.
    if (mUpdateGroupData.empty()) {
        if (!m_Subscribed) {
            m_Updater->Subscribe(this);
            m_Subscribed = true;
        }
        mTotalLength = 0;
        mCurLength = 0;
        mCurUpdateGroupName.clear();
        mUpdateData.clear();
        changed = true;
    }
    for (const std::string& name : names) {
        // Names stay unique in the queue and new ones go to the back, so the front remains the
        // running group.
        if (std::find(mUpdateGroupData.begin(), mUpdateGroupData.end(), name) ==
            mUpdateGroupData.end()) {
            mUpdateGroupData.push_back(name);
            changed = true;
        }
        GMDebug::Log(name);
        // The callback is stored once per name: given {A, B}, it hears the notices of both groups.
        if (callBack) {
            mCallBackActions[name].push_back(callBack);
        }
    }
    // Reached when a run is under way and every name was queued already; the callbacks added above
    // still count.
    if (!changed) {
        fw::Log::Error("no res ！");
        return;
    }
    // The front is already running, so OnGroupComplete will get to the new groups. With A running,
    // a request for {A, B} only appends B and returns here.
    if (mUpdateGroupData.empty() || mCurUpdateGroupName == mUpdateGroupData.front()) {
        return;
    }
    StartFirst();
}

void UpdateResourceService::StartFirst() {
    mCurUpdateGroupName = mUpdateGroupData.front();
    // OnGroupComplete clears mCurUpdateGroupName, so a local copy keeps the name intact should the
    // completion arrive during this call.
    const std::string group = mCurUpdateGroupName;
    m_Updater->UpdateResources(group, [this](const std::string& groupName, bool success) {
        OnGroupComplete(groupName, success);
    });
}

// Does nothing for a group without callbacks. The byte figures are those of the resource last
// started, not a sum over the group, and that holds for the final CALL_SUCCESS or CALL_FALIED too.
void UpdateResourceService::Notify(const std::string& groupName, CallBackStatus status,
                                   const std::string& name) {
    const auto it = mCallBackActions.find(groupName);
    if (it == mCallBackActions.end()) {
        return;
    }
    // A callback may queue more groups; call a copy.
    const std::vector<CallBack> callbacks = it->second;
    for (const CallBack& callback : callbacks) {
        callback(status, mCurLength, mTotalLength, name);
    }
}

void UpdateResourceService::OnGroupComplete(const std::string& groupName, bool success) {
    GMDebug::Log("Update resources " + groupName + " complete.");
    // The group leaves the queue and the current name is cleared before the callbacks run, so a
    // request made from a callback sees no running group and starts the front itself.
    mUpdateGroupData.erase(std::remove(mUpdateGroupData.begin(), mUpdateGroupData.end(), groupName),
                           mUpdateGroupData.end());
    mCurUpdateGroupName.clear();
    if (success) {
        GMDebug::Log("Update other resources complete with no errors.");
        Notify(groupName, CallBackStatus::CALL_SUCCESS, groupName);
    } else {
        Notify(groupName, CallBackStatus::CALL_FALIED, groupName);
        fw::Log::Error("Update other resources complete with errors.");
    }
    mCallBackActions.erase(groupName);
    if (!mUpdateGroupData.empty()) {
        // Equal names mean a callback has already started the front. If A finishes and its
        // callback queues B, UpdateResources has set the current name to B, and starting again
        // here would update B twice.
        if (mCurUpdateGroupName != mUpdateGroupData.front()) {
            StartFirst();
        }
    } else {
        if (m_Subscribed) {
            m_Updater->Unsubscribe(this);
            m_Subscribed = false;
        }
        mUpdateData.clear();
    }
}

// "ui/lobby.dat" gives "lobby.dat" and then "lobby"; a last part of four characters or fewer gives
// "". The result has to equal a queued group name, or Notify finds no callbacks for the resource.
std::string UpdateResourceService::GetGroupName(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    last = last.size() > 4 ? last.substr(0, last.size() - 4) : std::string();
    GMDebug::Log("groupName=" + last);
    return last;
}

// The pointer goes into mUpdateData and is valid only until that vector grows or loses an entry.
UpdateData* UpdateResourceService::Find(const std::string& name) {
    for (UpdateData& data : mUpdateData) {
        if (data.Name() == name) {
            return &data;
        }
    }
    return nullptr;
}

void UpdateResourceService::OnResourceUpdateStart(const std::string& name,
                                                  std::int32_t compressedLength) {
    // A resource already on record only has its progress reset; CALL_START is not sent a second
    // time.
    if (UpdateData* data = Find(name)) {
        fw::Log::Warning(Invalid(name));
        data->Length = 0;
        return;
    }
    GMDebug::Log("Update resource '" + name + "' start.");
    mCurLength = 0;
    mTotalLength = compressedLength;
    const std::string group = GetGroupName(name);
    mUpdateData.emplace_back(name, compressedLength, group);
    Notify(group, CallBackStatus::CALL_START, name);
}

void UpdateResourceService::OnResourceUpdateChanged(const std::string& name,
                                                    std::int32_t currentLength) {
    UpdateData* data = Find(name);
    if (data == nullptr) {
        fw::Log::Warning(Invalid(name));
        return;
    }
    data->Length = currentLength;
    mCurLength = currentLength;
    const std::string group = data->GroupName;
    Notify(group, CallBackStatus::CALL_UPDATE, name);
}

// Only records the final length. Callbacks hear of success from OnGroupComplete, once for the
// whole group.
void UpdateResourceService::OnResourceUpdateSuccess(const std::string& name,
                                                    std::int32_t compressedLength) {
    fw::Log::Info("Update resource '" + name + "' success.");
    UpdateData* data = Find(name);
    if (data == nullptr) {
        fw::Log::Warning(Invalid(name));
        return;
    }
    data->Length = compressedLength;
    GMDebug::Log("Success=" + name + "=" + std::to_string(compressedLength));
}

void UpdateResourceService::OnResourceUpdateFailure(const std::string& name,
                                                    std::int32_t retryCount,
                                                    std::int32_t totalRetryCount,
                                                    const std::string& errorMessage,
                                                    const std::string& uri) {
    // The last retry is used up, so the failure is just logged and the record stays; callbacks
    // learn the outcome when the group completes. With a total of 3, counts 0 to 2 go on below and
    // 3 stops here.
    if (retryCount >= totalRetryCount) {
        fw::Log::Error("Update resource '" + name + "' failure from '" + uri +
                       "' with error message '" + errorMessage + "', retry count '" +
                       std::to_string(retryCount) + "'.");
        return;
    }
    fw::Log::Info("Update resource '" + name + "' failure from '" + uri + "' with error message '" +
                  errorMessage + "', retry count '" + std::to_string(retryCount) + "'.");
    const auto it = std::find_if(mUpdateData.begin(), mUpdateData.end(),
                                 [&](const UpdateData& data) { return data.Name() == name; });
    if (it == mUpdateData.end()) {
        fw::Log::Warning("Update failure resource '" + name + "' is invalid.");
        return;
    }
    // Forgetting the resource lets the retry's OnResourceUpdateStart treat it as new, with fresh
    // byte counts and another CALL_START, instead of warning about a known name.
    mUpdateData.erase(it);
}

}  // namespace tavrik
