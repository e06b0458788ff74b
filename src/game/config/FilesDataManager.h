#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/util/TKInstance.h"

namespace tavrik {

// A small text-file utility over the user's data directory: append lines to a file, read its
// lines back, delete it. Files stay inside the data directory (the registry app's DataDir()):
// `path` is a folder relative to it ("" for the directory itself, "logs/today" for a subfolder,
// created when missing) and `name` a plain file name. An absolute path, a ".." anywhere, a
// backslash, or a name that is empty, "." or holds a separator is refused: a warning is logged
// and the operation does nothing (LoadFile gives nothing). So is every operation while no app is
// registered.
class FilesDataManager : public TKInstance<FilesDataManager>, public TKInstanceInterface {
public:
    // Nothing to set up.
    void InitData() override {}

    // CreateFile("", name, info): a file directly in the data directory.
    void CreateFile(std::string_view name, std::string_view info);
    // Appends info and a line end to path/name, creating the file when it does not exist. Writes
    // the file's path as a debug line.
    void CreateFile(std::string_view path, std::string_view name, std::string_view info);
    // The lines of path/name in order (line ends "\n", "\r\n" or "\r" removed; a final line end
    // adds no empty line), or nothing when the file cannot be opened.
    std::optional<std::vector<std::string>> LoadFile(std::string_view path, std::string_view name);
    // Deletes path/name; a missing file is not an error.
    void DeleteFile(std::string_view path, std::string_view name);

    // "jar:file://" + the app's content path (its asset tree) + "!/assets/": where packaged
    // assets are read on the phone. The content path is empty without a registered app.
    static std::string PathURL();
    // PathURL() + "/my.xml".
    static std::string filepath();

    // The file that path and name name inside dataDir, or nothing (with a warning saying why)
    // when they would leave it or are malformed. Pure, for the operations and for tests.
    static std::optional<std::filesystem::path> ResolveInDataDir(
        const std::filesystem::path& dataDir, std::string_view path, std::string_view name);

private:
    friend class TKInstance<FilesDataManager>;
    FilesDataManager() = default;

    // ResolveInDataDir in the registry app's data directory.
    static std::optional<std::filesystem::path> Resolve(std::string_view path,
                                                        std::string_view name);
};

}  // namespace tavrik
