#include <cstdio>
#include <exception>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "game/shell/GameEntry.h"

int main(int argc, char** argv) {
    fw::AppOptions options;
    fw::ParseOutcome parsed =
        fw::ParseAppOptions(argc, argv, options, tavrik::GameEntry::ExtraOptions());
    if (!parsed.run) {
        std::fputs((parsed.message + "\n").c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    try {
        fw::App app(options);
        app.Init();
        tavrik::GameEntry entry(app);
        entry.Start();
        return app.Run();
    } catch (const std::exception& e) {
        fw::Log::Error(std::string("Fruvia cannot start: ") + e.what());
        return 1;
    }
}
