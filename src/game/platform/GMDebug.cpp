/*
 * Writes the game's debug lines to the framework log. The four Log variants end in Log or share
 * its Enabled check, which asks the configuration afresh on each call, so switching ShowAllLog
 * takes effect at the next line. Error and LogContext skip that check.
 */
#include "game/platform/GMDebug.h"

#include "framework/log/Log.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {
std::string Prefixed(std::string_view message) {
    std::string line = "[Tavrik] ";
    line.append(message);
    return line;
}
}  // namespace

bool GMDebug::Enabled() {
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    return config == nullptr || config->ShowAllLog;
}

void GMDebug::Log(std::string_view message, std::string_view) {
    if (Enabled()) {
        fw::Log::Info(Prefixed(message));
    }
}

void GMDebug::Log2(std::string_view message, std::string_view colorStr) { Log(message, colorStr); }
// Goes through Log, so the line has information level and is dropped while Enabled is false; Error
// is the method that writes at error level. The colour given to Log2 is likewise ignored.
void GMDebug::LogError(std::string_view message) { Log(message); }
void GMDebug::LogGreen(std::string_view message) { Log(message); }

void GMDebug::LogWarning(std::string_view message) {
    if (Enabled()) {
        fw::Log::Warning(Prefixed(message));
    }
}

void GMDebug::Error(std::string_view message) { fw::Log::Error(Prefixed(message)); }

void GMDebug::LogContext(std::string_view message) { fw::Log::Info(message); }

}  // namespace tavrik
