/*
 * Turns calls from the game into records for two analytics back ends. The numbered Event overloads
 * end in the five-argument form, which takes its texts from a data table row or straight from the
 * arguments and passes them to a named overload. The named overloads and the level, payment, item
 * and page calls build ordered JSON that leaves through SendEventAnalytics. The Orl calls build a
 * list of text pairs that leaves through SendPublisher and needs the platform component; level
 * starts and ends report to both. No state is kept here, as tables, platform and player service
 * are looked up again on each call.
 */
#include "game/platform/StatisticsService.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "framework/data/DataTableComponent.h"
#include "game/config/GMQXAdvertisingInfo.h"
#include "game/config/GMQXStatisticsInfo.h"
#include "game/platform/AnalyticsLog.h"
#include "game/platform/BridgeMessage.h"
#include "game/platform/GMDebug.h"
#include "game/platform/PlatformComponent.h"
#include "game/player/PlayerService.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

constexpr const char* kDebugColor = "FFCC00";
constexpr const char* kPlayType = "休闲模式";

using Json = nlohmann::ordered_json;

// "{0}" and "{1}" replaced by the values, "{{" and "}}" by single braces. A placeholder without
// a value, or a brace that opens nothing, is kept as written: a data row with a typo still
// sends an event instead of failing.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(format.size());
    // With the single value "a", the text "{0}x{{1}}" becomes "ax{1}": the placeholder is filled,
    // and the doubled braces shrink to single ones without their content being read as a
    // placeholder.
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Doubled braces are tested before placeholders; otherwise the second brace of "{{0}}"
        // would open one.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            const std::size_t close = format.find('}', i + 1);
            int index = -1;
            // The npos test also protects the loop: for an unclosed "{0", setting i to npos would
            // wrap to 0 on the next increment and start the text over. An index past the given
            // values, such as "{2}" with two values, fails here too, so only the brace is copied
            // now and "2}" follows as ordinary text.
            if (close != std::string_view::npos &&
                BridgeMessage::ParseInt(format.substr(i + 1, close - i - 1), index) && index >= 0 &&
                static_cast<std::size_t>(index) < values.size()) {
                out.append(*(values.begin() + index));
                // Leaves i on the closing brace, which the loop's own increment then steps over.
                i = close;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Matches on the pair of event number and Idx, not on the row's own id. The null for a missing
// component or table is handled by Event like a missing row: it falls back to the plain arguments.
const GMQXStatisticsInfo* FindStatisticsRow(int eventId, int idx) {
    const fw::DataTableComponent* tables = GameEntryBase::DataTable();
    if (tables == nullptr) {
        return nullptr;
    }
    const fw::DataTable<GMQXStatisticsInfo>* table = tables->GetDataTable<GMQXStatisticsInfo>();
    if (table == nullptr) {
        return nullptr;
    }
    return table->GetDataRow([&](const GMQXStatisticsInfo& row) {
        return row.EventId() == eventId && row.Idx() == idx;
    });
}

// Unlike the statistics lookup, this one uses the table's own row id, so the text must parse as an
// integer first. OrlAdEvent drops its event on a null result.
const GMQXAdvertisingInfo* FindAdvertisingRow(std::string_view aId) {
    int id = 0;
    if (!BridgeMessage::ParseInt(aId, id)) {
        return nullptr;
    }
    const fw::DataTableComponent* tables = GameEntryBase::DataTable();
    if (tables == nullptr) {
        return nullptr;
    }
    const fw::DataTable<GMQXAdvertisingInfo>* table = tables->GetDataTable<GMQXAdvertisingInfo>();
    return table != nullptr ? table->GetDataRow(id) : nullptr;
}

// Pairs up a flat list: {"a", "1", "b"} gives {"a": "1"}, and an empty list gives an empty object.
// A repeated key keeps its first position but takes the last value. The bound is written as i + 1
// < size() because size() - 1 would wrap around on an empty list.
Json Attributes(const std::vector<std::string>& data) {
    Json attributes = Json::object();
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        attributes[data[i]] = data[i + 1];
    }
    return attributes;
}

// The one exit to the event-analytics log in this code. Parameters are a JSON object even when
// there is nothing to report.
void SendEventAnalytics(std::string_view event, const Json& parameters) {
    AnalyticsLog::EventAnalytics().Write(event, parameters);
}

