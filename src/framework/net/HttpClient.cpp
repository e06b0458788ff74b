/*
 * Runs HTTP transfers on one libcurl multi handle, without threads of its own. Start sets up an
 * easy handle and files it in m_Transfers; Poll then lets libcurl move bytes, which reach OnHeader
 * and OnWrite (and so the sink) from within curl_multi_perform. Finish turns libcurl's verdict
 * into a result and queues the id in m_Finished, and DeliverFinished calls done once that work is
 * over. The start, progress and done handlers may call Start or Cancel, so code that runs after a
 * handler has to look its transfer up again or own it.
 */
#include "framework/net/HttpClient.h"

#include <curl/curl.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "framework/app/App.h"

namespace fw {

namespace {

void EnsureCurl() {
    // libcurl's global set-up is not thread-safe on every build; do it once for the process.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Loopback must never go through a proxy: the game's own server runs on it during development.
std::string NoProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            list += ',';
            list += value;
            break;
        }
    }
    return list;
}

// Formats seconds for messages. std::to_string gives six decimals, so 30 goes from "30.000000"
// over "30." to "30", and 2.5 ends as "2.5".
std::string Seconds(double seconds) {
    std::string text = std::to_string(seconds);
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

}  // namespace

// State of one transfer. libcurl holds raw pointers to this object, to its errorBuffer and to the
// body inside def, so it lives on the heap behind a unique_ptr and stays put while m_Transfers
// rehashes.
struct HttpClient::Transfer {
    int id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpTransferDef def;
    Handlers handlers;
    HttpTransferResult result;
    std::string abortMessage;  // set by our callbacks when they stop the transfer
    std::string noProxy;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    long headerStatus = 0;     // status of the reply headers being read
    bool headersDone = false;  // the headers of a 2xx reply are complete
    bool started = false;      // the start handler has run
    // Set by Finish, or by Start when the set-up fails. From then on the easy handle is not in the
    // multi handle and must not be removed from it again.
    bool finished = false;
    std::int64_t reportedBytes = 0;  // progress is reported once bytes arrive

    ~Transfer() {
        // The easy handle goes first, because it refers to the header list until it is cleaned up.
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        if (headers != nullptr) {
            curl_slist_free_all(headers);
        }
    }
};

HttpClient::HttpClient() {
    // Has to come before the first real libcurl call, which is the next one.
    EnsureCurl();
    m_Multi = curl_multi_init();
    if (m_Multi == nullptr) {
        throw std::runtime_error("HttpClient: libcurl cannot create a multi handle");
    }
}

HttpClient::~HttpClient() {
    // The stage's lambda holds this, so it must be gone before the client is.
    if (m_App != nullptr && m_Stage != 0) {
        m_App->RemoveStage(m_Stage);
    }
    // libcurl wants easy handles taken out of the multi handle before they are cleaned up, and the
    // multi handle cleaned up last. Finished transfers were already removed or never added. No
    // done handler is called here.
    for (auto& [id, transfer] : m_Transfers) {
        if (transfer->easy != nullptr && !transfer->finished) {
            curl_multi_remove_handle(static_cast<CURLM*>(m_Multi), transfer->easy);
        }
    }
    m_Transfers.clear();
    curl_multi_cleanup(static_cast<CURLM*>(m_Multi));
}

void HttpClient::Attach(App& app) {
    // Attaching again drops the earlier stage first; otherwise Poll would run twice in a frame.
    if (m_App != nullptr && m_Stage != 0) {
        m_App->RemoveStage(m_Stage);
    }
    m_App = &app;
    m_Stage = app.AddStage(FrameStage::Web, "web", [this](const FrameTime&) { Poll(); });
}

