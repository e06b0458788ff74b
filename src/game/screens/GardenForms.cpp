/*
 * Passes start-up registration on to the Register of each of the three garden forms.
 */
#include "game/screens/GardenForms.h"

#include "game/screens/GardenForm.h"
#include "game/screens/GardenGuideForm.h"
#include "game/screens/GardenRewardBoxForm.h"

namespace tavrik {

void GardenForms::Register() {
    GardenForm::Register();
    GardenRewardBoxForm::Register();
    GardenGuideForm::Register();
}

}  // namespace tavrik