// Without a platform component the event is logged and lost; it is not queued for a later try.
void SendPublisher(std::string_view eventName, const StatisticsParams& values) {
    PlatformComponent* platform = GameEntryBase::Platform();
    if (platform == nullptr) {
        GMDebug::Log("No platform component; publisher event " + std::string(eventName) +
                     " is dropped.");
        return;
    }
    platform->SentOrlEvent(eventName, values);
}

// Makes money and coin amounts travel as JSON strings, while counts and source codes stay numbers.
// A whole amount keeps its decimal, so 6.0 gives "6.0"; a NaN or an infinity gives "null".
std::string Decimal(double value) {
    // Shortest text that reads back as the same number ("0.99", not "0.990000").
    return Json(value).dump();
}

}  // namespace

// --- Numbered events -----------------------------------------------------------------------------

void StatisticsService::Event(StatisticsConstants constantsId, bool useStatisticsInfo) {
    // The short forms look up Idx 0, so rows with another Idx can be reached only through the
    // general form. An empty text stands for a value that was not given.
    Event(constantsId, 0, {}, {}, useStatisticsInfo);
}

void StatisticsService::Event(StatisticsConstants constantsId, std::string_view kValue,
                              bool useStatisticsInfo) {
    Event(constantsId, 0, kValue, {}, useStatisticsInfo);
}

void StatisticsService::Event(StatisticsConstants constantsId, std::string_view kValue,
                              std::string_view pValue, bool useStatisticsInfo) {
    Event(constantsId, 0, kValue, pValue, useStatisticsInfo);
}

void StatisticsService::Event(StatisticsConstants constantsId, int idx, std::string_view kValue,
                              std::string_view pValue, bool useStatisticsInfo) {
    // The same number serves as the table key and, in decimal, as the event id that is sent: a
    // constant of value 12 goes out as "12".
    const int eventNumber = static_cast<int>(constantsId);
    const std::string id = std::to_string(eventNumber);
    if (useStatisticsInfo) {
        if (const GMQXStatisticsInfo* row = FindStatisticsRow(eventNumber, idx)) {
            // An empty Key wins over everything else: Parameter, kValue and pValue are then
            // ignored and only the id is sent.
            if (row->Key().empty()) {
                Event(id);
            } else if (row->Parameter().empty()) {
                // With no Parameter the Key takes both values: "{0}_{1}" with "3" and "win" gives
                // the label "3_win".
                Event(id, FormatText(row->Key(), {kValue, pValue}));
            } else {
                // Each format sees just one value, so pValue is "{0}" inside Parameter, and a
                // "{1}" in either text stays as written. Key "level_{0}" and Parameter "{0}s" with
                // "3" and "20" give the attribute "level_3" with the value "20s".
                Event(id, std::vector<std::string>{FormatText(row->Key(), {kValue}),
                                                   FormatText(row->Parameter(), {pValue})});
            }
            return;
        }
    }
    // Reached when the table is not wanted or has no matching row. A pValue without a kValue is
    // not sent, because kValue is tested first.
    if (kValue.empty()) {
        Event(id);
    } else if (pValue.empty()) {
        Event(id, kValue);
    } else {
        Event(id, std::vector<std::string>{std::string(kValue), std::string(pValue)});
    }
}

// --- Named events --------------------------------------------------------------------------------

void StatisticsService::Event(std::string_view eventId) {
    GMDebug::Log(eventId, kDebugColor);
    SendEventAnalytics(eventId, Json::object());
}

void StatisticsService::Event(std::string_view eventId, std::string_view label) {
    std::string line = "Event=";
    // Id "5" with label "a" is logged as "Event=5-a".
    line.append(eventId).append("-").append(label);
    GMDebug::Log(line, kDebugColor);
    Json parameters = Json::object();
    parameters["label"] = std::string(label);
    SendEventAnalytics(eventId, parameters);
}

void StatisticsService::Event(std::string_view eventId, const std::vector<std::string>& data) {
    std::string line(eventId);
    line += "-";
    // Uses the same bound as Attributes, so an unpaired last element is missing from both the log
    // and the record. Pairs follow each other without a separator: "e" with a=1 and b=2 reads
    // "e-a>>1b>>2".
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        line.append(data[i]).append(">>").append(data[i + 1]);
    }
    GMDebug::Log(line, kDebugColor);
    Json parameters = Json::object();
    parameters["attributes"] = Attributes(data);
    SendEventAnalytics(eventId, parameters);
}

