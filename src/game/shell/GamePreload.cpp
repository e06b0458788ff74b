/*
 * Lists what a game of one mode will show and play, and loads it ahead of time. The lists come
 * from fixed names or from the folders on disk, where fruit ids from 101 up belong to the sesame
 * mode. Run first queues the sprites and board pictures, then asks for the board textures,
 * preloads the sounds, and last collects the sprites it returns. A form or board picture that
 * throws is logged and passed over.
 */
#include "game/shell/GamePreload.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "framework/audio/SoundComponent.h"
#include "framework/log/Log.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UiSpriteCache.h"
#include "game/config/AssetUtility.h"

#include <nlohmann/json.hpp>

namespace tavrik {

namespace {

// Fruit kinds of each mode: 1..11 (watermelon), 101..111 (sesame).
constexpr int kFruitKinds = 11;
constexpr int kSesameFirstId = 101;

// The files of a logical folder ending in extension, as logical paths, sorted.
std::vector<std::string> FilesOf(const fw::ResourceComponent& resources, const std::string& folder,
                                 std::string_view extension) {
    // A folder that can't be opened sets ec, so the loop never runs and the result is empty; an
    // error midway ends it with the files found so far.
    std::vector<std::string> paths;
    std::error_code ec;
    std::filesystem::directory_iterator it(resources.Resolve(folder), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().extension() == extension) {
            paths.push_back(folder + it->path().filename().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// "Assets/a/b/x.ext" -> "Assets/a/b/".
std::string FolderOf(const std::string& logicalPath) {
    // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the result is empty.
    return logicalPath.substr(0, logicalPath.find_last_of('/') + 1);
}

}  // namespace

const std::vector<std::string>& GamePreload::FormsOfAGame() {
    static const std::vector<std::string> forms = {
        "GameForm",      "ForeknowForm",  "SettingForm", "RebornForm",
        "GrowFruitForm", "SavePhotoForm", "HintForm",    "GravityModelForm",
        "CommentForm",   "LoseForm",      "FruitItem"};
    return forms;
}

std::vector<std::string> GamePreload::BoardPictures(const fw::ResourceComponent& resources,
                                                    bool sesame) {
    std::vector<std::string> paths;
    for (std::string& path :
         FilesOf(resources, FolderOf(AssetUtility::Get2DSpriteAsset("x")), ".png")) {
        const std::string stem = std::filesystem::path(path).stem().string();
        const std::size_t underscore = stem.find('_');
        const std::string kind = stem.substr(0, underscore);
        if ((kind == "fruit" || kind == "juice") && underscore != std::string::npos) {
            // atoi gives 0 when no number follows the underscore, which counts as the watermelon
            // mode.
            const int id = std::atoi(stem.c_str() + underscore + 1);
            // For "juice_105" the id is 105, so it is kept when sesame is true and skipped when it
            // is false; "fruit_3" goes the other way.
            if ((id >= kSesameFirstId) != sesame) {
                continue;  // the other mode's
            }
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

std::vector<std::string> GamePreload::SoundEffects(const fw::ResourceComponent& resources) {
    // Named as the game asks for them (".ogg"); the sound component finds a ".wav" the build
    // made in its place.
    std::vector<std::string> paths;
    for (const std::string& folder : {FolderOf(AssetUtility::GetSoundAsset("x")),
                                      FolderOf(AssetUtility::GetUISoundAsset("x"))}) {
        for (const char* extension : {".ogg", ".wav"}) {
            for (const std::string& path : FilesOf(resources, folder, extension)) {
                // Both extensions are four characters long: "pop.wav" becomes "pop.ogg", the same
                // entry that a "pop.ogg" beside it gives.
                paths.push_back(path.substr(0, path.size() - 4) + ".ogg");
            }
        }
    }
    std::sort(paths.begin(), paths.end());
    // unique drops only neighbouring repeats, so it relies on the sort just above.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

std::vector<std::string> GamePreload::FruitSprites(bool sesame) {
    std::vector<std::string> names;
    const int first = sesame ? kSesameFirstId : 1;
    for (int id = first; id < first + kFruitKinds; ++id) {
        names.push_back("Game/Fruit/fruit" + std::to_string(id));
    }
    return names;
}

GamePreload::Held GamePreload::Run(fw::ResourceComponent& resources, fw::UIComponent* ui,
                                   fw::SoundComponent* sound, bool sesame) {
    std::vector<std::string> sprites;
    if (ui != nullptr) {
        for (const std::string& form : FormsOfAGame()) {
            const std::string asset = AssetUtility::GetUIFormAsset(form);
            // The try is inside the loop, so a bad form costs only the rest of its own pictures;
            // names queued before the throw stay in sprites.
            try {
                // Read now (the form's opening finds the text cached) and queue its pictures.
                const auto layout = nlohmann::json::parse(resources.ReadText(asset));
                for (std::string& name : fw::UiSpriteCache::SpritesOfLayout(layout)) {
                    ui->Sprites().Prefetch(name);
                    sprites.push_back(std::move(name));
                }
            } catch (const std::exception& e) {
                fw::Log::Debug("Form '" + form + "' not read ahead: " + e.what());
            }
        }
    }
    for (std::string& name : FruitSprites(sesame)) {
        if (ui != nullptr) {
            ui->Sprites().Prefetch(name);
            sprites.push_back(std::move(name));
        }
    }
    const std::vector<std::string> fruits = BoardPictures(resources, sesame);
    for (const std::string& path : fruits) {
        resources.PrefetchTexture(path);
    }
    // A second pass, so that every picture is queued before the first texture is asked for and the
    // workers can be busy with later ones meanwhile.
    for (const std::string& path : fruits) {
        if (resources.Exists(path)) {
            try {
                resources.GetTexture(path);
            } catch (const std::exception& e) {
                fw::Log::Debug("Picture '" + path + "' not made ahead: " + e.what());
            }
        }
    }
    if (sound != nullptr) {
        // Decoded here while the workers decode the pictures.
        for (const std::string& path : SoundEffects(resources)) {
            sound->Preload(path);
        }
    }
    Held held;
    if (ui != nullptr) {
        for (const std::string& name : sprites) {
            // Names without a file are skipped and a null sprite is not added, so held may be
            // shorter than sprites; a name used by several forms may appear more than once.
            if (resources.Exists(ui->Sprites().PathOf(name))) {
                if (auto sprite = ui->Sprites().TryGet(name)) {
                    held.push_back(std::move(sprite));
                }
            }
        }
    }
    return held;
}

}  // namespace tavrik
