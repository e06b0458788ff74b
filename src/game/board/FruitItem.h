#pragma once

#include <any>
#include <optional>

#include "game/player/FruitData.h"
#include "game/ui/UGuiForm.h"

namespace tavrik {

// One entry of the in-game fruit bag (UIFormId::FruitItem, one instance per kind the player
// owns): the fruit's picture and how many the player holds. Touching it swaps the fruit waiting
// to be dropped for that kind (FruitEvent::ChangeFruit with the data node "ChangeFruitID") and
// spends one. The in-game screen opens and closes the entries and parents them under its bag.
//
// Layout children: Image_FruitIcon, Text_FruitNum.
class FruitItem : public UGuiForm {
public:
    // The picture of a fruit id.
    static constexpr const char* iconPath = "Game/Fruit/fruit{0}";

    // Bound to the entry's button.
    void OnFruitClick();
    // The entry's fruit; none when it was opened with other user data.
    const std::optional<FruitData>& GetFruitData() const { return m_FruitData; }

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;

    static void Register();

private:
    void ShowCount();

    std::optional<FruitData> m_FruitData;
};

}  // namespace tavrik
