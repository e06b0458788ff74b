/*
 * Construction, copying and destruction each advance the shared epoch, so listener lists cached
 * against it become stale.
 */
#include "framework/physics/ContactListener.h"

namespace fw {

ContactListener::ContactListener(std::uint8_t events) : m_Events(events) {
    ++s_Epoch;
}

ContactListener::ContactListener(const ContactListener& other) : m_Events(other.m_Events) {
    ++s_Epoch;
}

ContactListener::~ContactListener() {
    ++s_Epoch;
}

}  // namespace fw
