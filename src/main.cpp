/*
 * Parses the command line, checks the language option, then builds the app and the game entry and
 * runs the main loop. The exit code is the parser's own, 2 for a bad language option, 1 for a
 * caught exception, or else what Run() returns.
 */
#include <cstdio>
#include <exception>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "game/shell/GameEntry.h"
#include "game/shell/LanguageChoice.h"

int main(int argc, char** argv) {
    fw::AppOptions options;
    fw::ParseOutcome parsed =
        fw::ParseAppOptions(argc, argv, options, tavrik::GameEntry::ExtraOptions());
    if (!parsed.run) {
        std::fputs((parsed.message + "\n").c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    if (const std::string error = tavrik::LanguageChoice::OptionError(options.extra);
        !error.empty()) {
        std::fputs(("fruvia: " + error + "\n").c_str(), stderr);
        return 2;
    }
    try {
        fw::App app(options);
        app.Init();
        // Declared after app, so it is destroyed first and app outlives it.
        tavrik::GameEntry entry(app);
        entry.Start();
        return app.Run();
    } catch (const std::exception& e) {
        fw::Log::Error(std::string("Fruvia cannot start: ") + e.what());
        return 1;
    }
}
