#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/log/Log.h"

namespace configtest {

// Collects the framework log's warnings while it lives.
class WarningCapture {
public:
    WarningCapture() {
        m_Handle = fw::Log::AddSink([this](fw::LogLevel level, std::string_view line) {
            if (level == fw::LogLevel::Warning) {
                m_Lines.emplace_back(line);
            }
        });
    }
    ~WarningCapture() { fw::Log::RemoveSink(m_Handle); }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    int m_Handle = 0;
    std::vector<std::string> m_Lines;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("can not open " + path.string());
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The editable table sources of the repository.
inline std::filesystem::path TableSourceDir() {
    return std::filesystem::path(FRUVIA_SOURCE_DIR) / "assets" / "tables";
}

}  // namespace configtest
