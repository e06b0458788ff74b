/*
 * Turns a folder name, a file name and an address into a download run by the facility, then routes
 * the facility's notices back to the caller's action. AddDownload checks the request, makes the
 * target folder and stores a record under the serial id it gets back. Later notices look the
 * record up by that id, update it and then call its action, so the action sees the new values.
 * InitData or SetDownloadRoot has to supply a root first, or AddDownload refuses.
 */
#include "game/net/DownloadService.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/net/DownloadComponent.h"
#include "game/platform/GMDebug.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// Fits a 64-bit byte count into the record's 32-bit fields: 3,000,000,000 becomes 2,147,483,647
// and a negative count becomes 0.
std::int32_t ClampLength(std::int64_t bytes) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(bytes, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void DownloadService::InitData() {
    // A root set earlier is kept. Without an app the root stays empty, which AddDownload answers
    // with a refusal.
    if (m_Root.empty() && GameEntryBase::App() != nullptr) {
        m_Root = GameEntryBase::App()->DataDir() / "downloads";
    }
}

std::string DownloadService::CheckName(std::string_view name, bool allowEmpty) {
    if (name.empty()) {
        return allowEmpty ? std::string() : "the name is empty";
    }
    // The search matches ".." anywhere in the name, so "a..b" is refused as well as "..".
    if (name == "." || name.find("..") != std::string_view::npos) {
        return "'" + std::string(name) + "' may not hold '..' or be '.'";
    }
    if (name.find_first_of("/\\") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return "'" + std::string(name) + "' may not hold a path separator";
    }
    if (std::filesystem::path(std::string(name)).is_absolute()) {
        return "'" + std::string(name) + "' is an absolute path";
    }
    return {};
}

int DownloadService::AddDownload(std::string_view downloadPath, std::string_view fileName,
                                 std::string_view downloadUri, std::any userData,
                                 DownloadData::ActionFn action) {
    DownloadData data;
    data.DownloadUri = std::string(downloadUri);
    data.UserData = std::move(userData);
    data.Action = std::move(action);

    // The checks form one chain, so error holds the first reason found, and the disk is not
    // touched until they have passed.
    std::string error;
    if (const std::string bad = CheckName(downloadPath, true); !bad.empty()) {
        error = "AddDownload: bad folder name: " + bad + ".";
    } else if (const std::string badFile = CheckName(fileName, false); !badFile.empty()) {
        error = "AddDownload: bad file name: " + badFile + ".";
    } else if (m_Root.empty()) {
        error = "AddDownload: no download folder (no data directory).";
    } else if (GameEntryBase::Download() == nullptr) {
        error = "AddDownload: no download facility.";
    }
    std::filesystem::path folder = m_Root;
    if (error.empty()) {
        if (!downloadPath.empty()) {
            folder /= std::string(downloadPath);
        }
        // With an error_code the call reports failure through ec instead of throwing; a folder
        // that already exists leaves ec clear.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = "AddDownload: cannot create '" + folder.string() + "': " + ec.message() + ".";
        }
    }
    // A refusal is reported before AddDownload returns. The record passed is local to this call
    // and its SerialId is still 0, so the action must not keep a reference to it.
    if (!error.empty()) {
        fw::Log::Warning(error);
        data.ErrorMessage = error;
        if (data.Action) {
            data.Action(CallBackStatus::CALL_FALIED, data);
        }
        return 0;
    }

    const std::filesystem::path path = folder / std::string(fileName);
    data.DownloadPath = path.string();
    GMDebug::Log("path=" + data.DownloadPath);

    fw::DownloadCallbacks callbacks;
    // The callbacks capture this, so the service has to outlive the downloads the facility is
    // still running.
    callbacks.onStart = [this](const fw::DownloadStartEventArgs& e) { OnDownloadStart(e); };
    callbacks.onUpdate = [this](const fw::DownloadUpdateEventArgs& e) { OnDownloadUpdate(e); };
    callbacks.onSuccess = [this](const fw::DownloadSuccessEventArgs& e) { OnDownloadSuccess(e); };
    callbacks.onFailure = [this](const fw::DownloadFailureEventArgs& e) { OnDownloadFailure(e); };
    // UserData is passed without a move because the record stored below needs it too.
    const int serialId = GameEntryBase::Download()->AddDownload(path, downloadUri, data.UserData,
                                                                std::move(callbacks));
    data.SerialId = serialId;
    m_Downloads[serialId] = std::move(data);
    return serialId;
}

const DownloadData* DownloadService::Find(int serialId) const {
    const auto it = m_Downloads.find(serialId);
    return it == m_Downloads.end() ? nullptr : &it->second;
}

DownloadData* DownloadService::FindMutable(int serialId) {
    const auto it = m_Downloads.find(serialId);
    return it == m_Downloads.end() ? nullptr : &it->second;
}

void DownloadService::OnDownloadStart(const fw::DownloadStartEventArgs& e) {
    DownloadData* data = FindMutable(e.SerialId());
    // A notice whose id has no record is ignored, here and in the other handlers.
    if (data == nullptr) {
        return;
    }
    data->TotalLength = ClampLength(e.TotalLength());
    if (data->Action) {
        data->Action(CallBackStatus::CALL_START, *data);
    }
}

void DownloadService::OnDownloadUpdate(const fw::DownloadUpdateEventArgs& e) {
    DownloadData* data = FindMutable(e.SerialId());
    if (data == nullptr) {
        return;
    }
    data->CurrentLength = ClampLength(e.CurrentLength());
    if (data->Action) {
        data->Action(CallBackStatus::CALL_UPDATE, *data);
    }
}

void DownloadService::OnDownloadSuccess(const fw::DownloadSuccessEventArgs& e) {
    DownloadData* data = FindMutable(e.SerialId());
    if (data == nullptr) {
        return;
    }
    data->CurrentLength = ClampLength(e.CurrentLength());
    if (data->Action) {
        data->Action(CallBackStatus::CALL_SUCCESS, *data);
    }
    // Reading data after the action is valid: nothing here erases records, and a map entry keeps
    // its address when the action adds another download.
    GMDebug::Log("DownloadSuccess=" + data->DownloadUri);
}

void DownloadService::OnDownloadFailure(const fw::DownloadFailureEventArgs& e) {
    DownloadData* data = FindMutable(e.SerialId());
    if (data == nullptr) {
        return;
    }
    GMDebug::Log("Download failure, download serial id '" + std::to_string(e.SerialId()) +
                 "', download path '" + data->DownloadPath + "', download uri '" +
                 data->DownloadUri + "', error message '" + e.ErrorMessage() + "'.");
    // Stored before the action runs so that the callback can read the reason. CurrentLength keeps
    // the figure of the last update.
    data->ErrorMessage = e.ErrorMessage();
    if (data->Action) {
        data->Action(CallBackStatus::CALL_FALIED, *data);
    }
}

}  // namespace tavrik
