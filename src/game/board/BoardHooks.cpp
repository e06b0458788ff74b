/*
 * Keeps one hook set for the process; Reset() assigns over it, so references stay valid.
 */
#include "game/board/BoardHooks.h"

namespace tavrik {

BoardHooks& BoardHooks::Get() {
    static BoardHooks hooks;
    return hooks;
}

void BoardHooks::Reset() {
    Get() = BoardHooks{};
}

}  // namespace tavrik
