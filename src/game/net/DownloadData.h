#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "game/net/CallBackStatus.h"

namespace tavrik {

// One file download and its callback.
class DownloadData {
public:
    // (status, this record): CALL_START, CALL_UPDATE, then CALL_SUCCESS or CALL_FALIED once.
    using ActionFn = std::function<void(CallBackStatus status, const DownloadData& data)>;

    std::int32_t SerialId = 0;  // the facility's id; 0 when the download never started
    std::string DownloadUri;
    std::string DownloadPath;        // the full file path
    std::int32_t TotalLength = 0;    // bytes announced by the server (0 when unknown)
    std::int32_t CurrentLength = 0;  // bytes received
    std::string ErrorMessage;        // why it failed; empty otherwise
    std::any UserData;
    ActionFn Action;
};

}  // namespace tavrik
