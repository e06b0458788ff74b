/*
 * Downloads URLs to files through an HttpClient. AddDownload records an entry in m_Waiting and
 * starts a transfer whose handlers find that entry again by serial id. Data goes to a temporary
 * file beside the target, which takes the final name only once the transfer has ended well. Each
 * stage is reported first to the caller's callback, then to the event component if there is one.
 * The map has no lock here, so calls and handlers must not run at the same time.
 */
#include "framework/net/DownloadComponent.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "framework/event/EventComponent.h"

namespace fw {

DownloadComponent::DownloadComponent(HttpClient& client, EventComponent* events,
                                     DownloadComponentDef def)
    : m_Client(client), m_Events(events), m_Def(std::move(def)) {}

// Stops the transfers, whose handlers hold a pointer to this object, and deletes partial files. No
// callback or event is raised from here.
DownloadComponent::~DownloadComponent() {
    for (auto& [serialId, waiting] : m_Waiting) {
        m_Client.Cancel(waiting.transferId);
        Discard(waiting);
    }
}

int DownloadComponent::AddDownload(const std::filesystem::path& downloadPath,
                                   std::string_view downloadUri, std::any userData,
                                   DownloadCallbacks callbacks) {
    // A path such as "data/" has no file name and is refused here, before an id is used up or a
    // transfer started.
    if (downloadPath.empty() || !downloadPath.has_filename()) {
        throw std::invalid_argument("AddDownload: the download path '" + downloadPath.string() +
                                    "' does not name a file");
    }
    const int serialId = m_NextSerialId++;
    Waiting waiting;
    waiting.path = downloadPath;
    waiting.tempPath = downloadPath;
    // Appends to the file name without adding a separator: "a/b.zip" with the suffix ".part"
    // becomes "a/b.zip.part".
    waiting.tempPath += m_Def.tempSuffix;
    waiting.uri = std::string(downloadUri);
    waiting.userData = std::move(userData);
    waiting.callbacks = std::move(callbacks);
    m_Waiting.emplace(serialId, std::move(waiting));

    HttpTransferDef def;
    def.url = std::string(downloadUri);
    def.timeout = m_Def.timeout;
    def.stallTimeout = m_Def.stallTimeout;
    def.maxBytes = m_Def.maxBytes;
    HttpClient::Handlers handlers;
    // The handlers capture the id, not the entry, so one that runs after the entry was erased
    // finds nothing and does no harm to freed memory.
    handlers.start = [this, serialId](std::int64_t total) { OnStart(serialId, total); };
    handlers.progress = [this, serialId](std::int64_t current, std::int64_t total) {
        OnProgress(serialId, current, total);
    };
    handlers.sink = [this, serialId](const char* data, std::size_t size, std::string& error) {
        auto it = m_Waiting.find(serialId);
        return it != m_Waiting.end() && Write(it->second, data, size, error);
    };
    handlers.done = [this, serialId](HttpTransferResult& result) { OnDone(serialId, result); };
    m_Waiting.at(serialId).transferId = m_Client.Start(std::move(def), std::move(handlers));
    return serialId;
}

// False covers both ids never handed out and downloads already finished, since OnDone erases the
// entry before it reports.
bool DownloadComponent::RemoveDownload(int serialId) {
    auto it = m_Waiting.find(serialId);
    if (it == m_Waiting.end()) {
        return false;
    }
    m_Client.Cancel(it->second.transferId);
    Discard(it->second);
    m_Waiting.erase(it);
    return true;
}

// Opens the temporary file on the first call, so a transfer that fails before any data arrives
// creates no file. Mode "wb" empties a leftover from an earlier attempt.
bool DownloadComponent::Write(Waiting& waiting, const char* data, std::size_t size,
                              std::string& error) {
    if (waiting.file == nullptr) {
        std::error_code ec;
        if (waiting.path.has_parent_path()) {
            // The error code is not examined, because a directory that could not be made shows up
            // as a failed fopen just below.
            std::filesystem::create_directories(waiting.path.parent_path(), ec);
        }
        waiting.file = std::fopen(waiting.tempPath.c_str(), "wb");
        if (waiting.file == nullptr) {
            error = "cannot write '" + waiting.tempPath.string() + "': " + std::strerror(errno);
            return false;
        }
    }
    if (size > 0 && std::fwrite(data, 1, size, waiting.file) != size) {
        error = "cannot write '" + waiting.tempPath.string() + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

// Closes before removing, and clears the pointer so the file cannot be closed twice. A temporary
// file that was never created is not an error for remove.
void DownloadComponent::Discard(Waiting& waiting) {
    if (waiting.file != nullptr) {
        std::fclose(waiting.file);
        waiting.file = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove(waiting.tempPath, ec);
}

// Turns the temporary file into the final one and returns an empty string on success, otherwise
// the reason.
std::string DownloadComponent::Complete(Waiting& waiting) {
    std::string error;
    // An empty reply never reached the sink; it still makes an (empty) file.
    if (waiting.file == nullptr && !Write(waiting, nullptr, 0, error)) {
        return error;
    }
    // Buffered data may be written only now, so a full disk can first show here; the result
    // decides whether the file may be used.
    const bool flushed = std::fclose(waiting.file) == 0;
    waiting.file = nullptr;
    if (!flushed) {
        // The message is built before Discard, whose own file calls could change errno.
        error = "cannot finish '" + waiting.tempPath.string() + "': " + std::strerror(errno);
        Discard(waiting);
        return error;
    }
    std::error_code ec;
    // Nothing appears under the final name until all data is written; an existing file of that
    // name is replaced on POSIX systems.
    std::filesystem::rename(waiting.tempPath, waiting.path, ec);
    if (ec) {
        error = "cannot move '" + waiting.tempPath.string() + "' to '" + waiting.path.string() +
                "': " + ec.message();
        Discard(waiting);
    }
    return error;
}

void DownloadComponent::OnStart(int serialId, std::int64_t total) {
    auto it = m_Waiting.find(serialId);
    if (it == m_Waiting.end()) {
        return;
    }
    const Waiting& w = it->second;
    auto e = std::make_shared<const DownloadStartEventArgs>(serialId, w.path, w.uri, 0, total,
                                                            w.userData);
    // Copied because the callback may call RemoveDownload for this id, which would destroy the
    // stored function while it runs. For the same reason w must not be used after the call; the
    // event object e is still held here.
    auto callback = w.callbacks.onStart;
    if (callback) {
        callback(*e);
    }
    if (m_Events != nullptr) {
        m_Events->Fire(this, e);
    }
}

void DownloadComponent::OnProgress(int serialId, std::int64_t current, std::int64_t total) {
    auto it = m_Waiting.find(serialId);
    if (it == m_Waiting.end()) {
        return;
    }
    const Waiting& w = it->second;
    auto e = std::make_shared<const DownloadUpdateEventArgs>(serialId, w.path, w.uri, current,
                                                             total, w.userData);
    // Copied for the same reason as in OnStart, and w is off limits after the call here too.
    auto callback = w.callbacks.onUpdate;
    if (callback) {
        callback(*e);
    }
    if (m_Events != nullptr) {
        m_Events->Fire(this, e);
    }
}

void DownloadComponent::OnDone(int serialId, HttpTransferResult& result) {
    auto it = m_Waiting.find(serialId);
    if (it == m_Waiting.end()) {
        return;
    }
    // The entry leaves the map before anything is reported, so callbacks may add or remove
    // downloads freely, and RemoveDownload for this id returns false.
    Waiting waiting = std::move(it->second);
    m_Waiting.erase(it);
    std::string error = result.errorMessage;
    if (result.ok) {
        // A transfer that ended well can still fail here, when the file cannot be closed or
        // renamed; it is then reported as a failure with that reason.
        error = Complete(waiting);
    } else {
        Discard(waiting);
    }
    if (error.empty()) {
        auto e = std::make_shared<const DownloadSuccessEventArgs>(
            serialId, waiting.path, waiting.uri, result.bytes, waiting.userData);
        // The file already has its final name at this point, so the callback and event handlers
        // can open it.
        if (waiting.callbacks.onSuccess) {
            waiting.callbacks.onSuccess(*e);
        }
        if (m_Events != nullptr) {
            m_Events->Fire(this, e);
        }
    } else {
        auto e = std::make_shared<const DownloadFailureEventArgs>(
            serialId, waiting.path, waiting.uri, error, waiting.userData);
        if (waiting.callbacks.onFailure) {
            waiting.callbacks.onFailure(*e);
        }
        if (m_Events != nullptr) {
            m_Events->Fire(this, e);
        }
    }
}

}  // namespace fw
