/*
 * Appends to, reads and deletes text files below the app's data directory. Each of these
 * operations first passes folder and name through Resolve, which takes the directory from the
 * registered app and leaves the path rules to ResolveInDataDir. A refused path is logged there and
 * comes back as nullopt, so the callers just stop. What CreateFile writes as one entry LoadFile
 * returns as a line, provided the text holds no line ends itself.
 */
#include "game/config/FilesDataManager.h"

#include <fstream>
#include <system_error>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "game/platform/GMDebug.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

void Refuse(std::string_view path, std::string_view name, const std::string& why) {
    fw::Log::Warning("FilesDataManager: refusing the file '" + std::string(name) + "' in folder '" +
                     std::string(path) + "': " + why);
}

}  // namespace

// Works on the text of the path alone and does not touch the disk, so the file need not exist. An
// empty folder is allowed and means the data directory itself: "/data", "" and "a.txt" give
// "/data/a.txt".
std::optional<std::filesystem::path> FilesDataManager::ResolveInDataDir(
    const std::filesystem::path& dataDir, std::string_view path, std::string_view name) {
    if (dataDir.empty()) {
        Refuse(path, name, "there is no data directory");
        return std::nullopt;
    }
    if (name.empty() || name == "." || name == "..") {
        Refuse(path, name, "the name is not a file name");
        return std::nullopt;
    }
    // Both slashes are refused on every platform, so a name means the same everywhere. A
    // string_view can also hold a zero character, at which system calls would end the name early.
    if (name.find_first_of("/\\") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        Refuse(path, name, "a file name may not hold a path separator");
        return std::nullopt;
    }
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        Refuse(path, name, "the folder may only use '/' as separator");
        return std::nullopt;
    }
    const std::filesystem::path folder(path);
    // Joining with a rooted right side drops the left one, so "/data" / "/x" would become "/x".
    // The root test also catches forms that Windows does not count as absolute, such as a drive
    // letter without a slash.
    if (folder.is_absolute() || folder.has_root_path()) {
        Refuse(path, name, "the folder must be relative to the data directory");
        return std::nullopt;
    }
    // Whole components are compared, so "a/../b" is refused while a folder called "a..b" passes.
    // This has to happen before the normalising below, which would fold the ".." away.
    for (const std::filesystem::path& part : folder) {
        if (part == "..") {
            Refuse(path, name, "the folder may not go up with '..'");
            return std::nullopt;
        }
    }
    return (dataDir / folder / std::string(name)).lexically_normal();
}

std::optional<std::filesystem::path> FilesDataManager::Resolve(std::string_view path,
                                                               std::string_view name) {
    const fw::App* app = GameEntryBase::App();
    if (app == nullptr) {
        Refuse(path, name, "no app is registered, so there is no data directory");
        return std::nullopt;
    }
    return ResolveInDataDir(app->DataDir(), path, name);
}

void FilesDataManager::CreateFile(std::string_view name, std::string_view info) {
    CreateFile("", name, info);
}

void FilesDataManager::CreateFile(std::string_view path, std::string_view name,
                                  std::string_view info) {
    const std::optional<std::filesystem::path> file = Resolve(path, name);
    if (!file) {
        return;
    }
    GMDebug::Log(file->string());
    std::error_code ec;
    // The error code is not examined here, because a folder that could not be made lets the open
    // below fail, and that is reported.
    std::filesystem::create_directories(file->parent_path(), ec);
    // Append mode keeps earlier content, so repeated calls add entries to the same file.
    std::ofstream out(*file, std::ios::binary | std::ios::app);
    out.write(info.data(), static_cast<std::streamsize>(info.size()));
    out.put('\n');
    // Pushes buffered bytes out before the test, so that a failed write shows in the stream state.
    out.flush();
    if (!out) {
        fw::Log::Warning("FilesDataManager: cannot write '" + file->string() + "'.");
    }
}

// An unreadable file gives nullopt without a warning, while an existing empty file gives an empty
// list.
std::optional<std::vector<std::string>> FilesDataManager::LoadFile(std::string_view path,
                                                                   std::string_view name) {
    const std::optional<std::filesystem::path> file = Resolve(path, name);
    if (!file) {
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    bool open = false;  // a line has begun that no line end has closed yet
    char c = 0;
    while (in.get(c)) {
        if (c == '\n' || c == '\r') {
            // Takes "\r\n" as one line end, so "a\r\nb" yields "a" and "b" with no empty line
            // between them.
            if (c == '\r' && in.peek() == '\n') {
                in.get();
            }
            lines.push_back(std::move(line));
            // A moved-from string has unspecified content, so it is cleared before the next line
            // is collected.
            line.clear();
            open = false;
        } else {
            line += c;
            open = true;
        }
    }
    // Keeps a last line that has no line end, while "a\n" still gives one line rather than a
    // second, empty one.
    if (open) {
        lines.push_back(std::move(line));
    }
    return lines;
}

void FilesDataManager::DeleteFile(std::string_view path, std::string_view name) {
    const std::optional<std::filesystem::path> file = Resolve(path, name);
    if (!file) {
        return;
    }
    std::error_code ec;
    // Removing a file that does not exist sets no error, so deleting twice stays silent.
    std::filesystem::remove(*file, ec);
    if (ec) {
        fw::Log::Warning("FilesDataManager: cannot delete '" + file->string() +
                         "': " + ec.message());
    }
}

std::string FilesDataManager::PathURL() {
    const fw::App* app = GameEntryBase::App();
    return "jar:file://" + (app != nullptr ? app->AssetDir().string() : std::string()) +
           "!/assets/";
}

std::string FilesDataManager::filepath() {
    return PathURL() + "/my.xml";
}

}  // namespace tavrik
