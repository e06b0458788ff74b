#pragma once

#include <cstdint>

#include "framework/event/GameEventArgs.h"

namespace tavrik {

// Which in-game screen element must change.
enum class UIChangeEvent : std::int32_t {
    ShowGrow = 0,        // show the grow button over `fruitEntity`
    HideGrow = 1,        // hide the grow button
    RefreshFeiLiao = 2,  // the fertilizer count changed
    HideFruitBag = 3,    // the last allowed fruit-bag change was used
    FruitBagSpent = 4,   // the board took a fruit from the bag: the entries show the new counts
};

// Tells the screens that an element must change. The fruit is named by its entity id, not held,
// so a fruit that merged in the meantime is simply not found any more.
class UIChangeEventArgs : public fw::GameEvent<UIChangeEventArgs> {
public:
    explicit UIChangeEventArgs(UIChangeEvent changeEvent, int fruitEntityId = 0)
        : uIChangeEvent(changeEvent), fruitEntity(fruitEntityId) {}

    UIChangeEvent uIChangeEvent;
    // Entity id of the fruit concerned (ShowGrow); 0 for none.
    int fruitEntity;
};

}  // namespace tavrik
