/*
 * Reads contact details from the live Box2D contact at each call, so results reflect that moment.
 */
#include "framework/physics/Collision2D.h"

#include <box2d/box2d.h>

#include "framework/physics/ContactListener.h"

namespace fw {

int Collision2D::ContactCount() const {
    if (!m_Contact || !*m_Contact) {
        return 0;
    }
    const b2Contact* c = *m_Contact;
    return c->IsTouching() ? c->GetManifold()->pointCount : 0;
}

void Collision2D::StopStays() const {
    // Storing the epoch instead of a flag lets the mark go stale by itself once the counter moves.
    if (m_QuietEpoch) {
        *m_QuietEpoch = ContactListener::Epoch();
    }
}

ContactPoint2D Collision2D::GetContact(int index) const {
    ContactPoint2D p;
    // An ended pair counts 0 points, so this check also guards the dereference below.
    if (index < 0 || index >= ContactCount()) {
        return p;
    }
    const b2Contact* c = *m_Contact;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    // Box2D's normal points from fixture A to fixture B.
    b2Vec2 n = m_OwnIsA ? -wm.normal : wm.normal;
    p.point = {wm.points[index].x, wm.points[index].y};
    p.normal = {n.x, n.y};
    p.separation = wm.separations[index];
    p.normalImpulse = c->GetManifold()->points[index].normalImpulse;
    return p;
}

}  // namespace fw
