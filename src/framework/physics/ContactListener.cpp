#include "framework/physics/ContactListener.h"

namespace fw {

namespace {
std::uint64_t g_ListenerEpoch = 1;
}

std::uint64_t ContactListener::Epoch() {
    return g_ListenerEpoch;
}

ContactListener::ContactListener() {
    ++g_ListenerEpoch;
}

ContactListener::ContactListener(const ContactListener&) {
    ++g_ListenerEpoch;
}

ContactListener::~ContactListener() {
    ++g_ListenerEpoch;
}

}  // namespace fw
