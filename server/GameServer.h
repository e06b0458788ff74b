#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/ServerConditions.h"

namespace tavrik {

// How the server is set up. The defaults are a development server on loopback.
struct GameServerDef {
    std::string host = "127.0.0.1";  // address to listen on
    int port = 8765;                 // 0: any free port (Bind() tells which)
    ServerConditions::Map conditions;
    std::size_t maxBodyBytes = 64 * 1024;  // bytes a request body may have
    // Connections served at once; more wait for a free worker.
    std::size_t workers = 256;
    // How long a request may take to arrive: a new connection has this long for its first
    // byte, and every request, once begun, this long for its whole head and body; then it is
    // answered 400 and the connection closed. A slow or silent client thus holds a worker for a
    // bounded time, never for as long as it keeps trickling. (A kept-alive connection waits 1 s
    // for its next request.)
    std::chrono::milliseconds requestTime{5000};
    // Unix time in seconds; empty: the system clock.
    std::function<std::int64_t()> clock;
    // Receives one line per request (and the bad-request reasons); empty: standard output.
    std::function<void(std::string_view line)> log;
};

// What one request gets: the HTTP status and body, and the reason when it is refused.
struct GameServerReply {
    int status = 200;
    std::string body;    // Base64(gzip(JSON)) for 200; the reason as plain text otherwise
    std::string reason;  // empty for 200
};

// The game's server. Each command is a POST to /{command}.action whose form field requestMsg
// holds Base64(gzip(JSON envelope)) and which carries the header "lib-encoding": "libTavrikZip".
// The envelope is decoded with the client's own strict codec and must be an object naming the
// same command in "mCommand", with "mTimestamp" (the request's index, echoed in the reply) and
// the object "mData".
//
// Replies, in the same encoding, are {"responseMsg": {"mCommand", ["mTimestamp",] "mData"}}:
// - "time": mData {"mError": 0, "mValue": "<Unix seconds>"} and no "mTimestamp", since the
//   client keys time requests by the command alone;
// - "findCondition": mData {"mError": 0, "mValue": [{"mId", "mValue"}, ...]} (ids ascending);
// - any other command of the protocol: mData {"mError": kErrorNotSupported}.
// A command path asked for with another method gets HTTP 405. An unknown command gets HTTP 404; a
// request without requestMsg or the header, with bad Base64 or gzip, with an envelope that is not
// JSON or not of the form above, or with a body over maxBodyBytes gets HTTP 400. Each refusal is
// logged with its reason; nothing a client sends can stop the server.
//
// The codec's settings (gzip marker, inflate limit) are process-wide: the program sets them
// (StringUtils::Configure) before it starts a server.
class GameServer {
public:
    static constexpr int kDefaultPort = 8765;
    // The mError of commands this server does not serve.
    static constexpr int kErrorNotSupported = 1;

    explicit GameServer(GameServerDef def);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds host:port and returns the port. Throws std::runtime_error naming the address when
    // it cannot.
    int Bind();
    // Serves until Stop(); false when the server could not run. Call Bind() first.
    bool Run();
    // Ends Run() soon; safe from any thread.
    void Stop();
    // Whether Run() is serving (Stop() has no effect before).
    bool IsRunning() const;
    int Port() const { return m_Port; }

    // The answer to one request, without HTTP. libEncoding and requestMsg are null when the
    // request lacks them.
    GameServerReply Handle(std::string_view command, const std::string* libEncoding,
                           const std::string* requestMsg) const;

private:
    class Http;

    void Log(std::string_view line) const;
    std::int64_t Now() const;

    GameServerDef m_Def;
    std::unique_ptr<Http> m_Http;
    int m_Port = 0;
};

}  // namespace tavrik
