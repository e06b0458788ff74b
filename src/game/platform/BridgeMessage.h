#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/platform/AdsType.h"

namespace tavrik {

// The text form of the bridge's messages: fields joined by "#", numbers in decimal.
class BridgeMessage {
public:
    // The fields between the "#"s; an empty text is one empty field.
    static std::vector<std::string_view> Split(std::string_view data);
    // The whole text as a decimal int; value is written only on success.
    static bool ParseInt(std::string_view text, int& value);
    // An ad status or result message with empty unit id and error fields: "{0}#{1}#{2}###".
    static std::string Ad(AdsType type, int status, std::string_view placeId);
    // A payment result: "{0}#{1}".
    static std::string Payment(int payId, int status);
};

}  // namespace tavrik
