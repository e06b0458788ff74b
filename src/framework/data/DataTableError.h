#pragma once

#include <stdexcept>
#include <string>

namespace fw {

// A data table file or row that cannot be read. Row parsers throw it with the bare reason; the
// table adds its own name, the file and the line or row number before the error leaves the load.
class DataTableError : public std::runtime_error {
public:
    explicit DataTableError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace fw
