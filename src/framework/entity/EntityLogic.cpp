/*
 * Lets visibility change only while the entity is available, and passes update switches and
 * detachment on to the owning component.
 */
#include "framework/entity/EntityLogic.h"

#include "framework/entity/EntityComponent.h"

namespace fw {

bool EntityLogic::Visible() const {
    return Available() && GetNode() && GetNode()->ActiveSelf();
}

void EntityLogic::SetVisible(bool visible) {
    if (Available() && GetNode()) {
        GetNode()->SetActive(visible);
    }
}

void EntityLogic::SetFrameUpdates(bool on) {
    // An unchanged value returns early, so the owner hears only real switches.
    if (on == m_FrameUpdates) {
        return;
    }
    m_FrameUpdates = on;
    if (m_Owner) {
        m_Owner->FrameUpdatesSwitched(on);
    }
}

void EntityLogic::OnDetach() {
    if (m_Owner) {
        m_Owner->OnLogicDestroyed(*this);
    }
}

}  // namespace fw
