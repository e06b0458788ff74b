/*
 * Gathers the start-up registration of seven board types behind one call, each done by the type's
 * own static Register(), run one after the other.
 */
#include "game/board/BoardForms.h"

#include "game/board/ForeknowForm.h"
#include "game/board/FruitItem.h"
#include "game/board/GameForm.h"
#include "game/board/GravityModelForm.h"
#include "game/board/GrowFruitForm.h"
#include "game/screens/LoseForm.h"
#include "game/screens/RebornForm.h"

namespace tavrik {

void BoardForms::Register() {
    GameForm::Register();
    ForeknowForm::Register();
    FruitItem::Register();
    GrowFruitForm::Register();
    GravityModelForm::Register();
    RebornForm::Register();
    LoseForm::Register();
}

}  // namespace tavrik
