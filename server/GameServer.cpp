/*
 * Serves the game's commands over HTTP: each is posted to its own path and answered with a
 * compressed JSON reply or a plain-text refusal. httplib's worker threads run every accepted
 * connection through a stream that enforces deadlines; the route handler takes the command, header
 * and form field out of the request and hands them to Handle, which touches no socket and can be
 * called directly. Bind has to come before Run, which accepts on the socket Bind opened and blocks
 * until Stop. One atomic flag carries the stop to connections that are waiting.
 */
#include "server/GameServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "game/net/NetJson.h"
#include "game/net/NetKey.h"
#include "game/util/StringUtils.h"

namespace tavrik {

namespace {

// The reason doubles as the response body, so it is copied there before being moved into the
// reason field; swapping the two lines would send an empty body.
GameServerReply Refuse(int status, std::string reason) {
    GameServerReply reply;
    reply.status = status;
    reply.body = reason;
    reply.reason = std::move(reason);
    return reply;
}

using Clock = std::chrono::steady_clock;

// The wait for the next request on a kept-alive connection.
constexpr auto kKeepAliveTime = std::chrono::seconds(1);
// Counted afresh for each write, so a slow reader of a reply is not cut off by the request's read
// deadline.
constexpr auto kWriteTime = std::chrono::seconds(5);
constexpr std::size_t kKeepAliveRequests = 100;
// Waits are sliced so a stopping server is noticed within this.
constexpr auto kStopSlice = std::chrono::milliseconds(100);

// Takes getpeername or getsockname, which share this signature. If the query fails or the family
// is neither IPv4 nor IPv6, ip is empty and port is -1.
void AddressOf(int (*query)(int, sockaddr*, socklen_t*), int sock, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ip.clear();
    port = -1;
    if (query(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    // Long enough for IPv4 text as well, and zeroed so that another address family yields an empty
    // string.
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// A connection whose reads fail once the request's deadline has passed, whatever pace the
// client keeps (httplib's own stream only limits each single read).
class DeadlineStream final : public httplib::Stream {
public:
    // Borrows both arguments: the socket is closed by process_and_close_socket, and the flag must
    // outlive the stream.
    DeadlineStream(int sock, const std::atomic<bool>& stopping)
        : m_Sock(sock), m_Stopping(stopping) {}

    // Bytes already buffered are kept, since they may be the start of the next request sent in the
    // same packet.
    void SetDeadline(Clock::time_point deadline) {
        m_Deadline = deadline;
        m_TimedOut = false;
    }
    // Whether a read gave up at the deadline since it was set.
    bool TimedOut() const { return m_TimedOut; }
    bool HasBuffered() const { return m_Begin < m_End; }

    // The buffer is asked first because poll knows nothing of bytes already taken off the socket.
    bool is_readable() const override { return HasBuffered() || Wait(POLLIN, m_Deadline); }
    bool is_writable() const override { return Wait(POLLOUT, Clock::now() + kWriteTime); }

    // Hands out buffered bytes and goes to the socket only when there are none. May return fewer
    // bytes than asked for; 0 means the peer closed, -1 a failed wait or receive.
    ssize_t read(char* ptr, size_t size) override {
        if (!HasBuffered()) {
            if (!Wait(POLLIN, m_Deadline)) {
                // Wait also gives false when the server is stopping or poll fails, so the flag is
                // set in those cases too.
                m_TimedOut = true;
                return -1;
            }
            ssize_t n = 0;
            do {
                n = ::recv(m_Sock, m_Buffer, sizeof m_Buffer, 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) {
                return n;
            }
            // The old contents were fully consumed, so filling from the start loses nothing.
            m_Begin = 0;
            m_End = static_cast<std::size_t>(n);
        }
        // After a recv of 300 bytes, a read of size 1 copies one byte and leaves 299, which later
        // reads get without a system call.
        const std::size_t count = std::min(size, m_End - m_Begin);
        std::copy_n(m_Buffer + m_Begin, count, ptr);
        m_Begin += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) {
            return -1;
        }
        ssize_t n = 0;
        do {
            // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; a SIGPIPE
            // would by default end the whole process.
            n = ::send(m_Sock, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        AddressOf(::getpeername, m_Sock, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        AddressOf(::getsockname, m_Sock, ip, port);
    }
    socket_t socket() const override { return m_Sock; }

private:
    // Polls in slices until the socket is ready, the deadline passes or the server stops. With 250
    // ms left the waits are about 100, 100 and 50 ms. Errors and hang-ups also count as ready,
    // leaving the following recv or send to report them.
    bool Wait(short events, Clock::time_point deadline) const {
        for (;;) {
            const auto now = Clock::now();
            if (now >= deadline || m_Stopping.load()) {
                return false;
            }
            const auto slice = std::min<Clock::duration>(deadline - now, kStopSlice);
            pollfd fd{m_Sock, events, 0};
            // Rounded up: 0.4 ms left becomes 1 ms, where truncation would give 0 and spin until
            // the deadline.
            const int ready = ::poll(
                &fd, 1,
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
            if (ready > 0) {
                return true;
            }
            // An interrupted poll loops and recomputes the time left, so signals cannot stretch
            // the deadline.
            if (ready < 0 && errno != EINTR) {
                return false;
            }
        }
    }

    int m_Sock;
    const std::atomic<bool>& m_Stopping;
    // Already due at construction, so nothing can be read from the socket until SetDeadline is
    // called.
    Clock::time_point m_Deadline = Clock::now();
    bool m_TimedOut = false;
    char m_Buffer[16 * 1024];
    // Unread bytes are those from m_Begin up to, not including, m_End; the two being equal means
    // the buffer is empty.
    std::size_t m_Begin = 0;
    std::size_t m_End = 0;
};

}  // namespace

// httplib's server with connections served through DeadlineStream, on a listening socket that
// a second server cannot share.
class GameServer::Http final : public httplib::Server {
public:
    // A worker keeps a connection until it closes, so the worker count is also the number of
    // connections served at once.
    Http(std::size_t workers, Clock::duration requestTime) : m_RequestTime(requestTime) {
        new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
        // httplib's default also sets SO_REUSEPORT, with which a second server on the same port
        // binds without complaint and takes half the connections.
        set_socket_options([](socket_t sock) {
            // Lets a restarted server bind its port while connections of the previous run are
            // still in TIME_WAIT.
            const int on = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        });
    }
    void SetStopping(bool stopping) { m_Stopping = stopping; }
    // httplib listens with a backlog of 5: a burst of clients beyond that waits for the
    // kernel's SYN retries (a second and more) while the workers are idle.
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

private:
    // Runs on a worker thread and owns the socket: every way out of the loop leads to the shutdown
    // and close below.
    bool process_and_close_socket(socket_t sock) override {
        DeadlineStream stream(sock, m_Stopping);
        std::string ip;
        int port = -1;
        stream.get_remote_ip_and_port(ip, port);
        bool ok = true;
        for (std::size_t served = 0; served < kKeepAliveRequests && !m_Stopping.load(); ++served) {
            // This deadline covers only the wait for a request to begin; a new connection gets the
            // full request time, a kept-alive one the shorter idle time.
            stream.SetDeadline(Clock::now() + (served == 0 ? m_RequestTime : kKeepAliveTime));
            if (!stream.is_readable()) {
                break;
            }
            // Restarted once bytes have arrived, so time spent idle is not taken from the request
            // itself.
            stream.SetDeadline(Clock::now() + m_RequestTime);
            bool closed = false;
            // The second argument asks httplib to announce the close; it is true when served is
            // 99, the hundredth request.
            ok = process_request(stream, served + 1 == kKeepAliveRequests, closed,
                                 [&](httplib::Request& req) {
                                     req.remote_addr = ip;
                                     req.remote_port = port;
                                 });
            // A request cut off at its deadline was answered 400; the connection ends with it,
            // or a trickling client would start over and over.
            if (!ok || closed || stream.TimedOut()) {
                break;
            }
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    Clock::duration m_RequestTime;
    // Atomic because the thread calling Stop writes it while the workers read it.
    std::atomic<bool> m_Stopping{false};
};

namespace {

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

// The HTTP side is built from m_Def because def has been moved from by then. Zero workers become
// one, as an empty pool would never serve a connection, and the request time is at least 1 ms. The
// handlers capture this, so the object must stay at its address.
GameServer::GameServer(GameServerDef def)
    : m_Def(std::move(def)),
      m_Http(std::make_unique<Http>(std::max<std::size_t>(m_Def.workers, 1),
                                    std::max(m_Def.requestTime, std::chrono::milliseconds(1)))) {
    m_Http->set_payload_max_length(m_Def.maxBodyBytes);

    // Matches a single path segment: "/abc.action" gives the command "abc", while "/x/abc.action"
    // does not match.
    m_Http->Post(
        R"(/([^/]+)\.action)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string command = req.matches[1];
            const bool hasHeader = req.has_header(std::string(NetKey::LibEncoding));
            const std::string header =
                hasHeader ? req.get_header_value(std::string(NetKey::LibEncoding)) : std::string();
            const bool hasMsg = req.has_param(std::string(NetKey::RequestMsg));
            const std::string msg =
                hasMsg ? req.get_param_value(std::string(NetKey::RequestMsg)) : std::string();
            // A null pointer tells Handle that the part was absent, as opposed to present but
            // empty.
            const GameServerReply reply =
                Handle(command, hasHeader ? &header : nullptr, hasMsg ? &msg : nullptr);
            res.status = reply.status;
            res.set_content(reply.body, "text/plain; charset=utf-8");
        });
    // A command is only ever posted.
    const auto notAllowed = [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "POST");
        res.set_content("commands are sent with POST", "text/plain; charset=utf-8");
    };
    m_Http->Get(R"(/([^/]+)\.action)", notAllowed);
    m_Http->Put(R"(/([^/]+)\.action)", notAllowed);
    m_Http->Patch(R"(/([^/]+)\.action)", notAllowed);
    m_Http->Delete(R"(/([^/]+)\.action)", notAllowed);
    m_Http->Options(R"(/([^/]+)\.action)", notAllowed);
    // Refusals httplib makes itself (a body over the limit is 413 there) are bad requests here.
    m_Http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // httplib also calls this for the 400, 404 and 405 answers set by the handlers above;
        // those keep their status and text.
        if (res.status == 413) {
            res.status = 400;
            res.set_content("request body too large", "text/plain; charset=utf-8");
        }
    });
    m_Http->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        std::string line =
            req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status);
        // An error body is its reason, so a refusal logs like "POST /abc.action 404 (unknown
        // command 'abc')"; successful bodies are compressed data and left out.
        if (res.status >= 400 && !res.body.empty()) {
            line += " (" + res.body + ")";
        }
        Log(line);
    });
}

GameServer::~GameServer() {
    Stop();
}

// Opens the listening socket and returns the actual port, which for port 0 is the one the system
// chose. Clients can connect from here on, but wait in the backlog until Run accepts them. Throws
// std::runtime_error if the address cannot be bound.
int GameServer::Bind() {
    const std::string address = m_Def.host + ":" + std::to_string(m_Def.port);
    if (m_Def.port == 0) {
        m_Port = m_Http->bind_to_any_port(m_Def.host);
        if (m_Port <= 0) {
            throw std::runtime_error("Cannot listen on " + m_Def.host + " (any port).");
        }
    } else {
        if (!m_Http->bind_to_port(m_Def.host, m_Def.port)) {
            throw std::runtime_error("Cannot listen on " + address +
                                     " (in use, or not an address of this machine).");
        }
        m_Port = m_Def.port;
    }
    m_Http->WidenBacklog();
    return m_Port;
}

bool GameServer::Run() {
    // A flag left set by an earlier Stop would make every connection close before its first
    // request.
    m_Http->SetStopping(false);
    return m_Http->listen_after_bind();
}

// The flag goes first so that waiting workers let go within a slice; otherwise Run could be held
// up by an idle or slow client while the pool finishes. Run's thread still uses this object until
// Run returns.
void GameServer::Stop() {
    m_Http->SetStopping(true);
    m_Http->stop();
}

bool GameServer::IsRunning() const {
    return m_Http->is_running();
}

// Called from several workers at once. A log function given in the definition is called without
// the lock and has to do its own locking; the mutex is static because all servers in the process
// share stdout.
void GameServer::Log(std::string_view line) const {
    if (m_Def.log) {
        m_Def.log(line);
        return;
    }
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // The precision is needed because a string_view need not end in a null character.
    std::fprintf(stdout, "%s %.*s\n", Stamp().c_str(), static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
}

// Seconds since the Unix epoch; a clock in the definition replaces the system's, which makes time
// replies repeatable.
std::int64_t GameServer::Now() const {
    if (m_Def.clock) {
        return m_Def.clock();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Checks run from the outside in: command, header, field, encoding, then envelope, and the first
// failure decides the answer. Only an unknown command is 404. It changes no member, and workers
// call it concurrently.
GameServerReply GameServer::Handle(std::string_view command, const std::string* libEncoding,
                                   const std::string* requestMsg) const {
    if (!NetKey::IsCommand(command)) {
        return Refuse(404, "unknown command '" + std::string(command) + "'");
    }
    if (libEncoding == nullptr || *libEncoding != NetKey::LibTavrikZip) {
        return Refuse(400, "missing or wrong lib-encoding header");
    }
    if (requestMsg == nullptr || requestMsg->empty()) {
        return Refuse(400, "no requestMsg");
    }
    // A client that sent the Base64 text without form-encoding it had its '+' turned into
    // spaces by the form decoder; Base64 has no spaces, so they can only be that.
    std::string base64 = *requestMsg;
    // For example "ab cd" becomes "ab+cd"; text that was form-encoded properly has no spaces and
    // passes unchanged.
    for (char& c : base64) {
        if (c == ' ') {
            c = '+';
        }
    }
    std::string text;
    try {
        text = StringUtils::DecompressString(base64);
    } catch (const CodecError& e) {
        return Refuse(400, std::string("bad requestMsg: ") + e.what());
    }
    const auto envelope = NetJson::Parse(text);
    if (!envelope || !envelope->is_object()) {
        return Refuse(400, "the envelope is not a JSON object");
    }
    const auto name = envelope->find(NetKey::MCommand);
    // The type test must precede get, which throws on a value that is not a string. Path and
    // envelope have to name the same command.
    if (name == envelope->end() || !name->is_string() || name->get<std::string>() != command) {
        return Refuse(400, "the envelope's mCommand does not name '" + std::string(command) + "'");
    }
    const auto stamp = envelope->find(NetKey::MTimestamp);
    // Only required to be text; its content is not interpreted, just copied into replies that
    // carry it.
    if (stamp == envelope->end() || !stamp->is_string()) {
        return Refuse(400, "the envelope has no mTimestamp text");
    }
    const auto data = envelope->find(NetKey::MData);
    if (data == envelope->end() || !data->is_object()) {
        return Refuse(400, "the envelope has no mData object");
    }

    // The ordered variant writes keys in the order they are inserted here; plain nlohmann::json
    // would sort them.
    nlohmann::ordered_json inner;
    inner[std::string(NetKey::MCommand)] = command;
    nlohmann::ordered_json payload;
    // Unlike the other branches this one returns no timestamp, and its value is the seconds
    // written as a string, not a number.
    if (command == NetKey::Time) {
        payload[std::string(NetKey::MError)] = 0;
        payload["mValue"] = std::to_string(Now());
    } else if (command == NetKey::FindCondition) {
        inner[std::string(NetKey::MTimestamp)] = stamp->get<std::string>();
        payload[std::string(NetKey::MError)] = 0;
        // Made an array explicitly so that no conditions gives [] and not null. The pairs {1, 0}
        // and {5, 1} become [{"mId":1,"mValue":0},{"mId":5,"mValue":1}].
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& [id, value] : m_Def.conditions) {
            list.push_back({{"mId", id}, {"mValue", value}});
        }
        payload["mValue"] = std::move(list);
    } else {
        // A known command without an implementation here is still answered as a regular reply; the
        // error code in the payload tells the client, not the HTTP status.
        inner[std::string(NetKey::MTimestamp)] = stamp->get<std::string>();
        payload[std::string(NetKey::MError)] = kErrorNotSupported;
    }
    inner[std::string(NetKey::MData)] = std::move(payload);
    nlohmann::ordered_json reply;
    reply[std::string(NetKey::ResponseMsg)] = std::move(inner);

    GameServerReply result;
    result.body = StringUtils::CompressString(reply.dump());
    return result;
}

}  // namespace tavrik
