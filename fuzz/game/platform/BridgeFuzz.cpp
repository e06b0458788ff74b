// Messages from the native side of the platform bridge, as the platform component receives
// them: ad status and ad result ("type#status#position#unit#code#text"), payment results
// ("product#status") and login results (a JSON object). The first byte picks the receiver.
// Whatever arrives must be read or refused with a warning; the fields must split and join back
// to the message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/platform/BridgeMessage.h"
#include "game/platform/PlatformComponent.h"
#include "game/shell/GameEntryBase.h"

namespace {

void CheckFields(std::string_view text) {
    const std::vector<std::string_view> fields = tavrik::BridgeMessage::Split(text);
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        joined.append(i == 0 ? "" : "#").append(fields[i]);
        FUZZ_CHECK(fields[i].find('#') == std::string_view::npos);
    }
    FUZZ_CHECK(joined == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    if (size == 0) {
        return 0;
    }
    static tavrik::PlatformComponent platform;
    tavrik::GameEntryBase::Platform() = &platform;
    const std::string text(fuzz::Text(data + 1, size - 1));
    CheckFields(text);
    switch (data[0] % 4) {
        case 0:
            platform.AdStatusListen(text);
            break;
        case 1:
            platform.OnVideoAdReward(text);
            break;
        case 2:
            platform.PaymentReturnData(text);
            break;
        default:
            platform.LoginData(text);
            break;
    }
    return 0;
}
