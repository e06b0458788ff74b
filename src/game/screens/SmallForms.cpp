/*
 * Gathers the registration of nine forms in one call. Each class registers itself under its own
 * layout name; a new small form needs a line in this list to be registered with the others.
 */
#include "game/screens/SmallForms.h"

#include "game/screens/CommentForm.h"
#include "game/screens/GMForm.h"
#include "game/screens/GardenSignForm.h"
#include "game/screens/HintForm.h"
#include "game/screens/LoadingForm.h"
#include "game/screens/PrivacyForm.h"
#include "game/screens/SavePhotoForm.h"
#include "game/screens/SettingForm.h"
#include "game/screens/UserProtoForm.h"

namespace tavrik {

void SmallForms::Register() {
    HintForm::Register();
    CommentForm::Register();
    SettingForm::Register();
    LoadingForm::Register();
    PrivacyForm::Register();
    UserProtoForm::Register();
    GMForm::Register();
    GardenSignForm::Register();
    SavePhotoForm::Register();
}

}  // namespace tavrik
