#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace tavrik {

// Where saved photos go on the desktop and how they are named. The camera folder is the
// user's pictures folder by the XDG user-dirs convention (XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs, $XDG_CONFIG_HOME defaulting to ~/.config; ~/Pictures when
// the file names none) with the game's own subfolder "Fruvia". Files are named
// "imageYYYYMMDD_HHMMSS.png" by the local time of the save, and "imageYYYYMMDD_HHMMSS_N.png"
// (N from 2) when that name is taken: a photo never replaces another one. Only files of that
// form are ever created, and only inside the camera folder.
class PhotoAlbum {
public:
    // Reads an environment variable; none when it is unset.
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // The subfolder of the pictures folder that holds the game's photos.
    static constexpr const char* SubFolder = "Fruvia";

    // The pictures folder by the user-dirs convention, read through env (the process's
    // environment when empty). A value that is not "$HOME/…" or an absolute path, or that
    // points at $HOME itself, is ignored (the convention's own rule for a disabled folder).
    static std::filesystem::path PicturesFolder(const Environment& env = {});
    // PicturesFolder() / SubFolder.
    static std::filesystem::path CameraFolder(const Environment& env = {});

    // "imageYYYYMMDD_HHMMSS.png" for counter 1 or less, else "imageYYYYMMDD_HHMMSS_<counter>.png".
    static std::string FileName(const std::tm& localTime, int counter = 1);

    // The result of a save: the file written, or why nothing was.
    struct SaveResult {
        bool ok = false;
        std::filesystem::path path;
        std::string error;
    };
    // Writes picture as PNG into folder (created when missing) under the first free name for
    // localTime. Never replaces a file; on failure nothing is left behind.
    static SaveResult Save(SDL_Surface& picture, const std::filesystem::path& folder,
                           const std::tm& localTime);
    // The local time now.
    static std::tm LocalNow();

    // The XDG_PICTURES_DIR value of a user-dirs.dirs text with "$HOME" expanded to home; none
    // when the text does not set it or sets it to something unusable (see PicturesFolder).
    static std::optional<std::filesystem::path> ParseUserDirs(std::string_view text,
                                                              const std::filesystem::path& home);
};

}  // namespace tavrik
