#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fw {

class App;

// One HTTP header, name and value ("lib-encoding", "libTavrikZip").
using HttpHeader = std::pair<std::string, std::string>;

// What one transfer asks for. Defaults suit a small request to a game server.
struct HttpTransferDef {
    std::string url;                  // http:// or https:// only; anything else fails
    std::optional<std::string> body;  // form body bytes; set = POST, none = GET
    std::vector<HttpHeader> headers;  // sent as given, after the client's own
    double timeout = 30.0;            // seconds for the whole transfer; 0 = no limit
    // Seconds the transfer may move less than one byte per second before it fails; 0 = no
    // check. Meant for large downloads, where an overall limit would cut off slow links.
    double stallTimeout = 0.0;
    std::int64_t maxBytes = 0;  // reply body bytes allowed; more fails the transfer; 0 = no cap
};

// How a transfer ended. A transfer succeeds only with a complete 2xx reply.
struct HttpTransferResult {
    bool ok = false;
    long status = 0;           // HTTP status, 0 when no reply came
    std::string errorMessage;  // empty when ok
    std::int64_t bytes = 0;    // reply body bytes received
    std::string body;          // the reply body, unless a sink took it
};

// The HTTP client every web request and download of the app goes through: libcurl's multi
// interface, driven by Poll() on the main loop (FrameStage::Web once attached), so no thread of
// ours ever runs a callback. Poll never blocks.
//
// Rules for every transfer, whatever the caller asks: only http and https, redirects are not
// followed (a 3xx reply is a failure), TLS peers and host names are verified, the reply body is
// counted as it arrives and the transfer is cut off once it passes maxBytes. A reply status
// other than 2xx is a failure with the message "HTTP <status>". Proxies from the environment are
// used, except for loopback addresses.
//
// Callbacks (done, progress, sink) run inside Poll, after libcurl's own work for that poll, so
// they may start or cancel transfers freely. Destroy the client after the components that use
// it; transfers still running then end without a callback.
class HttpClient {
public:
    // Receives body bytes as they arrive; returning false aborts the transfer as a failure with
    // the sink's message (set through the string).
    using Sink = std::function<bool(const char* data, std::size_t size, std::string& error)>;
    using DoneFn = std::function<void(HttpTransferResult& result)>;
    // Bytes received so far and the announced total (-1 when unknown).
    using ProgressFn = std::function<void(std::int64_t current, std::int64_t total)>;
    // Called once, when the reply headers of a 2xx reply are in (total -1 when unknown).
    using StartFn = std::function<void(std::int64_t total)>;

    struct Handlers {
        DoneFn done;          // exactly once per transfer, unless it is cancelled
        StartFn start;        // optional
        ProgressFn progress;  // optional; at most once per Poll, when the count changed
        Sink sink;            // optional; without one the body collects in result.body
    };

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Polls on the app's Web stage from now on. The app must outlive the client or the client
    // must be destroyed first (its destructor removes the stage).
    void Attach(App& app);

    // Starts a transfer and returns its id (1, 2, 3, ...). A transfer that cannot even be set
    // up fails through done at the next Poll, never inside this call.
    int Start(HttpTransferDef def, Handlers handlers);
    // Stops a transfer; its done callback is not called. False when the id is not running.
    bool Cancel(int id);
    // Does the pending network work without waiting and delivers what finished.
    void Poll();
    // Waits up to `milliseconds` for network activity, then polls (tests and tools that have no
    // frame loop).
    void PollWait(int milliseconds);
    // Transfers started and not yet ended.
    std::size_t ActiveCount() const { return m_Transfers.size(); }

private:
    struct Transfer;
    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
    void Finish(Transfer& transfer, int curlCode);
    void DeliverFinished();

    void* m_Multi = nullptr;  // CURLM*
    App* m_App = nullptr;
    int m_Stage = 0;
    int m_NextId = 1;
    std::unordered_map<int, std::unique_ptr<Transfer>> m_Transfers;
    std::vector<int> m_Finished;  // ids ended since the last delivery, in end order
};

}  // namespace fw