std::size_t HttpClient::OnWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Counted before the status check, so the cap covers the bodies of error replies too. With
    // maxBytes 10, ten bytes pass and an eleventh aborts the transfer.
    transfer->result.bytes += static_cast<std::int64_t>(n);
    if (transfer->def.maxBytes > 0 && transfer->result.bytes > transfer->def.maxBytes) {
        transfer->abortMessage =
            "reply larger than " + std::to_string(transfer->def.maxBytes) + " bytes";
        return 0;  // any count other than n makes libcurl abort with a write error
    }
    if (transfer->headerStatus < 200 || transfer->headerStatus >= 300) {
        return n;  // the body of an error reply is not wanted
    }
    if (transfer->handlers.sink) {
        std::string error;
        if (!transfer->handlers.sink(data, n, error)) {
            transfer->abortMessage = error.empty() ? "the reply could not be stored" : error;
            return 0;
        }
    } else {
        transfer->result.body.append(data, n);
    }
    return n;
}

std::size_t HttpClient::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 200 OK": the status follows the first space.
        const std::size_t space = line.find(' ');
        transfer->headerStatus =
            space == std::string_view::npos ? 0 : std::strtol(data + space + 1, nullptr, 10);
        // A new status line opens a new block, so after "100 Continue" the flag waits for the
        // blank line of the final reply.
        transfer->headersDone = false;
    } else if (line == "\r\n" || line == "\n") {
        // End of one header block; interim 1xx blocks are followed by the real one.
        if (transfer->headerStatus >= 200 && transfer->headerStatus < 300) {
            transfer->headersDone = true;
        }
    }
    return n;
}

// Builds the transfer completely before filing it in m_Transfers. A set-up error is not reported
// from here: the id goes into m_Finished with a failed result, and the next Poll delivers it
// through done.
int HttpClient::Start(HttpTransferDef def, Handlers handlers) {
    auto transfer = std::make_unique<Transfer>();
    Transfer& t = *transfer;
    t.id = m_NextId++;
    t.def = std::move(def);
    t.handlers = std::move(handlers);
    const int id = t.id;

    std::string setupError;
    t.easy = curl_easy_init();
    if (t.easy == nullptr) {
        setupError = "libcurl cannot create a transfer";
    }
    // Keeps the first error and lets the later calls run on. A non-empty setupError keeps the easy
    // handle out of the multi handle below.
    auto set = [&](CURLcode code, const char* what) {
        if (code != CURLE_OK && setupError.empty()) {
            setupError = std::string("cannot set ") + what + ": " + curl_easy_strerror(code);
        }
    };
    if (setupError.empty()) {
        CURL* e = t.easy;
        set(curl_easy_setopt(e, CURLOPT_URL, t.def.url.c_str()), "the URL");
        set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"), "the protocols");
        set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"), "the protocols");
        set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L), "redirects");
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L), "TLS verification");
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L), "TLS verification");
        set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L), "no signals");
        set(curl_easy_setopt(e, CURLOPT_USERAGENT, "Fruvia/" FRUVIA_VERSION), "the user agent");
        t.noProxy = NoProxyList();
        set(curl_easy_setopt(e, CURLOPT_NOPROXY, t.noProxy.c_str()), "the proxy list");
        set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer), "the error buffer");
        set(curl_easy_setopt(e, CURLOPT_PRIVATE, &t), "the transfer");
        set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpClient::OnWrite), "the writer");
        set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &t), "the writer");
        set(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpClient::OnHeader),
            "the header reader");
        set(curl_easy_setopt(e, CURLOPT_HEADERDATA, &t), "the header reader");
        if (t.def.timeout > 0) {
            // Rounded up because libcurl reads 0 as no limit: 0.0001 s becomes 1 ms instead of 0.
            const long ms = static_cast<long>(std::ceil(t.def.timeout * 1000.0));
            set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms), "the time-out");
        }
        if (t.def.stallTimeout > 0) {
            // The stall time is in whole seconds, rounded up: 0.2 gives 1 and 2.1 gives 3.
            const long s = std::max(1L, static_cast<long>(std::ceil(t.def.stallTimeout)));
            set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L), "the stall check");
            set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, s), "the stall check");
        }
        // Lets libcurl refuse a reply early when its announced length is over the cap; OnWrite
        // catches the replies that announce no length.
        if (t.def.maxBytes > 0) {
            set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                                 static_cast<curl_off_t>(t.def.maxBytes)),
                "the size cap");
        }
        // libcurl does not copy POSTFIELDS, so the bytes have to stay in def.body until the
        // transfer ends. The explicit size allows zero bytes inside the body, which would
        // otherwise be measured as a C string.
        if (t.def.body) {
            set(curl_easy_setopt(e, CURLOPT_POST, 1L), "POST");
            set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(t.def.body->size())),
                "the body");
            set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.def.body->data()), "the body");
        }
        // No "Expect: 100-continue" round trip for larger bodies.
        t.headers = curl_slist_append(t.headers, "Expect:");
        for (const auto& [name, value] : t.def.headers) {
            // A line break, or a colon in the name, would change how the header line is split, so
            // the transfer fails instead of being sent without the header or with a different one.
            if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
                name.find(':') != std::string::npos) {
                setupError = "bad header '" + name + "'";
                break;
            }
            // libcurl sends a header with an empty value only in the "Name;" form.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            curl_slist* grown = curl_slist_append(t.headers, line.c_str());
            // A failed append leaves the old list intact. t.headers still points to it, so the
            // destructor frees it.
            if (grown == nullptr) {
                setupError = "out of memory for the headers";
                break;
            }
            t.headers = grown;
        }
        set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers), "the headers");
    }
    if (setupError.empty()) {
        // Adding the handle moves no data yet; that begins with curl_multi_perform in Poll.
        const CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(m_Multi), t.easy);
        if (added != CURLM_OK) {
            setupError = std::string("cannot start the transfer: ") + curl_multi_strerror(added);
        }
    }
    if (!setupError.empty()) {
        t.finished = true;
        t.result.ok = false;
        t.result.errorMessage = setupError;
        m_Finished.push_back(id);
    }
    // Moving the unique_ptr leaves the Transfer at the same address, so the pointers given to
    // libcurl above stay valid.
    m_Transfers.emplace(id, std::move(transfer));
    return id;
}

