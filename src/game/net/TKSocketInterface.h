#pragma once

namespace tavrik {

class NetData;

// Where requests of connect type RCT_WSocket go instead of HTTP. This game has no socket
// transport: nothing registers a delegate, so such requests are only recorded.
class TKSocketInterface {
public:
    virtual ~TKSocketInterface() = default;
    // The registered transport, or null.
    static TKSocketInterface*& Delegate() {
        static TKSocketInterface* registered = nullptr;
        return registered;
    }
    virtual void SendMsg(NetData& netData) { (void)netData; }
};

}  // namespace tavrik