void StatisticsService::Event(std::string_view eventId, int value,
                              const std::vector<std::string>& data) {
    Json parameters = Json::object();
    parameters["attributes"] = Attributes(data);
    // The value stays a JSON number beside the attributes, whose values are texts.
    parameters["value"] = value;
    SendEventAnalytics(eventId, parameters);
}

// --- Levels and game analytics -------------------------------------------------------------------

void StatisticsService::StartLevel(std::string_view level) {
    // Status 0 marks a start, 1 a success and -1 a failure; a start has no duration yet, hence the
    // 0.
    Level(0, level, 0);
    OrlStartPlay(level, "Player");
}

// The two reports carry different facts: the duration goes only to event analytics, the score only
// to the publisher event. Without a platform component the first is still written.
void StatisticsService::FinishLevel(std::string_view level, std::int64_t duration, int score) {
    Level(1, level, duration);
    OrlEndPlay(level, "Player", "成功", score);
}

void StatisticsService::FailLevel(std::string_view level, std::int64_t duration, int score) {
    Level(-1, level, duration);
    OrlEndPlay(level, "Player", "失败", score);
}

void StatisticsService::Level(int status, std::string_view level, std::int64_t duration) {
    // The list must keep strict key, value order, since Attributes pairs neighbours and one
    // missing element would shift the rest. Numbers become texts on the way: status -1 is sent as
    // "-1". The user level is a fixed "1" and does not follow SetUserLevel.
    Event("um_plus_game_level",
          std::vector<std::string>{"game_level", std::string(level), "game_status",
                                   std::to_string(status), "game_duration",
                                   std::to_string(duration), "game_user_level", "1"});
}

void StatisticsService::Bonus(std::string_view source, int coin, std::string_view level) {
    // Goes through the named Event and so leaves a debug line, unlike the two "ga.bonus" overloads
    // further down, which write their record directly.
    Event("um_plus_game_bonus",
          std::vector<std::string>{"game_bonus_source", std::string(source), "game_coin",
                                   std::to_string(coin), "game_level", std::string(level),
                                   "game_user_level", "1"});
}

void StatisticsService::ProfileSignIn(std::string_view userId) {
    // Each inner brace is a pair that starts with a string, which makes nlohmann::json build an
    // object instead of an array. The records below rely on the same rule.
    SendEventAnalytics("ga.profile_sign_in", Json{{"userId", std::string(userId)}});
}

void StatisticsService::ProfileSignIn(std::string_view userId, std::string_view) {
    ProfileSignIn(userId);
}

void StatisticsService::SetUserLevel(int level) {
    SendEventAnalytics("ga.set_user_level", Json{{"level", level}});
}

// Both Pay overloads send "ga.pay"; a reader tells them apart by the fields, "coin" here against
// "item", "amount" and "price" in the other.
void StatisticsService::Pay(double cash, int source, double coin) {
    SendEventAnalytics("ga.pay",
                       Json{{"cash", Decimal(cash)}, {"source", source}, {"coin", Decimal(coin)}});
}

void StatisticsService::Pay(double cash, int source, std::string_view item, int amount,
                            double price) {
    SendEventAnalytics("ga.pay", Json{{"cash", Decimal(cash)},
                                      {"source", source},
                                      {"item", std::string(item)},
                                      {"amount", amount},
                                      {"price", Decimal(price)}});
}

// The price is passed on as given and is not multiplied by the amount. Use sends the same fields
// under its own event name.
void StatisticsService::Buy(std::string_view item, int amount, double price) {
    SendEventAnalytics(
        "ga.buy", Json{{"item", std::string(item)}, {"amount", amount}, {"price", Decimal(price)}});
}

void StatisticsService::Use(std::string_view item, int amount, double price) {
    SendEventAnalytics(
        "ga.use", Json{{"item", std::string(item)}, {"amount", amount}, {"price", Decimal(price)}});
}

void StatisticsService::Bonus(double coin, int source) {
    SendEventAnalytics("ga.bonus", Json{{"coin", Decimal(coin)}, {"source", source}});
}

void StatisticsService::Bonus(std::string_view item, int amount, double price, int source) {
    SendEventAnalytics("ga.bonus", Json{{"item", std::string(item)},
                                        {"amount", amount},
                                        {"price", Decimal(price)},
                                        {"source", source}});
}

// Nothing here checks that a begin is followed by an end; the page name is the only link between
// the two records.
void StatisticsService::PageBegin(std::string_view pageName) {
    SendEventAnalytics("page_begin", Json{{"page", std::string(pageName)}});
}