bool HttpClient::Cancel(int id) {
    auto it = m_Transfers.find(id);
    if (it == m_Transfers.end()) {
        return false;
    }
    // A transfer that finished but is not delivered yet can be cancelled too. Its id stays in
    // m_Finished, where DeliverFinished finds no transfer for it and skips it; ids count up, so it
    // cannot match a newer one.
    if (!it->second->finished) {
        curl_multi_remove_handle(static_cast<CURLM*>(m_Multi), it->second->easy);
    }
    m_Transfers.erase(it);
    return true;
}

// Takes a transfer out of the multi handle and settles its result without calling a handler. The
// message decides the outcome: ok is true exactly when no branch below set one.
void HttpClient::Finish(Transfer& t, int curlCode) {
    curl_multi_remove_handle(static_cast<CURLM*>(m_Multi), t.easy);
    t.finished = true;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.result.status = status;
    const auto code = static_cast<CURLcode>(curlCode);
    // Our own reason comes first, because an abort from OnWrite arrives here as a general write
    // error.
    if (!t.abortMessage.empty()) {
        t.result.errorMessage = t.abortMessage;
    } else if (code == CURLE_FILESIZE_EXCEEDED) {
        t.result.errorMessage = "reply larger than " + std::to_string(t.def.maxBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        // With timeout 0 and stallTimeout 30 this reads "stalled for 30 s".
        t.result.errorMessage = t.def.stallTimeout > 0 && t.def.timeout <= 0
                                    ? "stalled for " + Seconds(t.def.stallTimeout) + " s"
                                    : "timed out after " + Seconds(t.def.timeout) + " s";
    } else if (code != CURLE_OK) {
        t.result.errorMessage = curl_easy_strerror(code);
        if (t.errorBuffer[0] != '\0') {
            t.result.errorMessage += std::string(": ") + t.errorBuffer;
        }
    } else if (status < 200 || status >= 300) {
        t.result.errorMessage = "HTTP " + std::to_string(status);
    }
    t.result.ok = t.result.errorMessage.empty();
    // A failed transfer hands over no partial body; result.bytes still tells how much arrived.
    if (!t.result.ok) {
        t.result.body.clear();
    }
    m_Finished.push_back(t.id);
}

void HttpClient::Poll() {
    if (m_Transfers.empty()) {
        return;
    }
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(m_Multi), &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(m_Multi), &left)) {
        if (msg->msg != CURLMSG_DONE) {
            continue;
        }
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (t != nullptr && !t->finished) {
            // Finish removes the easy handle, which invalidates msg. The result code is therefore
            // passed by value, and msg is not read again before the next curl_multi_info_read.
            Finish(*t, msg->data.result);
        }
    }

    // Start and progress of the transfers still running; ids first, since handlers may start
    // or cancel transfers.
    std::vector<int> ids;
    ids.reserve(m_Transfers.size());
    for (const auto& [id, t] : m_Transfers) {
        if (!t->finished && (t->handlers.start || t->handlers.progress)) {
            ids.push_back(id);
        }
    }
    for (int id : ids) {
        auto it = m_Transfers.find(id);
        if (it == m_Transfers.end()) {
            continue;
        }
        Transfer& t = *it->second;
        // Transfers still waiting for headers, and those with an error reply, get no start or
        // progress call.
        if (!t.headersDone) {
            continue;
        }
        // libcurl also reports -1 when the server announced no length.
        curl_off_t total = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        if (!t.started) {
            t.started = true;
            if (t.handlers.start) {
                t.handlers.start(static_cast<std::int64_t>(total));
            }
        }
        // The start handler may have cancelled this transfer, which would leave t dangling, so it
        // is looked up afresh.
        it = m_Transfers.find(id);
        if (it != m_Transfers.end() && it->second->handlers.progress &&
            it->second->reportedBytes != it->second->result.bytes) {
            // Recorded before the call, since the handler may cancel the transfer and so free it.
            it->second->reportedBytes = it->second->result.bytes;
            it->second->handlers.progress(it->second->result.bytes,
                                          static_cast<std::int64_t>(total));
        }
    }
    DeliverFinished();
}

