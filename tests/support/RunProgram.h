#pragma once

#include <string>
#include <vector>

namespace fwtest {

// Result of running a program to completion.
struct ProgramResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs argv[0] with the arguments, waits, and captures everything it printed.
ProgramResult RunProgram(const std::vector<std::string>& argv);

}  // namespace fwtest
