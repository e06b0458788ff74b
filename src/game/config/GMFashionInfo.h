#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A costume. Loaded with the others; no behaviour reads it.
// Table "FashionInfo".
class GMFashionInfo : public GMDataRow<GMFashionInfo> {
public:
    // Display name.
    const std::string& FashionName() const { return m_FashionName; }
    // Asset name.
    const std::string& AssetName() const { return m_AssetName; }
    // Model it fits.
    const std::string& ModelName() const { return m_ModelName; }
    // Locked at the start.
    bool IsLock() const { return m_IsLock; }
    // Videos needed to unlock.
    std::int32_t UnLockTimes() const { return m_UnLockTimes; }
    // Coins needed to unlock.
    std::int32_t UnLockPrice() const { return m_UnLockPrice; }
    // Videos watched so far.
    std::int32_t NowLockTimes() const { return m_NowLockTimes; }
    // Speed bonus.
    float IncreaseSpeed() const { return m_IncreaseSpeed; }
    // Power bonus.
    float IncreasePower() const { return m_IncreasePower; }
    // Description text.
    const std::string& Introduction() const { return m_Introduction; }

    // The fields in file order: Id, then FashionName, AssetName, ModelName, IsLock, UnLockTimes,
    // UnLockPrice, NowLockTimes, IncreaseSpeed, IncreasePower, Introduction.
    static const fw::DataRowSchema<GMFashionInfo>& Schema();

private:
    std::string m_FashionName;
    std::string m_AssetName;
    std::string m_ModelName;
    bool m_IsLock = false;
    std::int32_t m_UnLockTimes = 0;
    std::int32_t m_UnLockPrice = 0;
    std::int32_t m_NowLockTimes = 0;
    float m_IncreaseSpeed = 0.f;
    float m_IncreasePower = 0.f;
    std::string m_Introduction;
};

}  // namespace tavrik
