#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired (queued) once when a download failed; no file is left at its path.
class DownloadFailureEventArgs : public GameEvent<DownloadFailureEventArgs> {
public:
    DownloadFailureEventArgs(int serialId, std::filesystem::path downloadPath,
                             std::string downloadUri, std::string errorMessage, std::any userData)
        : m_SerialId(serialId),
          m_DownloadPath(std::move(downloadPath)),
          m_DownloadUri(std::move(downloadUri)),
          m_ErrorMessage(std::move(errorMessage)),
          m_UserData(std::move(userData)) {}

    // The id AddDownload returned.
    int SerialId() const { return m_SerialId; }
    // Where the file goes once complete.
    const std::filesystem::path& DownloadPath() const { return m_DownloadPath; }
    const std::string& DownloadUri() const { return m_DownloadUri; }
    // Why it failed, for the log.
    const std::string& ErrorMessage() const { return m_ErrorMessage; }
    // What the caller passed to AddDownload.
    const std::any& UserData() const { return m_UserData; }

private:
    int m_SerialId;
    std::filesystem::path m_DownloadPath;
    std::string m_DownloadUri;
    std::string m_ErrorMessage;
    std::any m_UserData;
};

}  // namespace fw
