#pragma once

#include <any>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/net/DownloadFailureEventArgs.h"
#include "framework/net/DownloadStartEventArgs.h"
#include "framework/net/DownloadSuccessEventArgs.h"
#include "framework/net/DownloadUpdateEventArgs.h"
#include "framework/net/HttpClient.h"

namespace fw {

class EventComponent;

// Settings of the download facility. Files may be large and links slow, so by default there is
// no overall time limit, only a stall check.
struct DownloadComponentDef {
    float timeout = 0.f;        // seconds for a whole download; 0 = no limit
    float stallTimeout = 30.f;  // seconds at under one byte per second before a download fails
    std::int64_t maxBytes = std::int64_t{256} << 20;  // bytes a file may have
    std::string tempSuffix = ".download";             // the file grows under its path + this suffix
};

// Optional per-download callbacks, called from the client's poll before the matching event is
// queued.
struct DownloadCallbacks {
    std::function<void(const DownloadStartEventArgs&)> onStart;
    std::function<void(const DownloadUpdateEventArgs&)> onUpdate;
    std::function<void(const DownloadSuccessEventArgs&)> onSuccess;
    std::function<void(const DownloadFailureEventArgs&)> onFailure;
};

// Downloads single files over the app's HTTP client (same rules: http and https, no redirects,
// TLS verified, 2xx only). A file is written to <path><tempSuffix> as it arrives and renamed
// onto <path> only when it is complete, so a reader never sees half a file; a failed or removed
// download deletes its partial file and leaves an older file at <path> untouched. Missing
// parent folders are created.
//
// Each download gets a start notice, update notices while bytes arrive (at most one per poll),
// and then exactly one success or failure notice, as queued events on the event component and
// through its callbacks. None comes from inside AddDownload.
class DownloadComponent {
public:
    // events may be null (callbacks only). The client must outlive this component.
    explicit DownloadComponent(HttpClient& client, EventComponent* events = nullptr,
                               DownloadComponentDef def = {});
    ~DownloadComponent();
    DownloadComponent(const DownloadComponent&) = delete;
    DownloadComponent& operator=(const DownloadComponent&) = delete;

    // Starts downloading downloadUri to downloadPath and returns the serial id (1, 2, ...).
    // Throws std::invalid_argument for an empty path or a path that names a folder.
    int AddDownload(const std::filesystem::path& downloadPath, std::string_view downloadUri,
                    std::any userData = {}, DownloadCallbacks callbacks = {});
    // Stops a download without notices and deletes its partial file. False when the id is not
    // downloading.
    bool RemoveDownload(int serialId);
    // Downloads started and not yet ended.
    std::size_t WaitingCount() const { return m_Waiting.size(); }

    const DownloadComponentDef& Def() const { return m_Def; }

private:
    struct Waiting {
        int transferId = 0;
        std::filesystem::path path;
        std::filesystem::path tempPath;
        std::string uri;
        std::any userData;
        DownloadCallbacks callbacks;
        std::FILE* file = nullptr;
    };
    static bool Write(Waiting& waiting, const char* data, std::size_t size, std::string& error);
    void OnStart(int serialId, std::int64_t total);
    void OnProgress(int serialId, std::int64_t current, std::int64_t total);
    void OnDone(int serialId, HttpTransferResult& result);
    // Closes and deletes the partial file.
    static void Discard(Waiting& waiting);
    // Closes the partial file and moves it onto the path; empty on success, else the reason.
    static std::string Complete(Waiting& waiting);

    HttpClient& m_Client;
    EventComponent* m_Events;
    DownloadComponentDef m_Def;
    int m_NextSerialId = 1;
    std::unordered_map<int, Waiting> m_Waiting;
};

}  // namespace fw
