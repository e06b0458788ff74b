/*
 * Shows one kind of fruit from the player's bag and turns a click into a request to swap the
 * waiting fruit. Opening copies the entry's data and draws the picture and count. A click leaves
 * the kind in a data node and fires an event, but does not touch the count; that changes when the
 * spending is announced, and is then read again from the player's bag.
 */
#include "game/board/FruitItem.h"

#include <string>

#include "framework/datanode/DataNodeComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/ui/Text.h"
#include "game/board/BoardKeys.h"
#include "game/board/FormServices.h"
#include "game/board/FruitEventArgs.h"
#include "game/player/PlayerService.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/UIUtils.h"

namespace tavrik {

void FruitItem::Register() {
    RegisterForm<FruitItem>("FruitItem");
}

void FruitItem::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    AddAction("OnFruitClick", [this] { OnFruitClick(); });
}

void FruitItem::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    if (fw::EventComponent* events = GameEntryBase::Event(); events && !m_Subscribed) {
        events->Subscribe(UIChangeEventArgs::EventId(), this, &FruitItem::OnUIChange);
        m_Subscribed = true;
    }
    // The pointer form of any_cast gives null for data of another type instead of throwing. The
    // entry then stays empty, and clicks and count updates do nothing.
    const auto* data = std::any_cast<FruitData>(&userData);
    if (!data) {
        m_FruitData.reset();
        return;
    }
    m_FruitData = *data;
    UIUtils::ReplaceUIImage(
        GetObject("Image_FruitIcon"),
        fw::LocalizationComponent::Format(iconPath, {std::to_string(m_FruitData->FruitId)}));
    ShowCount();
}

void FruitItem::ShowCount() {
    if (fw::Text* text = FindText("Text_FruitNum"); text && m_FruitData) {
        text->SetText(std::to_string(m_FruitData->FruitNums));
    }
}

void FruitItem::OnFruitClick() {
    // An entry whose fruits are spent gives nothing: the bag must not go below zero.
    if (!m_FruitData || m_FruitData->FruitNums <= 0) {
        return;
    }
    // The event carries the step but not the kind, so the id must be in the data node before the
    // event goes out.
    if (fw::DataNodeComponent* data = GameEntryBase::DataNode()) {
        data->SetInt(DataNodeKey::ChangeFruitID, m_FruitData->FruitId);
    }
    // The board spends the fruit when it accepts the change (a change right after a drop is
    // refused) and then tells the entries to show the new count.
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Fire<FruitEventArgs>(this, FruitEvent::ChangeFruit);
    }
}

void FruitItem::OnUIChange(fw::EventSender, const UIChangeEventArgs& e) {
    if (e.uIChangeEvent != UIChangeEvent::FruitBagSpent || !m_FruitData) {
        return;
    }
    PlayerService* player = FormServices::Player();
    const PlayerFruitData* bag = player ? player->PlayerFruitData() : nullptr;
    if (!bag) {
        return;
    }
    // The announcement reaches every open entry, so each looks up its own kind by id. If the bag
    // no longer lists the kind, the last count stays.
    for (const FruitData& item : bag->MyFruit) {
        if (item.FruitId == m_FruitData->FruitId) {
            m_FruitData->FruitNums = item.FruitNums;
        }
    }
    ShowCount();
}

void FruitItem::OnClose(bool isShutdown, const std::any& userData) {
    if (m_Subscribed) {
        if (fw::EventComponent* events = GameEntryBase::Event()) {
            events->Unsubscribe(UIChangeEventArgs::EventId(), this, &FruitItem::OnUIChange);
        }
        m_Subscribed = false;
    }
    UGuiForm::OnClose(isShutdown, userData);
}

}  // namespace tavrik
