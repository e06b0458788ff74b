#pragma once

namespace tavrik {

// Registers the garden's forms (the garden, its flying reward box and its guide) as layout
// logics. Call once at start-up after GameUiTypes::Register.
class GardenForms {
public:
    static void Register();
};

}  // namespace tavrik
