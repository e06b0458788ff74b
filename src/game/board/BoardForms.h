#pragma once

namespace tavrik {

// Registers the forms of one game as layout logics: the in-game screen and its pop-ups (preview,
// fruit-bag entry, grow offer, gravity mode) and the two end screens (revive offer, result).
// Call once at start-up after GameUiTypes::Register; calling again changes nothing.
class BoardForms {
public:
    static void Register();
};

}  // namespace tavrik
