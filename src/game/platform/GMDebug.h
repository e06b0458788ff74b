#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// The game's debug log. Every line is "[Tavrik] " + message. Information and warning lines are
// written only while the configuration's ShowAllLog is set (or before the configuration exists);
// Error lines are always written.
class GMDebug {
public:
    static void Log(std::string_view message, std::string_view colorStr = {});
    static void Log2(std::string_view message, std::string_view colorStr = {});
    static void LogError(std::string_view message);
    static void LogGreen(std::string_view message);
    static void LogWarning(std::string_view message);
    static void Error(std::string_view message);
    // Always written, without the prefix.
    static void LogContext(std::string_view message);

private:
    static bool Enabled();
};

}  // namespace tavrik
