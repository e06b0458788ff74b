#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "framework/log/Log.h"

namespace settings_test {

// A fresh folder under /tmp for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = "/tmp/fruvia-settings-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        m_Path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    // The database file the app would use.
    std::filesystem::path Db() const { return m_Path / "fruvia.db"; }

private:
    std::filesystem::path m_Path;
};

// Collects log lines written while it lives.
class LogCapture {
public:
    LogCapture() {
        m_Handle = fw::Log::AddSink([this](fw::LogLevel level, std::string_view line) {
            m_Lines.emplace_back(level, std::string(line));
        });
    }
    ~LogCapture() { fw::Log::RemoveSink(m_Handle); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines of `level`, in order.
    std::vector<std::string> At(fw::LogLevel level) const {
        std::vector<std::string> lines;
        for (const auto& [l, text] : m_Lines) {
            if (l == level) {
                lines.push_back(text);
            }
        }
        return lines;
    }

private:
    int m_Handle = 0;
    std::vector<std::pair<fw::LogLevel, std::string>> m_Lines;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace settings_test
