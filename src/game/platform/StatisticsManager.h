#pragma once

#include <cstdint>
#include <string_view>

namespace tavrik {

// The publisher-event operations of an older analytics layer, kept so callers written against
// it still build. Every operation does nothing; StatisticsService sends the real events.
class StatisticsManager {
public:
    static void OrlStartPlay(std::string_view /*cId*/, std::string_view /*roleId*/) {}
    static void OrlEndPlay(std::string_view /*cId*/, std::string_view /*roleId*/,
                           std::string_view /*result*/, int /*score*/) {}
    static void OrlRevive(std::string_view /*cId*/, std::string_view /*method*/) {}
    static void OrlLogin() {}
    static void OrlCoin(int /*value*/, std::string_view /*coinType*/, std::string_view /*method*/,
                        std::int64_t /*coinNum*/, std::int64_t /*coinLeft*/) {}
    static void OrlShoptrade() {}
    static void OrlAdEvent(std::string_view /*eventId*/, std::string_view /*aId*/,
                           std::string_view /*ritId*/, std::string_view /*result*/) {}
};

}  // namespace tavrik
