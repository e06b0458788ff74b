#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired (queued) once when a download is complete and its file is in place.
class DownloadSuccessEventArgs : public GameEvent<DownloadSuccessEventArgs> {
public:
    DownloadSuccessEventArgs(int serialId, std::filesystem::path downloadPath,
                             std::string downloadUri, std::int64_t currentLength, std::any userData)
        : m_SerialId(serialId),
          m_DownloadPath(std::move(downloadPath)),
          m_DownloadUri(std::move(downloadUri)),
          m_CurrentLength(currentLength),
          m_UserData(std::move(userData)) {}

    // The id AddDownload returned.
    int SerialId() const { return m_SerialId; }
    // Where the file goes once complete.
    const std::filesystem::path& DownloadPath() const { return m_DownloadPath; }
    const std::string& DownloadUri() const { return m_DownloadUri; }
    // Bytes of the finished file.
    std::int64_t CurrentLength() const { return m_CurrentLength; }
    // What the caller passed to AddDownload.
    const std::any& UserData() const { return m_UserData; }

private:
    int m_SerialId;
    std::filesystem::path m_DownloadPath;
    std::string m_DownloadUri;
    std::int64_t m_CurrentLength;
    std::any m_UserData;
};

}  // namespace fw
