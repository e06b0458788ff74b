/*
 * Downloads files from a loopback server into a temporary directory and checks both the callbacks
 * and what is left on disk. A download writes to its target path plus ".download", and the target
 * itself appears only on success. Transfers advance only while the client is polled, so the tests
 * wait in PumpUntil, and a listener on the event component is served by events.Update(). The
 * fixture supplies the server with its routes, the client and the directory, while a Record
 * gathers the callbacks of one download.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/event/EventComponent.h"
#include "framework/net/DownloadComponent.h"
#include "framework/net/HttpClient.h"
#include "framework/net/LoopbackServer.h"
#include "framework/net/NetTestUtil.h"
#include "support/TempDir.h"

namespace {

// Returns the exact bytes of the file. A file that cannot be opened gives an empty string, not an
// error, so callers compare against known contents.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every notice one download produced.
struct Record {
    int starts = 0;
    int updates = 0;
    int successes = 0;
    int failures = 0;
    std::int64_t total = 0;
    std::int64_t lastUpdate = 0;
    std::int64_t finalLength = 0;
    std::string message;
    // Starts as true so that the later EXPECT_FALSE passes only if onSuccess really ran and found
    // the temporary file gone.
    bool tempExistedAtSuccess = true;

    // The callbacks capture this record by pointer, so it must stay in place and outlive the
    // download. The temporary path is captured by copy and may be a temporary of the caller.
    fw::DownloadCallbacks Callbacks(const std::filesystem::path& temp) {
        fw::DownloadCallbacks c;
        c.onStart = [this](const fw::DownloadStartEventArgs& e) {
            ++starts;
            total = e.TotalLength();
        };
        c.onUpdate = [this](const fw::DownloadUpdateEventArgs& e) {
            ++updates;
            lastUpdate = e.CurrentLength();
        };
        c.onSuccess = [this, temp](const fw::DownloadSuccessEventArgs& e) {
            ++successes;
            finalLength = e.CurrentLength();
            // Looked up inside the callback because the moment matters: the rename must be
            // finished by the time success is announced, not merely by the end of the test.
            tempExistedAtSuccess = std::filesystem::exists(temp);
        };
        c.onFailure = [this](const fw::DownloadFailureEventArgs& e) {
            ++failures;
            message = e.ErrorMessage();
        };
        return c;
    }
};

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 300003 bytes with the tail below. The different last three letters make a body that lost
        // its end compare unequal, and the size is far above the 1000-byte limit used in the
        // failure test.
        m_Body = std::string(300000, 'a');
        m_Body += "end";
        m_Server.Http().Get("/file", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_Body, "application/octet-stream");
        });
        m_Server.Http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // Sends a first piece, then nothing until the server stops.
        m_Server.Http().Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t, httplib::DataSink& sink) {
                                                 const std::string piece(1024, 'p');
                                                 sink.write(piece.data(), piece.size());
                                                 // Returns only when the server is stopped, so during
                                                 // a test this download has one piece of 1024 bytes
                                                 // and no end.
                                                 m_Server.Hold();
                                                 sink.done();
                                                 return true;
                                             });
        });
        m_Server.Start();
    }

    fwtest::LoopbackServer m_Server;
    fw::HttpClient m_Client;
    fwtest::TempDir m_Dir;
    std::string m_Body;
};

TEST_F(DownloadTest, ACompleteFileAppearsAtItsPathOnlyAtTheEnd) {
    // Declared before the component that is given its address, so it is destroyed after it.
    fw::EventComponent events;
    fw::DownloadComponent downloads(m_Client, &events);
    struct Listener {
        int successes = 0;
        void On(fw::EventSender, const fw::DownloadSuccessEventArgs&) { ++successes; }
    } listener;
    events.Subscribe(fw::DownloadSuccessEventArgs::EventId(), &listener, &Listener::On);

    // Neither "sub" nor "folder" exists yet; the download has to create them.
    const auto path = m_Dir.Path() / "sub" / "folder" / "file.bin";
    // The suffix is added to the full name, giving file.bin.download, and does not replace the
    // extension.
    const auto temp = std::filesystem::path(path.string() + ".download");
    Record record;
    downloads.AddDownload(path, m_Server.Url("/file"), {}, record.Callbacks(temp));
    // AddDownload only queues the work; no callback may run before the client is polled.
    EXPECT_EQ(record.starts + record.successes + record.failures, 0);
    // The waiting count drops to 0 on failure as well as on success, so the checks below have to
    // tell the two apart.
    ASSERT_TRUE(fwtest::PumpUntil(m_Client, [&] { return downloads.WaitingCount() == 0; }));
    events.Update();

    EXPECT_EQ(record.failures, 0) << record.message;
    EXPECT_EQ(record.starts, 1);
    // How many pieces the body arrives in is not fixed, so only a lower bound is checked, along
    // with the last reported length.
    EXPECT_GE(record.updates, 1);
    EXPECT_EQ(record.lastUpdate, static_cast<std::int64_t>(m_Body.size()));
    EXPECT_EQ(record.successes, 1);
    EXPECT_EQ(record.total, static_cast<std::int64_t>(m_Body.size()));
    EXPECT_EQ(record.finalLength, static_cast<std::int64_t>(m_Body.size()));
    EXPECT_FALSE(record.tempExistedAtSuccess);
    EXPECT_EQ(ReadFile(path), m_Body);
    EXPECT_EQ(listener.successes, 1);
}

TEST_F(DownloadTest, AFailedDownloadLeavesTheOldFileAndNoPartialOne) {
    fw::DownloadComponentDef def;
    // The 404 reply is only 8 bytes long and stays under this limit, so that case fails by its
    // status, while /file fails by its size.
    def.maxBytes = 1000;
    fw::DownloadComponent downloads(m_Client, nullptr, def);
    const auto oldPath = m_Dir.Path() / "old.bin";
    { std::ofstream(oldPath) << "previous"; }
    // The first two cases aim at a file that already exists and the third at a path where nothing
    // does, so both "keep the old one" and "create none" are checked.
    const struct {
        const char* route;
        const char* file;
        const char* expected;
    } cases[] = {
        {"/missing", "old.bin", "HTTP 404"},
        {"/file", "old.bin", "larger than 1000 bytes"},
        {"/file", "fresh.bin", "larger than 1000 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " -> " + c.file);
        const auto path = m_Dir.Path() / c.file;
        Record record;
        downloads.AddDownload(path, m_Server.Url(c.route), {},
                              record.Callbacks(path.string() + ".download"));
        ASSERT_TRUE(fwtest::PumpUntil(m_Client, [&] { return downloads.WaitingCount() == 0; }));
        EXPECT_EQ(record.successes, 0);
        EXPECT_EQ(record.failures, 1);
        EXPECT_NE(record.message.find(c.expected), std::string::npos) << record.message;
        EXPECT_FALSE(std::filesystem::exists(path.string() + ".download"));
    }
    EXPECT_EQ(ReadFile(oldPath), "previous");
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "fresh.bin"));
}

TEST_F(DownloadTest, ARemovedDownloadStopsSilentlyAndDeletesItsPartialFile) {
    fw::DownloadComponent downloads(m_Client);
    const auto path = m_Dir.Path() / "file.bin";
    const auto temp = std::filesystem::path(path.string() + ".download");
    Record record;
    const int id =
        downloads.AddDownload(path, m_Server.Url("/trickle"), {}, record.Callbacks(temp));
    // Waits for an update and not for the end, since /trickle does not finish while the server
    // runs.
    ASSERT_TRUE(fwtest::PumpUntil(m_Client, [&] { return record.updates > 0; }));
    EXPECT_TRUE(std::filesystem::exists(temp));  // the first piece is on disk
    EXPECT_TRUE(downloads.RemoveDownload(id));
    // The id is no longer known after the first removal, so a second one reports false.
    EXPECT_FALSE(downloads.RemoveDownload(id));
    // Keeps polling after the removal so that a late callback, or a late write to the file, has a
    // chance to show up.
    for (int i = 0; i < 10; ++i) {
        m_Client.PollWait(5);
    }
    EXPECT_EQ(record.successes + record.failures, 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(DownloadTest, APathThatNamesNoFileIsAnErrorForTheCaller) {
    fw::DownloadComponent downloads(m_Client);
    // The bad path is thrown straight out of AddDownload, so the caller learns of it without
    // polling and without an onFailure callback.
    EXPECT_THROW(downloads.AddDownload("", m_Server.Url("/file")), std::invalid_argument);
    EXPECT_THROW(downloads.AddDownload(m_Dir.Path() / "", m_Server.Url("/file")),
                 std::invalid_argument);
}

}  // namespace
