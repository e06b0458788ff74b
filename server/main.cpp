// fruvia-server: the game's own server for development and tests. See GameServer.h for the
// protocol; --help for the options.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

#include "framework/app/CommandLine.h"
#include "game/util/StringUtils.h"
#include "server/GameServer.h"
#include "server/ServerConditions.h"

namespace {

// The server's files (the default conditions) sit beside the program in the build tree, and in
// share/fruvia/server/ of the prefix it is installed into.
std::filesystem::path DefaultConditionsFile() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir = ec ? std::filesystem::current_path() : exe.parent_path();
    const std::filesystem::path installed = dir / FRUVIA_SERVER_INSTALLED_DATA / "conditions.json";
    if (!std::filesystem::exists(dir / "conditions.json") && std::filesystem::exists(installed)) {
        return installed.lexically_normal();
    }
    return dir / "conditions.json";
}

}  // namespace

int main(int argc, char** argv) {
    tavrik::GameServerDef def;
    std::filesystem::path conditionsFile;
    std::int64_t fixedTime = -1;
    CLI::App app("fruvia-server: the game's own server for development and tests.",
                 "fruvia-server");
    fw::StyleHelp(app, 22);
    app.add_option("--host", def.host, "address to listen on (default 127.0.0.1)")
        ->type_name("ADDRESS");
    app.add_option("--port", def.port, "port to listen on, 0 for any free one (default 8765)")
        ->type_name("PORT")
        ->check(fw::WholeNumber(0, 65535));
    app.add_option("--conditions", conditionsFile,
                   "condition id -> value for findCondition, a JSON object (default: "
                   "conditions.json of the program)")
        ->type_name("FILE");
    app.add_option("--fixed-time", fixedTime,
                   "answer \"time\" with this Unix time instead of the clock (tests)")
        ->type_name("SECS")
        ->check(fw::WholeNumber<std::int64_t>(0));
    app.footer(
        "Prints \"fruvia-server listening on ADDRESS:PORT\" once it accepts requests, then one "
        "line\nper request. Stops cleanly on SIGINT or SIGTERM.");
    const fw::ParseOutcome parsed = fw::ParseCommandLine(app, argc, argv);
    if (!parsed.run) {
        std::fputs((parsed.message + "\n").c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    const bool conditionsGiven = app.count("--conditions") > 0;
    if (fixedTime >= 0) {
        def.clock = [fixedTime] { return fixedTime; };
    }

    try {
        if (!conditionsGiven) {
            conditionsFile = DefaultConditionsFile();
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
