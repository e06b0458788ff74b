#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// The starting value of one user parameter, keyed by the parameter id (1..26).
// Table "UserInfo".
class GMUserInfo : public GMDataRow<GMUserInfo> {
public:
    // Starting value as text (integer, True/False or text by the parameter's kind).
    const std::string& InitValue() const { return m_InitValue; }

    // The fields in file order: Id, then InitValue.
    static const fw::DataRowSchema<GMUserInfo>& Schema();

private:
    std::string m_InitValue;
};

}  // namespace tavrik
