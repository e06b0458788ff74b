#pragma once

#include <cstdint>
#include <string>

namespace tavrik {

// Every form of the game by its number in the UIFormInfo table. Forms are opened and closed by
// these ids only (UIExtension), never by reference. Values 110 and 112 are not used.
enum class UIFormId : std::int32_t {
    GameForm = 100,
    LoadingForm = 101,
    LoseForm = 102,
    CongratulationForm = 103,
    GrowFruitForm = 104,
    CommentForm = 105,
    SavePhotoForm = 106,
    FruitItem = 107,
    PrivacyForm = 108,
    UsualTaskItem = 109,
    GainForm = 111,
    PauseForm = 113,
    SettingForm = 114,
    HintForm = 115,
    UserProtoForm = 116,
    GardenGuideForm = 117,
    BuyStaminaForm = 118,
    BGForm = 119,
    EffectForm = 120,
    GardenForm = 121,
    GardenSignForm = 122,
    GameSetForm = 123,
    ChampionshipForm = 124,
    RebornForm = 125,
    SkillItem = 126,
    AttributeIntroForm = 127,
    BattleForm = 128,
    ResultForm = 129,
    GardenRewardBoxForm = 130,
    ForeknowForm = 131,
    GravityModelForm = 132,
    HomeForm = 133,
    GMForm = 1000,
};

// The id's name ("SettingForm"); the decimal number for a value that names no form.
std::string UIFormIdName(UIFormId id);

}  // namespace tavrik
