#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/log/Log.h"

namespace fwtest {

// Collects the framework log's lines while it lives: every level, only one, or one and above.
class LogCapture {
public:
    struct AtLeast {
        fw::LogLevel level;
    };

    explicit LogCapture(std::optional<fw::LogLevel> only = std::nullopt)
        : LogCapture(std::function<bool(fw::LogLevel)>(
              [only](fw::LogLevel level) { return !only || level == *only; })) {}
    explicit LogCapture(AtLeast least)
        : LogCapture(std::function<bool(fw::LogLevel)>(
              [least](fw::LogLevel level) { return level >= least.level; })) {}
    ~LogCapture() { fw::Log::RemoveSink(m_Handle); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The captured lines' texts, in order.
    const std::vector<std::string>& Lines() const { return m_Lines; }
    // The captured lines with their levels, in order.
    const std::vector<std::pair<fw::LogLevel, std::string>>& Entries() const { return m_Entries; }
    // The texts of the lines of one level, in order.
    std::vector<std::string> At(fw::LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& [l, text] : m_Entries) {
            if (l == level) {
                out.push_back(text);
            }
        }
        return out;
    }
    int Count(fw::LogLevel level) const { return static_cast<int>(At(level).size()); }
    // Lines of that level whose text is exactly text.
    int Count(fw::LogLevel level, const std::string& text) const {
        int n = 0;
        for (const auto& [l, t] : m_Entries) {
            n += l == level && t == text ? 1 : 0;
        }
        return n;
    }
    // Lines of that level whose text contains part.
    int CountContaining(fw::LogLevel level, std::string_view part) const {
        int n = 0;
        for (const auto& [l, t] : m_Entries) {
            n += l == level && t.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    // Lines (of any captured level) that contain part.
    int Count(std::string_view part) const {
        int n = 0;
        for (const std::string& line : m_Lines) {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    // A line of that level contains part.
    bool Has(fw::LogLevel level, std::string_view part) const {
        for (const auto& [l, t] : m_Entries) {
            if (l == level && t.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The lines of minLevel and above, one a line (for failure messages).
    std::string Text(fw::LogLevel minLevel = fw::LogLevel::Warning) const {
        std::string text;
        for (const auto& [l, t] : m_Entries) {
            if (l >= minLevel) {
                text += t + "\n";
            }
        }
        return text;
    }
    // Forgets what was captured so far; capturing goes on.
    void Clear() {
        m_Entries.clear();
        m_Lines.clear();
    }

private:
    explicit LogCapture(std::function<bool(fw::LogLevel)> keep) {
        m_Handle = fw::Log::AddSink(
            [this, keep = std::move(keep)](fw::LogLevel level, std::string_view line) {
                if (keep(level)) {
                    m_Entries.emplace_back(level, std::string(line));
                    m_Lines.emplace_back(line);
                }
            });
    }

    int m_Handle = 0;
    std::vector<std::pair<fw::LogLevel, std::string>> m_Entries;
    std::vector<std::string> m_Lines;
};

}  // namespace fwtest
