/*
 * Turns a form id into its enumerator's name with a switch whose cases come from a local macro.
 * The macro uses one token for both the case label and the returned text, so the two cannot drift
 * apart.
 */
#include "game/ui/UIFormId.h"

namespace tavrik {

std::string UIFormIdName(UIFormId id) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new id missing from this list.
    switch (id) {
#define TAVRIK_FORM_NAME(N) \
    case UIFormId::N:       \
        return #N;
        TAVRIK_FORM_NAME(GameForm)
        TAVRIK_FORM_NAME(LoadingForm)
        TAVRIK_FORM_NAME(LoseForm)
        TAVRIK_FORM_NAME(CongratulationForm)
        TAVRIK_FORM_NAME(GrowFruitForm)
        TAVRIK_FORM_NAME(CommentForm)
        TAVRIK_FORM_NAME(SavePhotoForm)
        TAVRIK_FORM_NAME(FruitItem)
        TAVRIK_FORM_NAME(PrivacyForm)
        TAVRIK_FORM_NAME(UsualTaskItem)
        TAVRIK_FORM_NAME(GainForm)
        TAVRIK_FORM_NAME(PauseForm)
        TAVRIK_FORM_NAME(SettingForm)
        TAVRIK_FORM_NAME(HintForm)
        TAVRIK_FORM_NAME(UserProtoForm)
        TAVRIK_FORM_NAME(GardenGuideForm)
        TAVRIK_FORM_NAME(BuyStaminaForm)
        TAVRIK_FORM_NAME(BGForm)
        TAVRIK_FORM_NAME(EffectForm)
        TAVRIK_FORM_NAME(GardenForm)
        TAVRIK_FORM_NAME(GardenSignForm)
        TAVRIK_FORM_NAME(GameSetForm)
        TAVRIK_FORM_NAME(ChampionshipForm)
        TAVRIK_FORM_NAME(RebornForm)
        TAVRIK_FORM_NAME(SkillItem)
        TAVRIK_FORM_NAME(AttributeIntroForm)
        TAVRIK_FORM_NAME(BattleForm)
        TAVRIK_FORM_NAME(ResultForm)
        TAVRIK_FORM_NAME(GardenRewardBoxForm)
        TAVRIK_FORM_NAME(ForeknowForm)
        TAVRIK_FORM_NAME(GravityModelForm)
        TAVRIK_FORM_NAME(HomeForm)
        TAVRIK_FORM_NAME(GMForm)
#undef TAVRIK_FORM_NAME
    }
    // Reached by a value cast from a plain number, such as 110, which gives "110".
    return std::to_string(static_cast<std::int32_t>(id));
}

}  // namespace tavrik
