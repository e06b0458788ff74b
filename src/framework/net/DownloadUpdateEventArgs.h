#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired (queued) at most once per poll while a download receives bytes.
class DownloadUpdateEventArgs : public GameEvent<DownloadUpdateEventArgs> {
public:
    DownloadUpdateEventArgs(int serialId, std::filesystem::path downloadPath,
                            std::string downloadUri, std::int64_t currentLength,
                            std::int64_t totalLength, std::any userData)
        : m_SerialId(serialId),
          m_DownloadPath(std::move(downloadPath)),
          m_DownloadUri(std::move(downloadUri)),
          m_CurrentLength(currentLength),
          m_TotalLength(totalLength),
          m_UserData(std::move(userData)) {}

    // The id AddDownload returned.
    int SerialId() const { return m_SerialId; }
    // Where the file goes once complete.
    const std::filesystem::path& DownloadPath() const { return m_DownloadPath; }
    const std::string& DownloadUri() const { return m_DownloadUri; }
    // Bytes written so far.
    std::int64_t CurrentLength() const { return m_CurrentLength; }
    // Bytes the server announced; -1 when unknown.
    std::int64_t TotalLength() const { return m_TotalLength; }
    // What the caller passed to AddDownload.
    const std::any& UserData() const { return m_UserData; }

private:
    int m_SerialId;
    std::filesystem::path m_DownloadPath;
    std::string m_DownloadUri;
    std::int64_t m_CurrentLength;
    std::int64_t m_TotalLength;
    std::any m_UserData;
};

}  // namespace fw
