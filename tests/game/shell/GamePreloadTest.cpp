/*
 * Lists the asset paths GamePreload picks for a board and for sound effects, run against a
 * temporary tree of empty files. Touch builds the tree, the resource component is pointed at it,
 * and Names cuts the returned paths down to the part below GMResources. Results are compared as
 * whole vectors, so their order and the absence of duplicates are checked along with the choice of
 * files.
 */
#include "game/shell/GamePreload.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "framework/resource/ResourceComponent.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// An asset tree holding only empty files of the given names (relative to GMResources).
class GamePreloadTest : public ::testing::Test {
protected:
    void Touch(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const fs::path file = m_Dir.Path() / "GameMain/GMResources" / name;
            fs::create_directories(file.parent_path());
            std::ofstream(file) << "";
        }
    }
    std::vector<std::string> Names(const std::vector<std::string>& paths) {
        std::vector<std::string> names;
        for (const std::string& p : paths) {
            // The 12 is the length of "GMResources/". A path without that text would make find
            // return npos, and npos + 12 wraps round to 11.
            names.push_back(p.substr(p.find("GMResources/") + 12));
        }
        return names;
    }

    // Declared before m_Resources, whose initialiser reads its path.
    fwtest::TempDir m_Dir;
    fw::ResourceComponent m_Resources{m_Dir.Path()};
};

TEST_F(GamePreloadTest, BoardPicturesAreTheFolderLessTheOtherModesFruits) {
    // slices.json must appear in neither list, while container and effect_glow carry no fruit
    // number and must appear in both.
    Touch({"Entities/Sprite/container.png", "Entities/Sprite/fruit_1.png",
           "Entities/Sprite/fruit_11.png", "Entities/Sprite/juice_11.png",
           "Entities/Sprite/fruit_101.png", "Entities/Sprite/juice_111.png",
           "Entities/Sprite/effect_glow.png", "Entities/Sprite/slices.json"});
    const struct {
        bool sesame;
        std::vector<std::string> expected;
    } cases[] = {
        {false,
         {"Entities/Sprite/container.png", "Entities/Sprite/effect_glow.png",
          "Entities/Sprite/fruit_1.png", "Entities/Sprite/fruit_11.png",
          "Entities/Sprite/juice_11.png"}},
        {true,
         {"Entities/Sprite/container.png", "Entities/Sprite/effect_glow.png",
          "Entities/Sprite/fruit_101.png", "Entities/Sprite/juice_111.png"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Names(tavrik::GamePreload::BoardPictures(m_Resources, c.sesame)), c.expected)
            << "sesame " << c.sesame;
    }
}

TEST_F(GamePreloadTest, SoundEffectsAreNamedAsThePlayerAsksWhateverTheBuildMade) {
    // warn exists in both formats but must come out once, and the .wav files must come back under
    // .ogg names. UISound sorts ahead of land_fruit because upper-case letters come first in byte
    // order.
    Touch({"Sounds/merge_1.ogg", "Sounds/land_fruit.wav", "Sounds/warn.ogg", "Sounds/warn.wav",
           "Sounds/readme.txt", "Sounds/UISound/click.wav"});
    EXPECT_EQ(Names(tavrik::GamePreload::SoundEffects(m_Resources)),
              (std::vector<std::string>{"Sounds/UISound/click.ogg", "Sounds/land_fruit.ogg",
                                        "Sounds/merge_1.ogg", "Sounds/warn.ogg"}));
    // No folder at all: nothing, and no error.
    fwtest::TempDir empty;
    fw::ResourceComponent none(empty.Path());
    EXPECT_TRUE(tavrik::GamePreload::SoundEffects(none).empty());
    EXPECT_TRUE(tavrik::GamePreload::BoardPictures(none, false).empty());
}

}  // namespace
