#pragma once

#include <cstdint>
#include <string>

namespace tavrik {

// One resource seen during the current run of updates.
class UpdateData {
public:
    UpdateData(std::string name, std::int32_t totalLength, std::string groupName)
        : GroupName(std::move(groupName)), TotalLength(totalLength), mName(std::move(name)) {}

    const std::string& Name() const { return mName; }

    std::string GroupName;
    std::int32_t Length = 0;       // bytes done
    std::int32_t TotalLength = 0;  // compressed size, bytes

private:
    std::string mName;
};

}  // namespace tavrik