void StatisticsService::PageEnd(std::string_view pageName) {
    SendEventAnalytics("page_end", Json{{"page", std::string(pageName)}});
}

// --- Publisher events ----------------------------------------------------------------------------

void StatisticsService::OrlAdEvent(std::string_view eventId, std::string_view aId,
                                   std::string_view ritId, std::string_view result) {
    // The row supplies three of the four fixed fields, so the lookup comes before anything is
    // logged or built.
    const GMQXAdvertisingInfo* info = FindAdvertisingRow(aId);
    if (info == nullptr) {
        GMDebug::Log("ad info is null");
        return;
    }
    std::string line(eventId);
    line.append("-").append(aId).append("-").append(info->AdPositionType());
    GMDebug::Log(line);
    StatisticsParams values{{"ad_type", info->AdType()},
                            {"ad_position", info->AdPosition()},
                            {"ad_position_type", info->AdPositionType()},
                            {"rit_id", std::string(ritId)}};
    if (!result.empty()) {
        // The result is both key and value: "ok" adds the pair "ok" and "ok", so each outcome
        // appears under its own parameter name.
        values.emplace_back(std::string(result), std::string(result));
    }
    SendPublisher(eventId, values);
}

void StatisticsService::OrlStartPlay(std::string_view cId, std::string_view roleId) {
    SendPublisher("gt_start_play", {{"play_type", kPlayType},
                                    {"play_id", std::string(cId)},
                                    {"is_continue", "1"},
                                    {"role_id", std::string(roleId)}});
}

void StatisticsService::OrlEndPlay(std::string_view cId, std::string_view roleId,
                                   std::string_view result, int score) {
    SendPublisher("gt_end_play", {{"play_type", kPlayType},
                                  {"play_id", std::string(cId)},
                                  {"role_id", std::string(roleId)},
                                  {"result", std::string(result)},
                                  {"is_continue", "1"},
                                  {"score", std::to_string(score)}});
}

void StatisticsService::OrlInitInfo() {
    // Tested first so that Instance() is asked only once a player service exists.
    if (!PlayerService::HasInstance()) {
        GMDebug::Log("gt_init_info: the player service does not exist yet; nothing is sent.");
        return;
    }
    std::string playerId;
    // GetPlayerId can throw while there is no id, and that must not reach the game. The send stays
    // outside the try block, so a failure there would not be logged as a missing id. Nothing
    // retries, so the caller has to call again later.
    try {
        playerId = PlayerService::Instance().GetPlayerId();
    } catch (const std::exception& e) {
        GMDebug::Log(std::string("gt_init_info: no player id yet (") + e.what() +
                     "); nothing is sent.");
        return;
    }
    SendPublisher("gt_init_info", {{"user_id", playerId}});
}

void StatisticsService::OrlRevive(std::string_view cId, std::string_view method) {
    SendPublisher(
        "gt_revive",
        {{"play_type", kPlayType}, {"play_id", std::string(cId)}, {"method", std::string(method)}});
}

void StatisticsService::OrlCoin(int value, std::string_view coinType, std::string_view method,
                                std::int64_t coinNum, std::int64_t coinLeft) {
    // The sign of value only picks the event name, and 0 counts as spending. The reported amount
    // is coinNum: value 5 with coinNum 20 sends "gt_get_coins" with coin_num "20".
    SendPublisher(value > 0 ? "gt_get_coins" : "gt_cost_coins",
                  {{"coin_type", std::string(coinType)},
                   {"method", std::string(method)},
                   {"coin_num", std::to_string(coinNum)},
                   {"coin_left", std::to_string(coinLeft)}});
}

void StatisticsService::OrlModuleConversion(int id, bool success) {
    static constexpr const char* kModuleNames[] = {"start_login",    "loading_result",
                                                   "start_game",     "start_withdraw",
                                                   "apply_withdraw", "start_bind"};
    // Ids start at 1 and the array at 0, so id 4 gives "start_withdraw". Any other id is still
    // sent, with an empty name. The bound 6 must change together with the array.
    const std::string name = id >= 1 && id <= 6 ? kModuleNames[id - 1] : "";
    SendPublisher("gt_module_conversion", {{"module_id", std::to_string(id)},
                                           {"module_name", name},
                                           {"result", success ? "success" : "fail"}});
}

}  // namespace tavrik
