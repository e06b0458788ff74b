/*
 * Downloads a small file from a loopback server through the download service and checks the
 * callbacks, the file on disk and the record kept for it. It also checks that folder and file
 * names which are not plain single names are refused before a transfer starts. The service reaches
 * the download component through a global pointer, which the fixture sets and clears around each
 * test.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/net/DownloadComponent.h"
#include "framework/net/LoopbackServer.h"
#include "game/net/DownloadService.h"
#include "game/net/NetFixture.h"

namespace {

using tavrik::CallBackStatus;
using tavrik::DownloadService;

class DownloadServiceTest : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        m_Server.Http().Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("PNGDATA", "image/png");
        });
        m_Server.Start();
        DownloadService::Reset();
        m_Downloads = std::make_unique<fw::DownloadComponent>(*m_Client);
        tavrik::GameEntryBase::Download() = m_Downloads.get();
    }
    // The order matters: the service is reset while the component still exists, the global pointer
    // is cleared before the component is destroyed so that it does not dangle, and the component
    // goes before the base fixture, whose client it was built on.
    void TearDown() override {
        DownloadService::Reset();
        tavrik::GameEntryBase::Download() = nullptr;
        m_Downloads.reset();
        NetFixture::TearDown();
    }

    fwtest::LoopbackServer m_Server;
    std::unique_ptr<fw::DownloadComponent> m_Downloads;
};

TEST_F(DownloadServiceTest, AFileLandsInTheDownloadsFolderOfTheDataDirectory) {
    DownloadService& service = DownloadService::Instance();
    EXPECT_EQ(service.DownloadRoot(), m_Dir.Path() / "downloads");
    std::vector<CallBackStatus> statuses;
    const int id = service.AddDownload(
        "Pictures", "pic.png", m_Server.Url("/pic.png"), std::string("u"),
        [&](CallBackStatus s, const tavrik::DownloadData&) { statuses.push_back(s); });
    ASSERT_GT(id, 0);
    // Start and update are only steps on the way, so the wait ends at the first status that is
    // neither.
    ASSERT_TRUE(RunUntil([&] {
        return !statuses.empty() && statuses.back() != CallBackStatus::CALL_START &&
               statuses.back() != CallBackStatus::CALL_UPDATE;
    }));
    // Gives surplus callbacks time to arrive, so the exact list below would show them.
    Settle();
    EXPECT_EQ(statuses,
              (std::vector<CallBackStatus>{CallBackStatus::CALL_START, CallBackStatus::CALL_UPDATE,
                                           CallBackStatus::CALL_SUCCESS}));
    const auto path = m_Dir.Path() / "downloads" / "Pictures" / "pic.png";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "PNGDATA");
    const tavrik::DownloadData* data = service.Find(id);
    ASSERT_NE(data, nullptr);  // records stay after completion
    EXPECT_EQ(data->DownloadPath, path.string());
    // "PNGDATA" is 7 bytes long.
    EXPECT_EQ(data->CurrentLength, 7);
    EXPECT_EQ(data->TotalLength, 7);
}

TEST_F(DownloadServiceTest, NamesThatCouldLeaveTheDownloadsFolderAreRefused) {
    // Names are refused by form, not by where they end up: "a/b" and "sub/x.png" would stay inside
    // the folder but contain a separator. An absolute name such as "/etc" matters because
    // appending it to a std::filesystem path replaces the path instead of extending it.
    const struct {
        const char* folder;
        const char* file;
    } cases[] = {
        {"..", "x.png"},    {"a/../..", "x.png"}, {"/etc", "x.png"},  {"a/b", "x.png"},
        {"a\\b", "x.png"},  {"Pictures", ""},     {"Pictures", ".."}, {"Pictures", "../x"},
        {"Pictures", "/x"}, {"", "sub/x.png"},    {".", "x.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.file);
        int calls = 0;
        std::string message;
        const int id = DownloadService::Instance().AddDownload(
            c.folder, c.file, m_Server.Url("/pic.png"), {},
            [&](CallBackStatus s, const tavrik::DownloadData& d) {
                ++calls;
                EXPECT_EQ(s, CallBackStatus::CALL_FALIED);
                message = d.ErrorMessage;
            });
        // A refusal is reported inside AddDownload itself: the callback has already run once when
        // it returns 0, with no frames run in between.
        EXPECT_EQ(id, 0);
        EXPECT_EQ(calls, 1);
        EXPECT_NE(message.find("AddDownload: bad"), std::string::npos) << message;
    }
    EXPECT_EQ(m_Downloads->WaitingCount(), 0u);
    // This is where the first case would land: downloads/../x.png is x.png in the data directory.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "x.png"));
}

}  // namespace
