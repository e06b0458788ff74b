/*
 * Builds and takes apart the bridge's text messages. Split cuts a message into views, and ParseInt
 * then turns a numeric field into an int; Ad and Payment produce text that Split can read back.
 */
#include "game/platform/BridgeMessage.h"

#include <charconv>

namespace tavrik {

// The views point into data, so the caller's text must outlive the result. Empty fields are kept:
// "1#1#p###" gives six, namely "1", "1", "p" and three empty ones.
std::vector<std::string_view> BridgeMessage::Split(std::string_view data) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t hash = data.find('#', start);
        if (hash == std::string_view::npos) {
            fields.push_back(data.substr(start));
            return fields;
        }
        fields.push_back(data.substr(start, hash - start));
        start = hash + 1;
    }
}

bool BridgeMessage::ParseInt(std::string_view text, int& value) {
    int parsed = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    // The ptr check refuses trailing text such as "12x", which from_chars alone would accept as
    // 12; a number too big for int comes back through ec.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return false;
    }
    value = parsed;
    return true;
}

std::string BridgeMessage::Ad(AdsType type, int status, std::string_view placeId) {
    std::string text = std::to_string(static_cast<int>(type));
    text += '#';
    text += std::to_string(status);
    text += '#';
    text.append(placeId);
    text += "###";
    return text;
}

std::string BridgeMessage::Payment(int payId, int status) {
    return std::to_string(payId) + "#" + std::to_string(status);
}

}  // namespace tavrik
