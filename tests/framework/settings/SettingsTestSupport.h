/*
 * Gives the settings tests a private folder and whole-file byte access, so that they can damage a
 * database file and compare it exactly.
 */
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
#include "support/LogCapture.h"

namespace settings_test {

// A fresh folder under /tmp for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = "/tmp/fruvia-settings-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer, and
        // pattern holds the real path afterwards.
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        m_Path = pattern;
    }
    ~TempDir() {
        // With an error code the removal does not throw for file system errors, which a destructor
        // must not do.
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

using LogCapture = fwtest::LogCapture;

inline std::string ReadBytes(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace settings_test
