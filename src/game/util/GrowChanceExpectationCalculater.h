#pragma once

#include <string>

namespace tavrik {

// Designer's calculator for the rising-chance mechanic of fruit growing: the chance of try i is
// min(MinRate + GrowRate * i, MaxRate), rising after every failure. CalculateExpectation gives the
// expected number of tries, in exact decimal arithmetic so that rates such as 0.1 add up exactly.
class GrowChanceExpectationCalculater {
public:
    // Chance added after every failed try, as a decimal text ("0.1").
    std::string SGrowRate;
    // Chance of the first try, as a decimal text.
    std::string SMinRate;
    // Highest chance, as a decimal text; above 1 counts as 1.
    std::string SMaxRate;
    // Tries considered at most.
    int MaxCaculateTimes = 1000;
    // Result: the expected number of tries as a decimal text; set by CalculateExpectation.
    std::string SExpectation;

    // Computes SExpectation and logs "期望次数:" with it and "期望概率:" with its inverse. When a
    // rate text is not a decimal number (or the numbers overflow) it logs a warning and leaves
    // SExpectation as it was. Negative chances count as 0.
    void CalculateExpectation();
};

}  // namespace tavrik
