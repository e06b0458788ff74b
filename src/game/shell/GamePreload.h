#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fw {
struct UiSprite;
class ResourceComponent;
class SoundComponent;
class UIComponent;
}  // namespace fw

namespace tavrik {

// What a game reads from files, read before its first play frame: the layouts of the forms a
// game opens and their pictures, and the pictures of the fruits of the mode being played with
// their juice splashes, and the sound effects. The pictures are decoded on worker threads and
// made into textures here, so a play frame only finds them in the caches.
class GamePreload {
public:
    // Forms a game may open while it is played.
    static const std::vector<std::string>& FormsOfAGame();
    // The board's pictures a game of one mode shows (logical paths): every picture of the
    // board's folder but the fruits and splashes of the other mode.
    static std::vector<std::string> BoardPictures(const fw::ResourceComponent& resources,
                                                  bool sesame);
    // The UI's pictures of the fruits of one mode (sprite names).
    static std::vector<std::string> FruitSprites(bool sesame);
    // The sound effects (logical paths): the files of the sounds' folder and of its UI folder.
    static std::vector<std::string> SoundEffects(const fw::ResourceComponent& resources);

    // The UI sprites a preload made. The sprite cache lets big pictures go once only it holds
    // them: whoever runs the preload keeps these while games are played, so a form a game opens
    // finds its pictures made.
    using Held = std::vector<std::shared_ptr<const fw::UiSprite>>;

    // Loads all of it; what is missing or broken is left to the code that asks for it later
    // (which reports it as it always did).
    [[nodiscard]] static Held Run(fw::ResourceComponent& resources, fw::UIComponent* ui,
                                  fw::SoundComponent* sound, bool sesame);
};

}  // namespace tavrik