void HttpClient::DeliverFinished() {
    std::vector<int> finished;
    // Handlers below may call Start, and a failed set-up appends to m_Finished. Swapping keeps
    // this loop's list fixed and leaves such ids for the next Poll.
    finished.swap(m_Finished);
    for (int id : finished) {
        auto it = m_Transfers.find(id);
        if (it == m_Transfers.end()) {
            continue;  // cancelled by an earlier handler of this poll
        }
        // Owned here while its handlers run, so they can change m_Transfers freely. The transfer
        // no longer counts as active, and Cancel with its id returns false.
        std::unique_ptr<Transfer> t = std::move(it->second);
        m_Transfers.erase(it);
        if (t->result.ok) {
            curl_off_t total = -1;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            // A short reply can arrive whole within one poll, before start and progress had a
            // turn. A 500-byte reply of known length then gets start(500), progress(500, 500) and
            // done; an empty one skips progress, as 0 equals reportedBytes.
            if (!t->started && t->handlers.start) {
                t->started = true;
                t->handlers.start(static_cast<std::int64_t>(total));
            }
            if (t->handlers.progress && t->reportedBytes != t->result.bytes) {
                t->handlers.progress(t->result.bytes, static_cast<std::int64_t>(total));
            }
        }
        if (t->handlers.done) {
            t->handlers.done(t->result);
        }
    }
}

void HttpClient::PollWait(int milliseconds) {
    // Undelivered ids are handed out at once: a failed set-up causes no network activity, so
    // waiting for some could use up the full time. With no transfers there is nothing to wait for
    // either.
    if (m_Finished.empty() && !m_Transfers.empty() && milliseconds > 0) {
        curl_multi_poll(static_cast<CURLM*>(m_Multi), nullptr, 0, milliseconds, nullptr);
    }
    Poll();
}

}  // namespace fw
