#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "game/player/RecordFieldList.h"

namespace tavrik {

// One entry of the user record's parameter list: it says the record already knows the user
// parameter `ID`, so the upgrade at start-up does not seed that field again. Only `ID` is ever
// read back; the two texts are written for whoever reads the stored record.
struct UserData {
#define TAVRIK_USERDATA_FIELDS(X)                 \
    X(std::int32_t, ID, ID, 0) /* parameter id */ \
    X(std::string, ParamsName, ParamsName, {})    \
    X(std::string, InitValue, InitValue, {})

    TAVRIK_USERDATA_FIELDS(TAVRIK_RECORD_MEMBER)

    UserData() = default;
    UserData(std::int32_t id, std::string paramsName, std::string initValue)
        : ID(id), ParamsName(std::move(paramsName)), InitValue(std::move(initValue)) {}

    bool operator==(const UserData&) const = default;

    TAVRIK_RECORD_FIELDS(UserData, TAVRIK_USERDATA_FIELDS)
};

}  // namespace tavrik
