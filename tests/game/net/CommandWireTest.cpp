/*
 * Sends one command over real HTTP to a loopback server and checks what arrived: path, header,
 * content type and the packed envelope. The route handler stores the request's parts in the
 * fixture, and the test reads them once the web client has nothing waiting. The reply is empty, so
 * the command itself stays in flight.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "framework/net/LoopbackServer.h"
#include "game/net/NetFixture.h"

namespace {

using tavrik::StringUtils;

// What a server receives for one command: a form POST to <base><command>.action with the header
// and the field requestMsg = Base64(gzip(envelope)), the gzip header carrying the marker.
class CommandWireTest : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        tavrik::StringUtilsSettings codec;
        // Set before anything is sent, so that the envelope is packed with these four bytes.
        codec.gzipMarker = {'A', 'B', 'C', 'D'};
        StringUtils::Configure(codec);
        m_Server.Http().Post(R"(/api/(\w+)\.action)",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 std::lock_guard lock(m_Mutex);
                                 m_Path = req.path;
                                 m_Header = req.get_header_value("lib-encoding");
                                 m_ContentType = req.get_header_value("Content-Type");
                                 m_RequestMsg = req.get_param_value("requestMsg");
                                 res.set_content("", "text/plain");
                             });
        m_Server.Start();
        m_Config.ServerUrl = m_Server.Url("/api/");
        tavrik::NetService::Instance().SetServerUrl("");
    }

    fwtest::LoopbackServer m_Server;
    // Guards the strings below: the handler writes them on a server thread while the test runs on
    // its own.
    std::mutex m_Mutex;
    std::string m_Path, m_Header, m_ContentType, m_RequestMsg;
};

TEST_F(CommandWireTest, ACommandIsAFormPostWithTheHeaderAndAMarkedGzipEnvelope) {
    nettest::Outcome outcome;
    auto nd = Send("findCondition", outcome);
    ASSERT_TRUE(RunUntil([&] { return m_Web->WaitingCount() == 0; }));
    std::lock_guard lock(m_Mutex);
    EXPECT_EQ(m_Path, "/api/findCondition.action");
    EXPECT_EQ(m_Header, "libTavrikZip");
    EXPECT_EQ(m_ContentType, "application/x-www-form-urlencoded");
    // "+", "/" and "=" of the Base64 text survive the form encoding.
    const std::vector<std::uint8_t> gzip = StringUtils::Base64DecodeBytes(m_RequestMsg);
    // A gzip header takes ten bytes, so this also keeps the range read below inside the buffer.
    ASSERT_GT(gzip.size(), 10u);
    // Bytes 4 to 7 are gzip's modification time field. It does not affect inflating, so the marked
    // text still decompresses below.
    EXPECT_EQ(std::string(gzip.begin() + 4, gzip.begin() + 8), "ABCD");
    const auto envelope = nlohmann::json::parse(StringUtils::DecompressString(m_RequestMsg));
    EXPECT_EQ(envelope["mCommand"], "findCondition");
    // The index travels as a decimal string; a reply must bring it back to match this request.
    EXPECT_EQ(envelope["mTimestamp"], std::to_string(nd->Index));
    EXPECT_EQ(envelope["mData"], nlohmann::json::object());
    // An empty reply queues nothing: the request waits for its time-out.
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_TRUE(tavrik::CommandService::Instance().IsInFlight("findCondition_" +
                                                              std::to_string(nd->Index)));
}

}  // namespace
