/*
 * Tracks which ground-layer colliders are inside a trigger zone. Enter and stay both add, exit
 * removes, and the two static helpers work on a list passed in, so other zones can use the same
 * rules.
 */
#include "game/board/FinalWarningLine.h"

#include <algorithm>

#include "framework/physics/Collider2D.h"
#include "game/board/BoardLayers.h"

namespace tavrik {

bool FinalWarningLine::AddGroundCollider(std::vector<fw::ColliderRef>& inside,
                                         fw::ColliderRef other) {
    const fw::Collider2D* collider = other.Get();
    const int ground = BoardLayers::IndexOf(BoardLayers::Ground);
    // A negative index means the layer is unknown; without that test, a node whose own layer is -1
    // would match.
    if (collider == nullptr || ground < 0 || collider->GetNode()->Layer() != ground) {
        return false;
    }
    // Stay events repeat for a collider already listed; keeping one entry each lets a single exit
    // remove it.
    if (std::find(inside.begin(), inside.end(), other) != inside.end()) {
        return false;
    }
    inside.push_back(other);
    return true;
}

bool FinalWarningLine::RemoveCollider(std::vector<fw::ColliderRef>& inside, fw::ColliderRef other) {
    auto it = std::find(inside.begin(), inside.end(), other);
    if (it == inside.end()) {
        return false;
    }
    inside.erase(it);
    return true;
}

void FinalWarningLine::OnTriggerExit2D(fw::ColliderRef other) {
    RemoveCollider(m_Inside, other);
}

}  // namespace tavrik
