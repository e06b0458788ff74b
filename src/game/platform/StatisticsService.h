#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/platform/StatisticsConstants.h"

namespace tavrik {

// Event parameters in the order they were given (the analytics texts list them in that order).
using StatisticsParams = std::vector<std::pair<std::string, std::string>>;

// The game's reports to the event-analytics service (numbered and named events, levels,
// payments, items, page views) and the publisher-analytics events ("gt_..."). Numbered events
// may take their key and parameter formats from the QXStatisticsInfo table; named events write
// a debug line (colour "FFCC00") before they are sent. Event-analytics calls go to
// AnalyticsLog::EventAnalytics(); publisher events go through the platform component
// (PlatformComponent::SentOrlEvent) and are dropped when there is none. Nothing here throws
// towards the game. Main thread only.
class StatisticsService {
public:
    // --- Numbered events ----------------------------------------------------------------------
    static void Event(StatisticsConstants constantsId, bool useStatisticsInfo);
    static void Event(StatisticsConstants constantsId, std::string_view kValue,
                      bool useStatisticsInfo);
    static void Event(StatisticsConstants constantsId, std::string_view kValue,
                      std::string_view pValue, bool useStatisticsInfo);
    // The general form. With useStatisticsInfo and a QXStatisticsInfo row of (EventId, Idx):
    // Key and Parameter set: one attribute Key{kValue} -> Parameter{pValue}; only Key: the label
    // Key{kValue, pValue}; no Key: the plain id. Otherwise kValue alone is a label, kValue and
    // pValue one attribute, and nothing the plain id. ({0}, {1}: the first, second value.)
    static void Event(StatisticsConstants constantsId, int idx, std::string_view kValue,
                      std::string_view pValue, bool useStatisticsInfo);

    // --- Named events -------------------------------------------------------------------------
    static void Event(std::string_view eventId);
    static void Event(std::string_view eventId, std::string_view label);
    // Attributes from the flat list key, value, key, value... (an odd last element is dropped).
    static void Event(std::string_view eventId, const std::vector<std::string>& data);
    // A counted event: attributes as above and an integer value; no debug line.
    static void Event(std::string_view eventId, int value, const std::vector<std::string>& data);

    // --- Levels and game analytics ------------------------------------------------------------
    // Level(0, level, 0), then OrlStartPlay(level, "Player").
    static void StartLevel(std::string_view level);
    // Level(1, level, duration), then OrlEndPlay(level, "Player", "成功", score).
    static void FinishLevel(std::string_view level, std::int64_t duration, int score);
    // Level(-1, level, duration), then OrlEndPlay(level, "Player", "失败", score).
    static void FailLevel(std::string_view level, std::int64_t duration, int score);
    // "um_plus_game_level" with game_level, game_status, game_duration (seconds),
    // game_user_level "1".
    static void Level(int status, std::string_view level, std::int64_t duration);
    // "um_plus_game_bonus" with game_bonus_source, game_coin, game_level, game_user_level "1".
    static void Bonus(std::string_view source, int coin, std::string_view level);
    static void ProfileSignIn(std::string_view userId);
    // The provider is not passed on.
    static void ProfileSignIn(std::string_view userId, std::string_view provider);
    static void SetUserLevel(int level);
    static void Pay(double cash, int source, double coin);
    static void Pay(double cash, int source, std::string_view item, int amount, double price);
    static void Buy(std::string_view item, int amount, double price);
    static void Use(std::string_view item, int amount, double price);
    static void Bonus(double coin, int source);
    static void Bonus(std::string_view item, int amount, double price, int source);
    static void PageBegin(std::string_view pageName);
    static void PageEnd(std::string_view pageName);

    // --- Publisher events ---------------------------------------------------------------------
    // aId: a QXAdvertisingInfo id in decimal. Not an integer, or no row: the debug line
    // "ad info is null" and nothing is sent. Else "ad_type", "ad_position", "ad_position_type",
    // "rit_id" and, with a result, result -> result.
    static void OrlAdEvent(std::string_view eventId, std::string_view aId, std::string_view ritId,
                           std::string_view result);
    // "gt_start_play": play_type "休闲模式", play_id, is_continue "1", role_id.
    static void OrlStartPlay(std::string_view cId, std::string_view roleId);
    // "gt_end_play": play_type, play_id, role_id, result, is_continue "1", score.
    static void OrlEndPlay(std::string_view cId, std::string_view roleId, std::string_view result,
                           int score);
    // "gt_init_info": user_id = the player service's player id (nothing before it has one).
    static void OrlInitInfo();
    // "gt_revive": play_type, play_id, method.
    static void OrlRevive(std::string_view cId, std::string_view method);
    // "gt_get_coins" when value > 0, else "gt_cost_coins": coin_type, method, coin_num,
    // coin_left.
    static void OrlCoin(int value, std::string_view coinType, std::string_view method,
                        std::int64_t coinNum, std::int64_t coinLeft);
    // "gt_module_conversion": module_id, module_name (ids 1..6), result "success" / "fail".
    static void OrlModuleConversion(int id, bool success);
    // Part of the interface; they send nothing.
    static void Revive() {}
    static void OrlLogin() {}
    static void OrlShopTrade() {}
};

}  // namespace tavrik
