#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrik {

// Static toolbox for showing large numbers with a thousands unit (1.23K, 4M), reading such texts
// back, writing numbers without exponent notation, and small integer and currency helpers. Every
// number text is read and written in the invariant form ("." decimals, "1.5E+08" exponents),
// never through the process locale.
class MathUtils {
public:
    // Units for 10^3, 10^6, ... 10^27: unit i stands for 10^(3 * (i + 1)).
    static constexpr std::array<std::string_view, 9> m_showUnit = {"K", "M", "B", "T", "P",
                                                                   "E", "Z", "Y", "S"};
    // Letters used in pairs ("aa", "ab", ... "zz") once the nine units run out.
    static constexpr std::array<std::string_view, 26> m_showUnit1 = {
        "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};

    // Uniform int in [iMin, iMax) from the game's seeded engine; iMin when iMax == iMin.
    // Throws std::invalid_argument when iMin > iMax.
    static int GetRandNumber(int iMin, int iMax);

    // Plain integer digits of a number text: "1.5E+08" -> "150000000", "1E+30" -> "1" and 30
    // zeros, "-2.5E-03" -> "0"; without exponent the part before "." ("12.7" -> "12"), or the
    // text itself when that part is empty. Throws std::invalid_argument for a malformed exponent
    // form.
    static std::string ScientificNotationByString(std::string_view value);
    // ScientificNotationByString of the value's shortest invariant text.
    static std::string ScientificNotation(double value);
    // The text as a number; or, when its last character is one of the nine units, the number
    // before it times that unit ("2.5K" -> 2500); NaN otherwise.
    static double ScientificNotation(std::string_view text);
    // As ScientificNotation(text), but the unit is tried first and a text without a unit that is
    // not a number throws std::invalid_argument.
    static double UnitToDouble(std::string_view valueStr);

    // Digits grouped by `mark` with a unit for the dropped groups: ("1234567", 1, ",") -> "1M",
    // digit 2 -> "1,234K". Texts shorter than 4 characters come back unchanged; "e+" forms are
    // expanded first. Throws std::invalid_argument for digit < 1, an empty mark or a text that
    // is not an integer, std::out_of_range past the unit "zz".
    static std::string GetFormattedData(std::string_view value, int digit, std::string_view mark);
    // GetFormattedData of ScientificNotation(value).
    static std::string GetFormattedData(double value, int digit, std::string_view mark);

    // DoubleToUnit of the text read as a float32; throws std::invalid_argument when unreadable.
    static std::string StringToUnit(std::string_view value, int digit);
    // Shortened number with a unit: (1234, 2) -> "1.23K", 5000000 -> "5M", 999 -> "999";
    // digit 1-3 are the decimals kept, any other digit gives the plain unscaled value when the
    // scaled one is not whole. Throws std::invalid_argument for a negative or NaN value and
    // std::out_of_range from 10^30 up (no unit).
    static std::string DoubleToUnit(double value, int digit);

    // Largest element; throws std::invalid_argument for an empty sequence.
    static int GetMaxValue(std::span<const int> values);
    // Smallest element; defaultMinValue is kept for callers and not used. Throws
    // std::invalid_argument for an empty sequence.
    static int GetMinValue(std::span<const int> values, int defaultMinValue);

    // cent * 0.01 (dollars).
    static double CentToDollar(std::int64_t cent);
    // cent / 100 in the shortest decimal text, exact: 1234 -> "12.34", 100 -> "1", -5 -> "-0.05".
    static std::string CentToDollarString(std::int64_t cent);

    // Shortest round-trip invariant text of a double, switching to "d.dddE+XX" for exponents
    // from 15 up and below -4: 150000000 -> "150000000", 1.5e20 -> "1.5E+20", 1e-5 -> "1E-05".
    static std::string ToInvariantString(double value);
    // Reads an invariant number text (ASCII white space and a leading "+" allowed); false when
    // it is not one whole number text.
    static bool TryParseInvariant(std::string_view text, double& value);
};

}  // namespace tavrik
