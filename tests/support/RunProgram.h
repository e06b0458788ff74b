#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fwtest {

// Result of running a program to completion.
struct ProgramResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs argv[0] (a path, or a name looked up in PATH) with the arguments, in workingDir when one
// is given, waits, and captures everything it printed.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::filesystem::path& workingDir = {});

}  // namespace fwtest
