#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired through the event component when a table has been read completely.
class LoadDataTableSuccessEventArgs : public GameEvent<LoadDataTableSuccessEventArgs> {
public:
    std::string RowTypeName;         // "Tavrik.GMFruitInfo"
    std::string DataTableName;       // the table's name ("FruitInfo")
    std::string DataTableAssetName;  // the logical asset path it was read from
    float Duration = 0.f;            // seconds spent reading and parsing
    std::any UserData;               // what the caller passed to the load
};

}  // namespace fw
