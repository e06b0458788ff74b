// fruvia-server: the game's own server for development and tests. See GameServer.h for the
// protocol; --help for the options.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "game/util/StringUtils.h"
#include "server/GameServer.h"
#include "server/ServerConditions.h"

namespace {

constexpr const char* kUsage =
    "Usage: fruvia-server [--host ADDRESS] [--port PORT] [--conditions FILE]\n"
    "  --host ADDRESS     address to listen on (default 127.0.0.1)\n"
    "  --port PORT        port to listen on, 0 for any free one (default 8765)\n"
    "  --conditions FILE  JSON object of condition id -> value for findCondition\n"
    "                     (default: conditions.json beside the program)\n"
    "  --fixed-time SECS  answer \"time\" with this Unix time instead of the clock (tests)\n"
    "Prints \"fruvia-server listening on ADDRESS:PORT\" once it accepts requests, then one line\n"
    "per request. Stops cleanly on SIGINT or SIGTERM.\n";

std::filesystem::path ProgramDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

bool ParsePort(std::string_view text, int& port) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return !text.empty() && ec == std::errc{} && ptr == text.data() + text.size() && port >= 0 &&
           port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    tavrik::GameServerDef def;
    std::filesystem::path conditionsFile;
    bool conditionsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--host" && hasValue) {
            def.host = argv[++i];
        } else if (arg == "--port" && hasValue) {
            if (!ParsePort(argv[++i], def.port)) {
                std::fprintf(stderr, "fruvia-server: bad port '%s' (0 to 65535)\n", argv[i]);
                return 2;
            }
        } else if (arg == "--fixed-time" && hasValue) {
            std::int64_t fixed = 0;
            const std::string_view text = argv[++i];
            const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), fixed);
            if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size() ||
                fixed < 0) {
                std::fprintf(stderr, "fruvia-server: bad time '%s'\n", argv[i]);
                return 2;
            }
            def.clock = [fixed] { return fixed; };
        } else if (arg == "--conditions" && hasValue) {
            conditionsFile = argv[++i];
            conditionsGiven = true;
        } else {
            std::fprintf(stderr, "fruvia-server: unknown or incomplete option '%s'\n%s", argv[i],
                         kUsage);
            return 2;
        }
    }

    try {
        if (!conditionsGiven) {
            conditionsFile = ProgramDir() / "conditions.json";
        }
        if (conditionsGiven || std::filesystem::exists(conditionsFile)) {
            def.conditions = tavrik::ServerConditions::Load(conditionsFile);
        } else {
            std::fprintf(stderr,
                         "fruvia-server: no conditions file at '%s'; findCondition "
                         "answers an empty list\n",
                         conditionsFile.string().c_str());
        }
        // Envelopes are small; a request may not inflate past 1 MiB.
        tavrik::StringUtilsSettings codec = tavrik::StringUtils::Settings();
        codec.maxInflatedBytes = std::size_t{1} << 20;
        tavrik::StringUtils::Configure(codec);

        // SIGINT and SIGTERM are taken by one waiting thread, never by a handler that
        // interrupts the server's threads; every thread inherits this mask.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        sigaddset(&stopSignals, SIGUSR1);  // sent by main to end the waiter
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

        tavrik::GameServer server(def);
        const int port = server.Bind();
        std::atomic<bool> finished{false};
        std::thread waiter([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            if (signal != SIGUSR1) {
                std::fprintf(stdout, "fruvia-server: stopping (%s)\n",
                             signal == SIGINT ? "SIGINT" : "SIGTERM");
                std::fflush(stdout);
            }
            // Stop() does nothing before the accept loop runs; repeat until Run() returned.
            while (!finished.load()) {
                server.Stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        std::fprintf(stdout, "fruvia-server listening on %s:%d\n", def.host.c_str(), port);
        std::fflush(stdout);
        const bool ran = server.Run();
        finished = true;
        pthread_kill(waiter.native_handle(), SIGUSR1);
        waiter.join();
        return ran ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fruvia-server: %s\n", e.what());
        return 1;
    }
}
