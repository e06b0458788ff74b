#pragma once

namespace tavrik {

// Registers the small forms (hint, pop-up, settings, loading, privacy, user agreement,
// developer form) as layout logics. Call once at start-up after GameUiTypes::Register.
class SmallForms {
public:
    static void Register();
};

}  // namespace tavrik
