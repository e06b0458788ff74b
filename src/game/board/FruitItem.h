#pragma once

#include <any>
#include <optional>

#include "framework/event/EventComponent.h"
#include "game/board/UIChangeEventArgs.h"
#include "game/player/FruitData.h"
#include "game/ui/UGuiForm.h"

namespace tavrik {

// One entry of the in-game fruit bag (UIFormId::FruitItem, one instance per kind the player
// owns): the fruit's picture and how many the player holds. Touching it swaps the fruit waiting
// to be dropped for that kind (FruitEvent::ChangeFruit with the data node "ChangeFruitID"); the
// board spends one when it accepts the change (UIChangeEvent::FruitBagSpent) and the entry then
// shows the new count. The in-game screen opens and closes the entries and parents them under
// its bag.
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
    void OnClose(bool isShutdown, const std::any& userData) override;

    static void Register();

private:
    void ShowCount();
    void OnUIChange(fw::EventSender, const UIChangeEventArgs& e);

    std::optional<FruitData> m_FruitData;
    bool m_Subscribed = false;
};

}  // namespace tavrik
