#pragma once

#include <filesystem>
#include <functional>

namespace assetgen {

// Writes an output file so that readers never see it half written: the content goes to a
// temporary file beside it, which then replaces the output in one rename. Several builds may
// share one tree, and the contact sheet or a running game may read a picture while it is being
// redrawn.
class AtomicFile {
public:
    // Creates the folder of file, calls write with the temporary path, then renames it to file.
    // The temporary file is removed when write throws; the exception passes on.
    static void Write(const std::filesystem::path& file,
                      const std::function<void(const std::filesystem::path& temp)>& write);
};

}  // namespace assetgen
