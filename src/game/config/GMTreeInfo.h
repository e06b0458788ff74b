#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// One level of the garden's fruit tree, keyed by the level.
// Table "TreeInfo".
class GMTreeInfo : public GMDataRow<GMTreeInfo> {
public:
    // Display name of the level.
    const std::string& TreeName() const { return m_TreeName; }
    // Experience (fertilizer) needed to finish the level.
    std::int32_t FeiLiaoCount() const { return m_FeiLiaoCount; }
    // Icon sprite name.
    const std::string& Icon() const { return m_Icon; }
    // Non-zero: reaching this level changes the tree's stage.
    std::int32_t Staes() const { return m_Staes; }

    // The fields in file order: Id, then TreeName, FeiLiaoCount, Icon, Staes.
    static const fw::DataRowSchema<GMTreeInfo>& Schema();

private:
    std::string m_TreeName;
    std::int32_t m_FeiLiaoCount = 0;
    std::string m_Icon;
    std::int32_t m_Staes = 0;
};

}  // namespace tavrik
