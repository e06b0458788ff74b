/*
 * Fills a temporary file through a callback, then renames it over the target.
 */
#include "AtomicFile.h"

#include <unistd.h>

#include <string>

namespace assetgen {

void AtomicFile::Write(const std::filesystem::path& file,
                       const std::function<void(const std::filesystem::path& temp)>& write) {
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path());
    }
    std::filesystem::path temp = file;
    // The process id gives parallel builds separate temporary files; the same folder keeps the
    // rename within one file system.
    temp += ".tmp" + std::to_string(::getpid());
    try {
        write(temp);
        std::filesystem::rename(temp, file);
    } catch (...) {
        // With ec, a failed removal cannot replace the exception being rethrown.
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        throw;
    }
}

}  // namespace assetgen
