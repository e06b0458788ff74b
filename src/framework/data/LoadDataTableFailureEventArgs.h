#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired through the event component when a table could not be read. The rows read before the
// failing one stay in the table.
class LoadDataTableFailureEventArgs : public GameEvent<LoadDataTableFailureEventArgs> {
public:
    std::string RowTypeName;         // "Tavrik.GMFruitInfo"
    std::string DataTableName;       // the table's name ("FruitInfo")
    std::string DataTableAssetName;  // the logical asset path it was read from
    std::string ErrorMessage;        // why: the file, the line or row, and the reason
    std::any UserData;               // what the caller passed to the load
};

}  // namespace fw
