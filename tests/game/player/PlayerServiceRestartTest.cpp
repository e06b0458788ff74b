/*
 * Forks a child that plays through PlayerService on a real database file, then kills it with
 * SIGKILL and checks that a new connection and a new service in the parent see the same records.
 * The child sends its stored JSON texts through a pipe once the commit has succeeded, so the
 * parent has an exact reference to compare with the file. Both sides walk kKeys in the same order,
 * because the pipe carries sizes and texts but no key names. The parent opens the database only
 * after it has reaped the child.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "PlayerTestSupport.h"
#include "support/TempDir.h"

namespace {

using tavrik::GameEntryBase;
using tavrik::PlayerService;

// The order is part of the pipe protocol: the child writes the texts in this order and the parent
// assigns them to keys by position.
constexpr std::array<const char*, 5> kKeys = {"UsetData", "WeaponData", "RedPointData",
                                              "PlayerTimeData", "PlayerFruitData"};

// Reads exactly `size` bytes; false when the pipe closed first.
bool ReadAll(int fd, char* data, std::size_t size) {
    // A pipe may deliver less than was asked for, so the loop goes on until the rest has arrived.
    // A size of 0 succeeds without reading, which lets an empty text through.
    while (size > 0) {
        const ssize_t n = read(fd, data, size);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void WriteAll(int fd, const std::string& text) {
    // The length goes first in native byte order, which is enough because both ends are the same
    // program on the same machine.
    const std::uint32_t size = static_cast<std::uint32_t>(text.size());
    if (write(fd, &size, sizeof size) != static_cast<ssize_t>(sizeof size) ||
        write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        // _exit skips the exit handlers and stream buffers inherited from the parent. The codes 3,
        // 4 and 5 tell a failed write, a failed commit and an exception apart in the wait status.
        _exit(3);
    }
}

// The child: plays a little through the service on the database file, lets the frame's commit
// make it durable, reports the stored texts and waits to be killed. It never returns.
[[noreturn]] void RunChild(const std::filesystem::path& file, int out) {
    // An exception must not leave this function, or the forked child would unwind into the test
    // runner and carry on as a second copy of it.
    try {
        fw::SettingsDatabase db(file);
        fw::SettingComponent setting(db);
        fw::PreferenceStore preferences(db);
        fw::DataTableComponent tables;
        tavrik::DataTableExtension::RegisterDataRowTypes(tables);
        auto& rewards = tables.CreateDataTable<tavrik::GMOnLineRewardInfo>();
        tavrik::GMOnLineRewardInfo row;
        // The parent later expects this id and the 300 seconds from the stored record; it
        // registers no data tables of its own.
        row.FromJson({{"Id", 1}, {"CountDownTime", 300}});
        rewards.AddDataRow(std::move(row));
        tavrik::GMConfigComponent config;
        GameEntryBase::Init();
        GameEntryBase::Setting() = &setting;
        GameEntryBase::DataTable() = &tables;
        GameEntryBase::GmConfig() = &config;

        PlayerService& service = PlayerService::Instance();
        service.InitData();
        service.AddFeiLiaoCount(23);
        service.AddTreeLevel(2);
        service.AddHammerNum(4);
        service.SetBestScore(9876);
        service.ComboAchieve(6);
        service.RefreshSignData();
        service.GetOnLineReward();
        service.SetRedPointOnlineReward(true);
        tavrik::PlayerFruitData bag;
        // Five pieces of fruit 2 plus the one added below give the 6 that the parent looks for in
        // the text.
        bag.MyFruit = {{2, 5}};
        service.SetPlayerFruitData(bag);
        service.ChangeFruitNum(2, 1);
        // The end of the frame.
        if (!setting.Commit()) {
            _exit(4);
        }
        for (const char* key : kKeys) {
            // An absent record is sent as an empty text. The parent reads an absent one as
            // "(absent)", so a record missing on both sides still fails the comparison.
            WriteAll(out, setting.GetObjectJson(key).value_or(""));
        }
    } catch (...) {
        _exit(5);
    }
    // Killed here, with the stores still open and nothing shut down.
    for (;;) {
        pause();
    }
}

TEST(PlayerServiceRestartTest, RecordsSurviveAKilledProcess) {
    fwtest::TempDir dir;
    const std::filesystem::path file = dir.Path() / "fruvia.db";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        RunChild(file, fds[1]);
    }
    // The parent must drop its copy of the write end. Otherwise a child that died early would
    // never produce end of file, and ReadAll would block forever.
    close(fds[1]);
    std::map<std::string, std::string> written;
    bool complete = true;
    for (const char* key : kKeys) {
        std::uint32_t size = 0;
        if (!ReadAll(fds[0], reinterpret_cast<char*>(&size), sizeof size)) {
            complete = false;
            break;
        }
        std::string text(size, '\0');
        if (!ReadAll(fds[0], text.data(), size)) {
            complete = false;
            break;
        }
        written[key] = text;
    }
    close(fds[0]);
    // The child pauses forever after reporting, so the kill has to come before waitpid. If it has
    // already exited, it is still an unreaped process and its exit status is kept.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checked only after the child is reaped, so a failure here leaves no process behind and can
    // print the wait status.
    ASSERT_TRUE(complete) << "the child stopped early, status " << status;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // A fresh process's view: a new database connection and a new service.
    PlayerService::Reset();
    GameEntryBase::Init();
    fw::SettingsDatabase db(file);
    EXPECT_FALSE(db.MovedAsideFile().has_value());
    fw::SettingComponent setting(db);
    for (const char* key : kKeys) {
        EXPECT_EQ(setting.GetObjectJson(key).value_or("(absent)"), written[key]) << key;
    }
    tavrik::GMConfigComponent config;
    GameEntryBase::Setting() = &setting;
    GameEntryBase::GmConfig() = &config;
    PlayerService& service = PlayerService::Instance();
    service.InitData();
    // The child added 23 to a starting 100. Likewise the tree level is 1 + 2 and the hammer count
    // 1 + 4.
    EXPECT_EQ(service.UserData().mFeiLiaoCount, 123);
    EXPECT_EQ(service.UserData().mTreeLevel, 3);
    EXPECT_EQ(service.UserData().bestScore, 9876);
    EXPECT_TRUE(service.UserData().hasComboSix);
    EXPECT_EQ(service.WeaponData().hammerNum, 5);
    EXPECT_TRUE(service.RedPointData().isCanGetOnlineReward);
    EXPECT_TRUE(service.RedPointData().isCanGiveManure);
    EXPECT_EQ(service.PlayerTimeData().currentSignDay, 1);
    EXPECT_EQ(service.PlayerTimeData().currentOnLineRewardID, 1);
    EXPECT_EQ(service.PlayerTimeData().lastOnLineCountDown, 300);
    EXPECT_FALSE(service.PlayerTimeData().lastSignTime.empty());
    // Nothing loads the fruit bag, but its text is there.
    EXPECT_EQ(service.PlayerFruitData(), nullptr);
    EXPECT_NE(written["PlayerFruitData"].find(R"("FruitNums":6)"), std::string::npos);
    // Loading rewrites the records unchanged.
    EXPECT_EQ(*setting.GetObjectJson("UsetData"), written["UsetData"]);
    EXPECT_EQ(*setting.GetObjectJson("WeaponData"), written["WeaponData"]);
    PlayerService::Reset();
    // The registry still points at the local setting and config objects, so it is cleared before
    // they go out of scope.
    GameEntryBase::Init();
}

}  // namespace
