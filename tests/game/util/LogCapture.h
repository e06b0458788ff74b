#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/log/Log.h"

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture()
        : m_handle(fw::Log::AddSink([this](fw::LogLevel level, std::string_view message) {
              lines.emplace_back(level, std::string(message));
          })) {}
    ~LogCapture() { fw::Log::RemoveSink(m_handle); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines of this level whose text equals message.
    int Count(fw::LogLevel level, const std::string& message) const {
        int n = 0;
        for (const auto& [l, m] : lines) {
            n += (l == level && m == message) ? 1 : 0;
        }
        return n;
    }
    // Lines of this level.
    int Count(fw::LogLevel level) const {
        int n = 0;
        for (const auto& [l, m] : lines) {
            n += l == level ? 1 : 0;
        }
        return n;
    }

    std::vector<std::pair<fw::LogLevel, std::string>> lines;

private:
    int m_handle;
};
