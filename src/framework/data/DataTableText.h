#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The rules of the text table form: how a file splits into lines, a line into columns, and how a
// column reads as an int32, a float32 or a bool. Kept in one place so the game's rows, the table
// compiler and the tests agree on every detail.
class DataTableText {
public:
    // Calls fn(line, lineNumber) for every line of `text` (1-based numbers). Lines end with
    // CR LF, LF or CR; a line ending at the very end does not start another line. A leading UTF-8
    // byte order mark is skipped. Comment and empty lines are passed on too: deciding about them
    // is the caller's business.
    static void ForEachLine(std::string_view text,
                            const std::function<void(std::string_view, int)>& fn);

    // True for a line whose first character is "#".
    static bool IsComment(std::string_view line) { return !line.empty() && line.front() == '#'; }

    // Splits at every tab (empty columns count), then removes every leading and trailing double
    // quote of each column. Nothing else is trimmed. The views point into `line`.
    static std::vector<std::string_view> SplitColumns(std::string_view line);

    // Decimal int32 with an optional sign; white space around it is ignored. None when the text
    // is not such a number or does not fit.
    static std::optional<std::int32_t> ParseInt32(std::string_view text);
    // Decimal float32 with "." as the separator and an optional exponent; white space around it
    // is ignored. None for anything else, and for values that are not finite.
    static std::optional<float> ParseFloat(std::string_view text);
    // "True" or "False" in any letter case; white space around it is ignored.
    static std::optional<bool> ParseBool(std::string_view text);

    // The shortest text that ParseFloat reads back as exactly `value`.
    static std::string FormatFloat(float value);
    static std::string FormatBool(bool value) { return value ? "True" : "False"; }
    // Whether a string value survives a trip through the text form unchanged: no tab, no line
    // break, and no double quote at either end.
    static bool CanWriteString(std::string_view text);
};

}  // namespace fw
