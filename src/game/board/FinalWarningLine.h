#pragma once

#include <vector>

#include "framework/physics/ColliderRef.h"
#include "framework/physics/ContactListener.h"
#include "framework/scene/Node.h"

namespace tavrik {

// The level's second trigger zone, a little above the red line. It only keeps the ground-layer
// colliders inside it: the level controller shows pointer hints while it holds any and, after
// a ladder raise, removes the fruits still inside it. Lives on the level's child
// "FinalWarningLine" next to its BoxCollider2D trigger.
class FinalWarningLine : public fw::Component, public fw::ContactListener {
public:
    // Ground-layer colliders now in the zone, in the order they came in.
    const std::vector<fw::ColliderRef>& InFinalWarningLineCollider2Ds() const { return m_Inside; }
    void Clear() { m_Inside.clear(); }

    void OnTriggerEnter2D(fw::ColliderRef other) override { Touch(other); }
    void OnTriggerStay2D(fw::ColliderRef other) override { Touch(other); }
    void OnTriggerExit2D(fw::ColliderRef other) override;
    void OnDisable() override { m_Inside.clear(); }

    // Adds `other` to `inside` when it is on the ground layer and not there yet (shared with
    // the red line and the level's warning zone).
    static bool AddGroundCollider(std::vector<fw::ColliderRef>& inside, fw::ColliderRef other);
    // Removes `other` (alive or not); returns whether it was there.
    static bool RemoveCollider(std::vector<fw::ColliderRef>& inside, fw::ColliderRef other);

private:
    void Touch(fw::ColliderRef other) { AddGroundCollider(m_Inside, other); }

    std::vector<fw::ColliderRef> m_Inside;
};

}  // namespace tavrik
