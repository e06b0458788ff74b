#pragma once

namespace tavrik {

// Registers the small forms (hint, pop-up, settings, loading, privacy, user agreement,
// developer form, daily sign-in, photo screen) as layout logics. Call once at start-up after
// GameUiTypes::Register.
class SmallForms {
public:
    static void Register();
};

}  // namespace tavrik
