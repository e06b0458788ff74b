#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "game/player/GMUserData.h"
#include "game/player/UserData.h"

namespace tavrik {

// How a user parameter's starting text is read: a decimal integer, a flag ("true"/"false" in any
// case) or a text taken as it is.
enum class UserParamKind { Integer, Flag, Text };

// One user parameter: the id that ties a field of the user record to a row of the user-info
// table, from which the upgrade at start-up seeds the field when an older record lacks it.
struct UserParam {
    std::int32_t id;
    const char* paramsName;
    UserParamKind kind;
    std::variant<std::int32_t GMUserData::*, bool GMUserData::*, std::string GMUserData::*> field;
    // The text a new player's entry carries (reference only: the field starts at the new-player
    // value of the user record, which may differ).
    const char* newPlayerText;
};

// The 26 user parameters (ids 1 to 26) and the conversions between a parameter's field and its
// entry text.
class UserParamCatalogue {
public:
    // Every parameter, ids 1 to 26 in order.
    static std::span<const UserParam> Entries();
    // The parameter with that id, or null for an id outside the catalogue.
    static const UserParam* Find(std::int32_t id);

    // The field's current value as entry text: decimal for integers, "True"/"False" for flags,
    // the text itself for texts.
    static std::string ValueText(const GMUserData& userData, const UserParam& param);
    // Reads `text` by the parameter's kind into its field. False (field unchanged) when the text
    // is not of that kind; surrounding spaces are ignored.
    static bool ApplyInitValue(GMUserData& userData, const UserParam& param, std::string_view text);
    // The entry for the parameter carrying the field's current value.
    static UserData MakeEntry(const GMUserData& userData, const UserParam& param);
};

}  // namespace tavrik
