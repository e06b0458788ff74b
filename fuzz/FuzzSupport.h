#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "framework/log/Log.h"

namespace fuzz {

// The input as text (any bytes; the readers under test must cope with all of them).
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Once per process: the readers log every refusal, which would drown the fuzzer's own output.
inline void QuietLog() {
    static const bool quiet = [] {
        fw::Log::SetStderr(false);
        fw::Log::SetMinLevel(fw::LogLevel::Error);
        return true;
    }();
    (void)quiet;
}

// A broken promise of the code under test: reported and aborted, so the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond)                             \
    do {                                             \
        if (!(cond)) {                               \
            ::fuzz::Fail(#cond, __FILE__, __LINE__); \
        }                                            \
    } while (false)
