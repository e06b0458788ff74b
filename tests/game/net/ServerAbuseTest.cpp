/*
 * Runs a real GameServer on loopback and talks to it over raw sockets, sending malformed,
 * oversized and very slow requests that a proper HTTP client would not produce. The fixture serves
 * on a second thread and lets a test begin only after one valid request has been answered with
 * 200. Most tests then check both how the bad connection is treated and that a fresh valid request
 * still succeeds. The last test instead starts separate server processes to check a port conflict.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/net/ServerProcess.h"
#include "game/util/StringUtils.h"
#include "server/GameServer.h"
#include "support/RunProgram.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavrik::StringUtils;

// A raw loopback connection, so requests can be as broken as a hostile client makes them.
class Conn {
public:
    // Failure is only recorded, since a constructor cannot use the fatal assertions; callers check
    // Connected or the result of Send.
    explicit Conn(int port) {
        m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_Connected = ::connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Conn() { ::close(m_Fd); }
    // The object owns its descriptor, and a copy would close the same one twice.
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    bool Connected() const { return m_Connected; }
    // False once the server has closed the connection.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            // The kernel may accept only part of the bytes, hence the loop. MSG_NOSIGNAL turns
            // writing to a closed connection into an error return; without it SIGPIPE would end
            // the test program.
            const ssize_t n = ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Whether the server has closed the connection (or sent something), without waiting.
    bool Ended() {
        pollfd fd{m_Fd, POLLIN, 0};
        // A zero timeout makes this a snapshot. Data, a hang-up and an error all give a nonzero
        // result, so false means that the connection is open and silent.
        return ::poll(&fd, 1, 0) != 0;
    }
    // Everything the server sends until it closes the connection or `wait` passes.
    std::string ReadUntilClosed(std::chrono::milliseconds wait) {
        std::string out;
        const auto deadline = Clock::now() + wait;
        while (Clock::now() < deadline) {
            pollfd fd{m_Fd, POLLIN, 0};
            // Waiting in slices of 50 ms lets the loop look at the deadline again, so a call may
            // overrun its wait by about one slice.
            if (::poll(&fd, 1, 50) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(m_Fd, buffer, sizeof buffer, 0);
            // Zero is an orderly close and a negative result is a reset; both count as closed.
            // Running out of time leaves m_Closed false, which is how callers tell the two apart.
            if (n <= 0) {
                m_Closed = true;
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    // The status of the first response, 0 when none came.
    int Status(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        const std::string head = ReadHead(wait);
        // The prefix is nine characters long, so parsing starts at the code: "HTTP/1.1 405 ..."
        // gives 405.
        return head.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(head.c_str() + 9) : 0;
    }
    bool Closed() const { return m_Closed; }

private:
    std::string ReadHead(std::chrono::milliseconds wait) {
        std::string out;
        const auto deadline = Clock::now() + wait;
        while (out.find("\r\n\r\n") == std::string::npos && Clock::now() < deadline) {
            pollfd fd{m_Fd, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0) {
                continue;
            }
            char c = 0;
            // Reading one byte at a time stops exactly after the blank line and leaves any body in
            // the socket for a later read.
            if (::recv(m_Fd, &c, 1, 0) <= 0) {
                m_Closed = true;
                break;
            }
            out.push_back(c);
        }
        return out;
    }

    int m_Fd = -1;
    bool m_Connected = false;
    // Set only by the reading methods; a failed Send does not change it.
    bool m_Closed = false;
};

std::string Envelope(const std::string& command) {
    // The command is inserted without escaping, so it must not contain quotes or backslashes.
    return R"({"mCommand":")" + command + R"(","mTimestamp":"1","mData":{}})";
}

std::string FormEncode(std::string_view text) {
    std::string out;
    // Unsigned, because std::isalnum is undefined for negative values and bytes above 127 may be
    // negative as plain char.
    for (const unsigned char c : text) {
        if (std::isalnum(c) != 0) {
            out.push_back(static_cast<char>(c));
        } else {
            // Room for the percent sign, two digits and the terminator. A '+' becomes %2B, which
            // matters because a bare '+' in a form body stands for a space.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string Post(const std::string& path, const std::string& body,
                 const std::string& extraHeaders = "") {
    // The length counts bytes of the already encoded body. Each extra header must bring its own
    // line ending, because the blank line that ends the head follows directly.
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nlib-encoding: libTavrikZip\r\n" +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

std::string ValidPost() {
    return Post("/time.action",
                "requestMsg=" + FormEncode(StringUtils::CompressString(Envelope("time"))));
}

// Short, so the cases that wait for it run quickly.
constexpr std::chrono::milliseconds kRequestTime{1000};

// The server in this process, on a free loopback port, serving on its own thread.
class ServerAbuseTest : public ::testing::Test {
protected:
    void SetUp() override {
        StringUtils::Reset();
        tavrik::StringUtilsSettings codec;
        // One MiB. The codec settings are shared by the process, so the test's own compressing and
        // the server's decoding both use them, and TearDown resets them.
        codec.maxInflatedBytes = std::size_t{1} << 20;
        StringUtils::Configure(codec);
        tavrik::GameServerDef def;
        // Port 0 lets the system pick a free one; Bind returns the number actually given, which
        // every connection then uses.
        def.port = 0;
        def.clock = [] { return std::int64_t{1700000000}; };
        def.log = [](std::string_view) {};
        def.requestTime = m_RequestTime;
        m_Server = std::make_unique<tavrik::GameServer>(def);
        m_Port = m_Server->Bind();
        m_Thread = std::thread([this] { m_Server->Run(); });
        while (!m_Server->IsRunning()) {
            std::this_thread::yield();
        }
        // The first answer comes once the workers have started.
        std::chrono::milliseconds took{};
        ASSERT_EQ(AnswerToValid(took), 200);
    }
    void TearDown() override {
        // Stop has to come before join, since the thread is inside Run until the server is told to
        // end.
        m_Server->Stop();
        m_Thread.join();
        StringUtils::Reset();
    }

    // The status a fresh connection gets for a valid request, and how long it took.
    int AnswerToValid(std::chrono::milliseconds& took) {
        // Taken before connecting, so the time includes any wait for the server to pick the
        // connection up.
        const auto start = Clock::now();
        Conn conn(m_Port);
        const int status = conn.Send(ValidPost()) ? conn.Status() : 0;
        took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        return status;
    }

    // Copied into the server definition in SetUp, so a derived fixture has to change it in its
    // constructor.
    std::chrono::milliseconds m_RequestTime = kRequestTime;
    std::unique_ptr<tavrik::GameServer> m_Server;
    int m_Port = 0;
    std::thread m_Thread;
};

TEST_F(ServerAbuseTest, HostileRequestsAreRefusedAndTheServerStaysUp) {
    // 200,000 bytes once inflated, well below the 1 MiB cap set in SetUp, so the size limit is not
    // what refuses it; the nesting is.
    const std::string deep =
        StringUtils::CompressString(std::string(100000, '[') + std::string(100000, ']'));
    // The bytes FF and FE never occur in UTF-8, while the rest of the envelope is well formed.
    const std::string notUtf8 =
        StringUtils::CompressString("{\"mCommand\":\"time\xff\xfe\",\"mTimestamp\":\"1\"}");
    // Requests are std::string because one contains NUL bytes. That one states its length, 8
    // binary bytes + 8 of text + 4 of line ends = 20, as it would otherwise be cut at the first
    // NUL.
    const struct {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        {"garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\xff garbage\r\n\r\n", 20), 400},
        {"no request line", "\r\n\r\n", 400},
        {"unknown method", "BREW /time.action HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET", "GET /time.action HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"PUT", "PUT /time.action HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405},
        {"DELETE", "DELETE /time.action HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"path traversal", "GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"encoded traversal", Post("/..%2F..%2Fetc%2Fpasswd.action", "requestMsg=x"), 404},
        {"unknown command", Post("/nothing.action", "requestMsg=x"), 404},
        {"non-UTF-8 path", Post("/ti\xffme.action", "requestMsg=x"), 404},
        {"non-UTF-8 envelope", Post("/time.action", "requestMsg=" + FormEncode(notUtf8)), 400},
        {"deep JSON", Post("/time.action", "requestMsg=" + FormEncode(deep)), 400},
        {"long head line",
         "POST /time.action HTTP/1.1\r\nX-Long: " + std::string(200000, 'a') + "\r\n\r\n", 400},
        {"bad length", "POST /time.action HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Conn conn(m_Port);
        ASSERT_TRUE(conn.Connected());
        // The result is ignored on purpose: the server may refuse and close before a long request
        // is fully sent, and the status is still what counts.
        conn.Send(c.request);
        const int status = conn.Status();
        if (c.status == 400) {
            // What exactly httplib calls a malformed head varies (400, 413, 414); any refusal
            // of the client's fault will do.
            EXPECT_GE(status, 400);
            EXPECT_LT(status, 500);
        } else {
            EXPECT_EQ(status, c.status);
        }
    }
    std::chrono::milliseconds took{};
    EXPECT_EQ(AnswerToValid(took), 200);
}

TEST_F(ServerAbuseTest, FloodsOfBodyAreCutOffAtTheLimit) {
    // The first case announces 104857600 bytes, which is 100 pieces of 1 MiB. The second announces
    // no total: each chunk is 10000 hex, or 65536, bytes, and no closing chunk is ever sent, so
    // the server has to stop by counting.
    const struct {
        const char* name;
        std::string head;
        std::string piece;  // sent over and over until the server answers
    } cases[] = {
        {"100 MB body",
         "POST /time.action HTTP/1.1\r\nHost: x\r\nlib-encoding: libTavrikZip\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 104857600\r\n\r\n",
         std::string(1 << 20, 'A')},
        {"chunked flood",
         "POST /time.action HTTP/1.1\r\nHost: x\r\nlib-encoding: libTavrikZip\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n",
         "10000\r\n" + std::string(0x10000, 'A') + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Conn conn(m_Port);
        ASSERT_TRUE(conn.Connected());
        // Atomic because this thread writes it while the sender reads it; the byte count below is
        // touched by the sender alone.
        std::atomic<bool> answered{false};
        std::size_t sent = 0;
        // Sending needs its own thread: a single one could block on a full socket buffer while the
        // answer waited to be read.
        std::thread sender([&] {
            if (!conn.Send(c.head)) {
                return;
            }
            while (!answered && sent < (std::size_t{100} << 20) && conn.Send(c.piece)) {
                sent += c.piece.size();
            }
        });
        const int status = conn.Status(std::chrono::seconds(20));
        // Set before the join, so the sender leaves its loop after the current piece even when no
        // answer came.
        answered = true;
        sender.join();
        EXPECT_EQ(status, 400);
    }
    std::chrono::milliseconds took{};
    EXPECT_EQ(AnswerToValid(took), 200);
}

// Slow clients that the server keeps waiting for, as it does for the default five seconds.
class SlowClientsTest : public ServerAbuseTest {
protected:
    // With the base fixture's one second the server would drop the hanging clients in the middle
    // of the test. Twenty seconds keeps them connected throughout.
    SlowClientsTest() { m_RequestTime = std::chrono::seconds(20); }
};

TEST_F(SlowClientsTest, ValidRequestsAreAnsweredAtOnceWhile200SlowClientsHang) {
    std::vector<std::unique_ptr<Conn>> hanging;
    for (int i = 0; i < 200; ++i) {
        auto conn = std::make_unique<Conn>(m_Port);
        ASSERT_TRUE(conn->Connected());
        // Half say nothing at all, half stop in the middle of their request head.
        if (i % 2 == 1) {
            conn->Send("POST /time.action HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        }
        // Kept in the vector because destroying a Conn closes its socket, which would free the
        // server from waiting.
        hanging.push_back(std::move(conn));
    }
    // Gives the server time to take up the silent connections before the timing starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < 3; ++i) {
        std::chrono::milliseconds took{};
        EXPECT_EQ(AnswerToValid(took), 200);
        // The answer itself takes milliseconds; a server whose workers the slow clients hold
        // takes as long as they hang on.
        EXPECT_LT(took.count(), 1000);
    }
    // They were all still held meanwhile.
    for (const auto& conn : hanging) {
        EXPECT_FALSE(conn->Ended());
    }
}

TEST_F(ServerAbuseTest, AClientThatTricklesItsHeadIsCutOff) {
    Conn idle(m_Port);
    Conn trickle(m_Port);
    ASSERT_TRUE(trickle.Send("POST /time.action HTTP/1.1\r\n"));
    const auto start = Clock::now();
    bool cut = false;
    // Twenty lines at 250 ms would last about 5 s, well past the limit of 1 s for the whole head,
    // so the loop should end early through the cut.
    for (int i = 0; i < 20 && !cut; ++i) {
        // One header line every 250 ms: each read is quick, only the whole head is slow.
        cut = !trickle.Send("X-Slow-" + std::to_string(i) + ": 1\r\n");
        // Serves as the pause between lines and also notices a close, returning early if one
        // happens.
        trickle.ReadUntilClosed(std::chrono::milliseconds(250));
        // A send can still succeed after the other side has closed, so what the read saw is
        // checked as well.
        cut = cut || trickle.Closed();
    }
    const auto took = Clock::now() - start;
    EXPECT_TRUE(cut);
    EXPECT_LT(took, 3 * kRequestTime);
    // This connection was opened first and has sent nothing. If it was cut during the loop, the
    // read returns at once.
    idle.ReadUntilClosed(3 * kRequestTime);
    EXPECT_TRUE(idle.Closed());
}

TEST(ServerProgramTest, ASecondServerOnAPortInUseFailsAtOnce) {
    nettest::ServerProcess first({});
    const std::string port = std::to_string(first.Port());
    const auto start = Clock::now();
    // Under `timeout`: a second server that does start would otherwise serve for ever.
    const fwtest::ProgramResult second =
        fwtest::RunProgram({"/usr/bin/timeout", "10", FRUVIA_SERVER_EXE, "--port", port});
    // The timeout program also exits with a nonzero code when it has to kill the server, so the
    // exit code alone would not prove a prompt failure; the elapsed time and the message do.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_NE(second.exitCode, 0);
    EXPECT_NE(second.output.find("Cannot listen on 127.0.0.1:" + port), std::string::npos)
        << second.output;
    EXPECT_EQ(second.output.find("listening"), std::string::npos) << second.output;
    // The first one still serves.
    Conn conn(first.Port());
    ASSERT_TRUE(conn.Send(ValidPost()));
    EXPECT_EQ(conn.Status(), 200);
}

}  // namespace
