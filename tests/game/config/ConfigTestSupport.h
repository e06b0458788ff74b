#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/log/Log.h"
#include "support/LogCapture.h"

namespace configtest {

// The framework log's warnings while it lives.
struct WarningCapture : fwtest::LogCapture {
    WarningCapture() : fwtest::LogCapture(fw::LogLevel::Warning) {}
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
