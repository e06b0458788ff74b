/*
 * Finds the folder for saved photos and writes a picture there under a name that is still free.
 * Environment variables give the home and config folders, the user-dirs text in the config folder
 * may name the pictures folder, and otherwise Pictures under home is used. An empty path means
 * that no folder could be determined; it is passed along unchanged until Save turns it into an
 * error. No state is kept between calls, so the folder and the time reach Save as arguments.
 */
#include "game/screens/PhotoAlbum.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tavrik {

namespace fs = std::filesystem;

namespace {

// More photos than this in one second means something is wrong; stop looking for a free name.
constexpr int kMaxCounter = 999;

// An unset variable gives none, but one set to nothing gives an empty string, so callers have to
// check for both.
std::optional<std::string> ProcessEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The value of a shell-style double-quoted assignment, with backslash escapes undone; none
// when the quotes do not close.
std::optional<std::string> Unquote(std::string_view value) {
    if (value.size() < 2 || value.front() != '"') {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash makes the next character literal, so an escaped quote is added to the value
        // instead of ending it. Text after the closing quote is ignored.
        if (c == '\\' && i + 1 < value.size()) {
            out += value[++i];
        } else if (c == '"') {
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// Returns a view into the caller's text, valid only as long as that text is.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Brings a folder to one spelling so that paths can be compared: /home/a/ becomes /home/a, while
// the root stays as it is.
fs::path WithoutTrailingSlash(const fs::path& path) {
    fs::path p = path.lexically_normal();
    return !p.has_filename() && p != p.root_path() ? p.parent_path() : p;
}

}  // namespace

std::optional<fs::path> PhotoAlbum::ParseUserDirs(std::string_view text, const fs::path& home) {
    std::optional<fs::path> found;
    std::istringstream lines{std::string(text)};
    std::string line;
    constexpr std::string_view kKey = "XDG_PICTURES_DIR";
    while (std::getline(lines, line)) {
        std::string_view l = Trim(line);
        if (l.empty() || l.front() == '#' || l.substr(0, kKey.size()) != kKey) {
            continue;
        }
        l.remove_prefix(kKey.size());
        l = Trim(l);
        // The key was matched only as a prefix; requiring the equals sign here rejects a longer
        // name such as XDG_PICTURES_DIR2.
        if (l.empty() || l.front() != '=') {
            continue;
        }
        const std::optional<std::string> value = Unquote(Trim(l.substr(1)));
        if (!value) {
            continue;
        }
        // The last assignment wins, as when a shell reads the file.
        found.reset();
        // As found is already cleared, every continue below leaves it empty: a later unusable
        // value cancels an earlier good one, while a line with unclosed quotes does not.
        constexpr std::string_view kHome = "$HOME";
        fs::path dir;
        if (value->compare(0, kHome.size(), kHome) == 0 &&
            (value->size() == kHome.size() || (*value)[kHome.size()] == '/')) {
            if (home.empty()) {
                continue;
            }
            // The rest starts with a slash, and joining an absolute path would discard home, hence
            // relative_path: $HOME/Pics with home /home/a gives /home/a/Pics.
            const std::string rest = value->substr(kHome.size());
            dir = rest.empty() ? home : home / fs::path(rest).relative_path();
        } else if (!value->empty() && value->front() == '/') {
            dir = fs::path(*value);
        } else {
            continue;
        }
        dir = WithoutTrailingSlash(dir);
        // A folder set to the home folder itself means "disabled" in this convention.
        if (!home.empty() && dir == WithoutTrailingSlash(home)) {
            continue;
        }
        found = dir;
    }
    return found;
}

fs::path PhotoAlbum::PicturesFolder(const Environment& env) {
    // The conditional yields a temporary, which this reference keeps alive until the function
    // returns.
    const Environment& get = env ? env : Environment(ProcessEnv);
    // A relative or empty HOME is treated as unset, so no result depends on the working directory.
    const std::optional<std::string> homeText = get("HOME");
    const fs::path home = homeText && !homeText->empty() && homeText->front() == '/'
                              ? fs::path(*homeText)
                              : fs::path();
    fs::path config;
    if (const std::optional<std::string> xdg = get("XDG_CONFIG_HOME");
        xdg && !xdg->empty() && xdg->front() == '/') {
        config = fs::path(*xdg);
    } else if (!home.empty()) {
        config = home / ".config";
    }
    // This can succeed without a home folder: an absolute XDG_CONFIG_HOME is enough when the file
    // names an absolute pictures folder.
    if (!config.empty()) {
        std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            if (std::optional<fs::path> dir = ParseUserDirs(text.str(), home)) {
                return *dir;
            }
        }
    }
    return home.empty() ? fs::path() : home / "Pictures";
}

fs::path PhotoAlbum::CameraFolder(const Environment& env) {
    const fs::path pictures = PicturesFolder(env);
    // An empty path must stay empty; appending the subfolder would turn it into a path relative to
    // the working directory.
    return pictures.empty() ? fs::path() : pictures / SubFolder;
}

std::string PhotoAlbum::FileName(const std::tm& t, int counter) {
    char name[64];
    // tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 2 print as 202403.
    std::snprintf(name, sizeof name, "image%04d%02d%02d_%02d%02d%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    std::string result = name;
    if (counter > 1) {
        result += "_" + std::to_string(counter);
    }
    return result + ".png";
}

std::tm PhotoAlbum::LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

PhotoAlbum::SaveResult PhotoAlbum::Save(SDL_Surface& picture, const fs::path& folder,
                                        const std::tm& localTime) {
    SaveResult result;
    if (folder.empty()) {
        result.error = "no pictures folder is known (HOME is not set)";
        return result;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        result.error = "the folder '" + folder.string() + "' cannot be made" +
                       (ec ? ": " + ec.message() : std::string(": a file is in the way"));
        return result;
    }
    for (int counter = 1; counter <= kMaxCounter; ++counter) {
        const fs::path path = folder / FileName(localTime, counter);
        // "x": the name must be new; an existing photo is never opened for writing.
        std::FILE* file = std::fopen(path.c_str(), "wbx");
        if (file == nullptr) {
            // Only a taken name moves on to the next counter; any other error would recur with
            // every name, so it ends the save.
            if (errno == EEXIST) {
                continue;
            }
            result.error = "'" + path.string() + "' cannot be written: " + std::strerror(errno);
            return result;
        }
        // SDL_TRUE hands the file over to the stream, which closes it when it is closed itself.
        SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
        if (rw == nullptr) {
            // Without a stream the file still belongs to this function, so it is closed here
            // before the empty file is removed.
            std::fclose(file);
            fs::remove(path, ec);
            result.error = std::string("the PNG stream cannot be opened: ") + SDL_GetError();
            return result;
        }
        // The last argument makes the call close the stream, and the file with it, so neither is
        // touched afterwards.
        if (IMG_SavePNG_RW(&picture, rw, 1) != 0) {
            fs::remove(path, ec);
            result.error = "'" + path.string() + "' cannot be written: " + IMG_GetError();
            return result;
        }
        result.ok = true;
        result.path = path;
        return result;
    }
    result.error = "every name for this second is taken in '" + folder.string() + "'";
    return result;
}

}  // namespace tavrik
