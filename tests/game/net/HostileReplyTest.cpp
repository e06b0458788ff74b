/*
 * Feeds the real client stack replies that are broken at every layer, from the TCP connection up
 * to the time value, and checks that each request fails cleanly. A Kind pairs a name with a way to
 * answer; Serve turns the names into routes of a loopback server, while kinds with raw bytes get a
 * RawPeer. Ask points the client at one of them, sends a command and runs the loop until it has
 * ended. After all kinds, one valid reply shows that the same path can succeed.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "framework/net/LoopbackServer.h"
#include "game/net/CommandHandler.h"
#include "game/net/NetFixture.h"
#include "game/net/NetJson.h"

namespace {

using tavrik::CallBackStatus;
using tavrik::CommandHandler;
using tavrik::StringUtils;

// The valid reply's time: 2026-12-23 01:15:00 in UTC+8.
constexpr std::int64_t kValidTime = 1'766'423'700;

// A gzip stream that inflates to `inflated` zero bytes, built without holding them.
std::string GzipBomb(std::size_t inflated) {
    z_stream z{};
    // Window bits 31 means the largest window, 15, plus 16 for a gzip header and trailer.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    const std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> out(1 << 16);
    std::string gz;
    for (std::size_t left = inflated; left > 0 || z.avail_in > 0;) {
        const std::size_t chunk = std::min(left, zeros.size());
        // zlib's field is not const, but deflate does not write to its input, so one block of
        // zeros serves all rounds.
        z.next_in = const_cast<unsigned char*>(zeros.data());
        z.avail_in = static_cast<uInt>(chunk);
        left -= chunk;
        // The round that takes the last input also ends the stream. For 1 GiB in blocks of 1 MiB
        // that is round 1024.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            // A completely filled output buffer may mean that more is pending, so deflate is
            // repeated until it leaves room; by then the whole chunk has been consumed.
            deflate(&z, flush);
            gz.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH) {
            break;
        }
    }
    deflateEnd(&z);
    // Deflate shrinks zeros by at most about 1000 to 1, so 1 GiB becomes roughly 1 MiB before
    // Base64. That is under the client's reply limit of 8 MiB, so the download size alone does not
    // stop it.
    return StringUtils::Base64Encode(gz);
}

// A TCP peer that answers every connection with fixed bytes (maybe none) and hangs up: the
// replies no HTTP server library would send.
class RawPeer {
public:
    explicit RawPeer(std::string answer) : m_Answer(std::move(answer)) {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the system chooses one, and getsockname reads it back.
        bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_Socket, 8);
        socklen_t size = sizeof address;
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_Port = ntohs(address.sin_port);
        // Started after listen, so a client that connects before the first accept waits in the
        // backlog.
        m_Thread = std::thread([this] {
            while (!m_Stop) {
                const int peer = accept(m_Socket, nullptr, nullptr);
                // Reached when the destructor shuts the listening socket down, which ends the
                // thread.
                if (peer < 0) {
                    return;
                }
                char buffer[4096];
                // Waits for the request, so the hang-up comes after it was sent.
                (void)recv(peer, buffer, sizeof buffer, 0);
                // The client may already have gone; MSG_NOSIGNAL turns that into an ignored error
                // instead of a signal that would end the test program.
                if (!m_Answer.empty()) {
                    (void)send(peer, m_Answer.data(), m_Answer.size(), MSG_NOSIGNAL);
                }
                close(peer);
            }
        });
    }
    ~RawPeer() {
        m_Stop = true;
        // Setting m_Stop does not wake a thread blocked in accept; the shutdown does, and the join
        // then returns.
        shutdown(m_Socket, SHUT_RDWR);
        close(m_Socket);
        m_Thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/"; }

private:
    std::string m_Answer;
    int m_Socket = -1;
    int m_Port = 0;
    // Written by the destructor and read by the peer's thread, hence atomic.
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

// How the fake server answers one kind of reply, given the request's command and index.
using Answer = std::function<void(const std::string& command, const std::string& stamp,
                                  httplib::Response& res)>;

// The name doubles as the first part of the route, so it must consist of letters, digits and
// underscores.
struct Kind {
    const char* name;
    Answer answer;
    // Only the time reply reads its value; the other kinds break every reply.
    bool timeOnly = false;
    // Answered by a raw peer instead (bytes sent before hanging up).
    const char* raw = nullptr;
};

// The envelope the server wraps around mData, keyed like the request ("time" by its name
// alone: its replies carry no index).
std::string Envelope(const std::string& command, const std::string& stamp,
                     const std::string& data) {
    // For findCondition with index 7 this adds ,"mTimestamp":"7" after the command; for time it
    // adds nothing, whatever stamp is passed.
    const std::string key = command == "time" ? std::string() : R"(,"mTimestamp":")" + stamp + "\"";
    return R"({"responseMsg":{"mCommand":")" + command + "\"" + key + R"(,"mData":)" + data + "}}";
}

void Reply(httplib::Response& res, const std::string& body) {
    res.set_content(body, "text/plain");
}

// Wraps a maker of plain text so that its result is sent compressed. The maker is captured by
// value because the answer outlives this call.
Answer Packed(std::function<std::string(const std::string&, const std::string&)> make) {
    return [make](const std::string& command, const std::string& stamp, httplib::Response& res) {
        Reply(res, StringUtils::CompressString(make(command, stamp)));
    };
}

// The value is pasted in as raw JSON, so a text needs its own quotes and a bare number stays a
// number.
Answer TimeValue(const std::string& value) {
    return Packed([value](const std::string& command, const std::string& stamp) {
        return Envelope(command, stamp, R"({"mError":0,"mValue":)" + value + "}");
    });
}

// A fake game server, one route per kind, and the real client stack: every hostile reply must
// end in one failed callback, leave the clock and the server switches alone, and keep memory
// bounded. One valid reply at the end proves the route works and sets the clock.
class HostileReplyTest : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        m_Config.WebRequestTimeout = 0.4f;
        // Short enough that the slow and trickling kinds run into it, which also keeps the whole
        // test short.
        m_Web->SetTimeout(0.4f);
        // 8 MiB, below the 20 MiB body that one kind sends.
        m_Web->SetMaxReplyBytes(std::int64_t{8} << 20);
    }

    void TearDown() override {
        // The route handler captures this and reads m_Answers, so the server stops before anything
        // it uses is taken down.
        m_Server.Stop();
        NetFixture::TearDown();
    }

    void Serve(const std::vector<Kind>& kinds) {
        for (const Kind& kind : kinds) {
            // Filled before Start, because the server's threads read the map without a lock.
            m_Answers[kind.name] = kind.answer;
        }
        m_Server.Http().Post(
            R"(/(\w+)/(\w+)\.action)", [this](const httplib::Request& req, httplib::Response& res) {
                // The index is taken out of the packed request, so that a reply can carry the
                // stamp the client waits for and be wrong in one other respect.
                const std::string stamp = nettest::RequestIndex(req.get_param_value("requestMsg"));
                m_Answers.at(req.matches[1])(req.matches[2], stamp, res);
            });
        m_Server.Start();
    }

    // Sends the request to `base`; the answer of the command ends in `status` (nothing when
    // no callback came).
    std::optional<CallBackStatus> Ask(const std::string& command, const std::string& base) {
        m_Config.ServerUrl = base;
        tavrik::NetService::Instance().SetServerUrl("");
        // Stays empty when no callback comes, which the caller's comparison with a failed status
        // also rejects.
        std::optional<CallBackStatus> status;
        int calls = 0;
        if (command == "time") {
            CommandHandler::Instance().RequestTime([&](CallBackStatus s) {
                status = s;
                ++calls;
            });
        } else {
            CommandHandler::Instance().RequestCondition(
                [&](CallBackStatus s, std::int32_t, const std::vector<tavrik::TKCondition>& list) {
                    status = s;
                    // Adds up whatever condition lists are delivered; after hostile replies the
                    // sum has to remain zero.
                    m_Conditions += list.size();
                    ++calls;
                });
        }
        // Replies dropped for not matching can only end by the command service's time-out.
        RunUntil([&] { return calls > 0 || m_Web->WaitingCount() == 0; });
        Advance(1000);
        RunUntil([&] { return calls > 0; });
        // Keeps the loop going after the first callback, so that a second one for the same request
        // would be counted.
        Settle(5);
        EXPECT_LE(calls, 1) << "one callback per request";
        return status;
    }

    // On Linux this is in kilobytes and is a high-water mark that does not fall, so a short spike
    // remains visible. It covers the whole process, fake server included.
    static long PeakKilobytes() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    fwtest::LoopbackServer m_Server;
    std::map<std::string, Answer> m_Answers;
    std::size_t m_Conditions = 0;
};

TEST_F(HostileReplyTest, NoHostileReplyCrashesChangesStateOrSetsTheClock) {
    // Built once and before the first memory reading, so that making it does not count as growth.
    const std::string bomb = GzipBomb(std::size_t{1} << 30);
    const std::vector<Kind> kinds = {
        {"empty", [](auto&, auto&, auto& res) { Reply(res, ""); }},
        {"html",
         [](auto&, auto&, auto& res) {
             res.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
         }},
        {"notfound", [](auto&, auto&, auto& res) { res.status = 404; }},
        {"servererror",
         [](auto& c, auto& s, auto& res) {
             // The body would be a valid time answer, so the status alone has to make it fail.
             res.status = 500;
             Reply(res, StringUtils::CompressString(
                            Envelope(c, s, R"({"mError":0,"mValue":"1766423700"})")));
         }},
        {"base64garbage", [](auto&, auto&, auto& res) { Reply(res, "*** not base64 ***"); }},
        {"notgzip",
         [](auto&, auto&, auto& res) { Reply(res, StringUtils::Base64Encode("not gzip at all")); }},
        {"truncated",
         [](auto& c, auto& s, auto& res) {
             auto bytes = StringUtils::Base64DecodeBytes(
                 StringUtils::CompressString(Envelope(c, s, R"({"mError":0,"mValue":"1"})")));
             // A gzip stream ends in eight bytes of checksum and length. Removing six leaves the
             // compressed data whole, so only a reader that insists on the trailer notices.
             bytes.resize(bytes.size() - 6);
             Reply(res, StringUtils::Base64EncodeBytes(bytes));
         }},
        {"gzipbomb", [&bomb](auto&, auto&, auto& res) { Reply(res, bomb); }},
        {"body20mb", [](auto&, auto&, auto& res) { Reply(res, std::string(20 << 20, 'A')); }},
        {"deepnesting", Packed([](auto& c, auto& s) {
             // Deep enough to overflow the stack of a parser that recurses without a limit.
             return Envelope(c, s, std::string(100000, '[') + std::string(100000, ']'));
         })},
        {"notjson", Packed([](auto&, auto&) { return std::string("<html>not json</html>"); })},
        {"notobject", Packed([](auto&, auto&) { return std::string("[1,2,3]"); })},
        {"noresponse", Packed([](auto&, auto&) { return std::string(R"({"other":{}})"); })},
        {"nodata", Packed([](auto& c, auto& s) {
             // The command and index match the request, so the reply reaches its handler and fails
             // for want of mData.
             return R"({"responseMsg":{"mCommand":")" + c + R"(","mTimestamp":")" + s + "\"}}";
         })},
        {"nocommand", Packed([](auto&, auto& s) {
             return R"({"responseMsg":{"mTimestamp":")" + s + R"(","mData":{"mError":0}}})";
         })},
        {"othercommand", Packed([](auto&, auto& s) { return Envelope("login", s, "{}"); })},
        {"wrongtimestamp",
         Packed([](auto& c, auto&) { return Envelope(c, "99999", R"({"mError":0})"); })},
        {"datatext", Packed([](auto& c, auto& s) { return Envelope(c, s, R"("text")"); })},
        {"servererrorcode", Packed([](auto& c, auto& s) {
             // The value is plausible, so a client that skipped mError would set the clock from
             // it.
             return Envelope(c, s, R"({"mError":7,"mValue":"1766423700"})");
         })},
        {"nantoken", Packed([](auto& c, auto& s) {
             // NaN is not a JSON token, so the whole text has to be refused.
             return Envelope(c, s, R"({"mError":NaN,"mValue":NaN,"mList":[NaN]})");
         })},
        {"nonutf8", Packed([](auto& c, auto& s) {
             // The bytes FF, FE and 80 are not valid UTF-8 and sit inside a JSON string that is
             // otherwise well formed.
             return Envelope(c, s, "{\"mError\":0,\"mValue\":\"17\xff\xfe\x80\"}");
         })},
        {"slow",
         [](auto& c, auto& s, auto& res) {
             // 1.5 seconds against a time-out of 0.4, followed by an answer that would have been
             // valid: a late reply must not set the clock.
             std::this_thread::sleep_for(std::chrono::milliseconds(1500));
             Reply(res, StringUtils::CompressString(
                            Envelope(c, s, R"({"mError":0,"mValue":"1766423700"})")));
         }},
        {"trickle",
         [](auto&, auto&, auto& res) {
             res.set_chunked_content_provider(
                 "text/plain", [](std::size_t, httplib::DataSink& sink) {
                     // One byte every half second without an end; data keeps arriving, yet the
                     // request still has to be given up.
                     std::this_thread::sleep_for(std::chrono::milliseconds(500));
                     return sink.write("A", 1);
                 });
         }},
        {"redirectloop",
         [](auto&, auto&, auto& res) { res.set_redirect("/redirectloop/time.action"); }},
        {"closed", nullptr, false, ""},
        {"notHttp", nullptr, false, "SSH-2.0-OpenSSH_9.2\r\n"},
        {"shortbody", nullptr, false,
         "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nContent-Type: text/plain\r\n\r\nH4sIAAAA"},
        // Well formed, but no time a server could have sent.
        {"timetext", TimeValue(R"("yesterday")"), true},
        {"timenumber", TimeValue("1766423700"), true},
        {"timehuge", TimeValue(R"("99999999999999999999")"), true},
        {"timeint64max", TimeValue(R"("9223372036854775807")"), true},
        {"timeint64min", TimeValue(R"("-9223372036854775808")"), true},
        {"timenegative", TimeValue(R"("-1000")"), true},
        {"timefarfuture", TimeValue(R"("253402300799")"), true},
        {"timefraction", TimeValue(R"("1766423700.5")"), true},
        {"timeempty", TimeValue(R"("")"), true},
    };
    std::vector<Kind> served = kinds;
    // Served but kept out of kinds, because the loop below expects failure from all it visits.
    served.push_back({"valid", TimeValue("\"" + std::to_string(kValidTime) + "\"")});
    Serve(served);

    // The switches a server answer could alter are noted first and compared after the loop.
    const bool showAllLog = m_Config.ShowAllLog;
    const bool debugCheat = m_Config.IsDebugCheat;
    const bool skipAd = m_Config.SkipAd;
    const long peakBefore = PeakKilobytes();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<RawPeer> raw;
        std::string base = m_Server.Url(std::string("/") + kind.name + "/");
        if (kind.raw != nullptr) {
            // Owned by the outer loop's body, so one peer lives through both commands of its kind.
            raw = std::make_unique<RawPeer>(kind.raw);
            base = raw->Url();
        }
        for (const char* command : {"time", "findCondition"}) {
            if (kind.timeOnly && std::string(command) != "time") {
                continue;
            }
            SCOPED_TRACE(command);
            // For time, the wrongtimestamp kind fails because its data has no mValue, as Envelope
            // leaves the stamp out; for findCondition it fails because the index does not match.
            EXPECT_EQ(Ask(command, base), CallBackStatus::CALL_FALIED);
            EXPECT_FALSE(tavrik::GMTimeUtils::IsNetTime());
            if (tavrik::GMTimeUtils::IsNetTime()) {
                // Reported once; the next kinds start from a clock without server time again.
                tavrik::GMTimeUtils::Reset([this] {
                    return std::chrono::steady_clock::now().time_since_epoch() + m_Offset;
                });
            }
        }
    }
    EXPECT_EQ(m_Conditions, 0u);
    EXPECT_EQ(m_Config.ShowAllLog, showAllLog);
    EXPECT_EQ(m_Config.IsDebugCheat, debugCheat);
    EXPECT_EQ(m_Config.SkipAd, skipAd);
    // Requests whose replies were dropped must have been cleared by the time-out as well.
    EXPECT_EQ(tavrik::CommandService::Instance().InFlightCount(), 0u);
    // A bomb or a body held whole would show here by hundreds of megabytes.
    EXPECT_LT(PeakKilobytes() - peakBefore, 200 * 1024) << "peak memory grew by kilobytes";

    // Same client and same route pattern as before, so the earlier failures came from the replies
    // and not from a broken set-up.
    EXPECT_EQ(Ask("time", m_Server.Url("/valid/")), CallBackStatus::CALL_SUCCESS);
    ASSERT_TRUE(tavrik::GMTimeUtils::IsNetTime());
    // The clock runs on while Ask finishes, so the seconds may lie a little past the value sent.
    EXPECT_NEAR(static_cast<double>(tavrik::GMTimeUtils::CurrentTimeMillis() / 1000),
                static_cast<double>(kValidTime), 5.0);
}

}  // namespace
