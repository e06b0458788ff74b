#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A UI form, keyed by its form id.
// Table "UIFormInfo".
class GMUIFormInfo : public GMDataRow<GMUIFormInfo> {
public:
    // Form asset name (the form's class name).
    const std::string& AssetName() const { return m_AssetName; }
    // UI group it opens in.
    const std::string& UIGroupName() const { return m_UIGroupName; }
    // Several instances may be open at once.
    bool AllowMultiInstance() const { return m_AllowMultiInstance; }
    // Forms below it in its group pause while it is open.
    bool PauseCoveredUIForm() const { return m_PauseCoveredUIForm; }

    // The fields in file order: Id, then AssetName, UIGroupName, AllowMultiInstance,
    // PauseCoveredUIForm.
    static const fw::DataRowSchema<GMUIFormInfo>& Schema();

private:
    std::string m_AssetName;
    std::string m_UIGroupName;
    bool m_AllowMultiInstance = false;
    bool m_PauseCoveredUIForm = false;
};

}  // namespace tavrik
