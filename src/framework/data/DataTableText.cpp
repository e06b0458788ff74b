/*
 * Cuts the text form of a table into lines, columns and typed values, and formats floats back into
 * that form. A reader gives the whole text to ForEachLine, splits a line with SplitColumns and
 * hands each column to the parser of its type. Lines and columns are views into the caller's
 * buffer, so that buffer must outlive them. The parsers report bad input as nullopt and leave the
 * decision to the caller.
 */
#include "framework/data/DataTableText.h"

#include <charconv>
#include <cmath>

namespace fw {
namespace {

// The white space that number parsing ignores around a value.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Folds only A to Z, so the result does not depend on the locale; all other bytes must match
// exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

void DataTableText::ForEachLine(std::string_view text,
                                const std::function<void(std::string_view, int)>& fn) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first column and hide a leading "#" from
    // IsComment.
    if (text.substr(0, kBom.size()) == kBom) {
        text.remove_prefix(kBom.size());
    }
    int number = 0;
    std::size_t start = 0;
    // A final line break leaves start at the size and ends the loop: "a\n" gives one line,
    // "a\n\nb" three.
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            fn(text.substr(start), ++number);
            return;
        }
        fn(text.substr(start, end - start), ++number);
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
}

std::vector<std::string_view> DataTableText::SplitColumns(std::string_view line) {
    std::vector<std::string_view> columns;
    std::size_t start = 0;
    // Runs once more than there are tabs, so an empty line still gives one empty column.
    while (true) {
        const std::size_t tab = line.find('\t', start);
        std::string_view column = line.substr(
            start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        while (!column.empty() && column.front() == '"') {
            column.remove_prefix(1);
        }
        while (!column.empty() && column.back() == '"') {
            column.remove_suffix(1);
        }
        columns.push_back(column);
        if (tab == std::string_view::npos) {
            return columns;
        }
        start = tab + 1;
    }
}

std::optional<std::int32_t> DataTableText::ParseInt32(std::string_view text) {
    text = TrimSpace(text);
    // from_chars takes a minus sign but no plus sign, so the plus is removed by hand.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // "+-5" is not a number.
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses a partly read text such as "12a"; 2147483648 fails through ec as out
    // of range.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> DataTableText::ParseFloat(std::string_view text) {
    text = TrimSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars also takes "inf" and "nan", which no table means; a second sign is no number.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) {
        return std::nullopt;
    }
    float value = 0.f;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<bool> DataTableText::ParseBool(std::string_view text) {
    text = TrimSpace(text);
    if (EqualsIgnoreCase(text, "true")) {
        return true;
    }
    if (EqualsIgnoreCase(text, "false")) {
        return false;
    }
    return std::nullopt;
}

std::string DataTableText::FormatFloat(float value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Refuses what reading back would alter: ForEachLine cuts at line breaks, SplitColumns cuts at
// tabs and strips outer quotes. An inner quote, as in a"b, survives.
bool DataTableText::CanWriteString(std::string_view text) {
    if (text.find_first_of("\t\r\n") != std::string_view::npos) {
        return false;
    }
    return text.empty() || (text.front() != '"' && text.back() != '"');
}

}  // namespace fw
