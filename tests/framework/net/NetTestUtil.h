#pragma once

#include <chrono>
#include <functional>

#include "framework/net/HttpClient.h"

namespace fwtest {

// Polls the client until done() holds or `seconds` of wall time pass; returns done().
inline bool PumpUntil(fw::HttpClient& client, const std::function<bool()>& done,
                      double seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        client.PollWait(10);
    }
    return true;
}

}  // namespace fwtest
