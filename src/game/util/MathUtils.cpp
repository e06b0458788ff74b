/*
 * Turns numbers into short texts with a thousands unit and reads such texts back. For a double,
 * GetFormattedData goes through ToInvariantString and ScientificNotationByString, which moves the
 * decimal point within the text, and then cuts the digits into groups of three. DoubleToUnit
 * instead divides the value and rounds the decimals. Reading rests on TryParseInvariant, whose
 * false result its callers turn into NaN or an exception.
 */
#include "game/util/MathUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "framework/core/Random.h"

namespace tavrik {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// True for an empty text as well, so callers test for emptiness themselves.
bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), IsDigit);
}

std::string_view TrimAscii(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Index of the unit the text ends with, or -1.
int TrailingUnitIndex(std::string_view text) {
    if (text.empty()) {
        return -1;
    }
    // One character is compared, case included, so "2k" has no unit here and letter pairs such as
    // "aa" are not recognised.
    const std::string_view last = text.substr(text.size() - 1);
    for (std::size_t i = 0; i < MathUtils::m_showUnit.size(); ++i) {
        if (MathUtils::m_showUnit[i] == last) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

double UnitFactor(int unitIndex) {
    return std::pow(10.0, 3 * (unitIndex + 1));
}

std::string Fixed(double value, int decimals) {
    // Large enough for any double at the few decimals used here: the largest has 309 digits before
    // the point.
    char buf[400];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

// Drops leading zeros, keeping one digit.
std::string StripLeadingZeros(std::string digits) {
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return "0";
    }
    digits.erase(0, first);
    return digits;
}

}  // namespace

int MathUtils::GetRandNumber(int iMin, int iMax) {
    if (iMin > iMax) {
        throw std::invalid_argument("MathUtils::GetRandNumber: iMin " + std::to_string(iMin) +
                                    " is above iMax " + std::to_string(iMax));
    }
    return fw::Random::Range(iMin, iMax);
}

std::string MathUtils::ScientificNotationByString(std::string_view value) {
    const std::size_t e = value.find_first_of("Ee");
    // Nothing is validated on this path: "NaN" and "Infinity" from ToInvariantString come back as
    // they are.
    if (e == std::string_view::npos) {
        const std::string_view integer = value.substr(0, value.find('.'));
        return std::string(integer.empty() ? value : integer);
    }

    std::string_view mantissa = value.substr(0, e);
    std::string_view exponent = value.substr(e + 1);
    const auto malformed = [&]() {
        return std::invalid_argument("MathUtils: '" + std::string(value) +
                                     "' is not a number in exponent notation");
    };
    bool negative = false;
    if (!mantissa.empty() && (mantissa.front() == '-' || mantissa.front() == '+')) {
        negative = mantissa.front() == '-';
        mantissa.remove_prefix(1);
    }
    const std::size_t dot = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : mantissa.substr(dot + 1);
    // One side of the point may be missing ("5.E3", ".5E3"), but not both.
    if ((whole.empty() && fraction.empty()) || !AllDigits(whole) || !AllDigits(fraction)) {
        throw malformed();
    }
    // std::from_chars accepts a leading minus but no plus, so the plus has to go first.
    if (!exponent.empty() && exponent.front() == '+') {
        exponent.remove_prefix(1);
    }
    long long exp = 0;
    const auto [ptr, ec] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), exp);
    // Requires the exponent to be read to its last character. The limit also bounds how many zeros
    // can be appended below.
    if (ec != std::errc{} || ptr != exponent.data() + exponent.size() || exp > 100000 ||
        exp < -100000) {
        throw malformed();
    }

    std::string digits = std::string(whole) + std::string(fraction);
    // Counts the digits left of the point after the shift. "1.5E+08" has digits "15" and length 1
    // + 8 = 9, so seven zeros follow; "1.29E+01" has length 2 and keeps "12", cutting the rest
    // without rounding.
    const long long wholeLength = static_cast<long long>(whole.size()) + exp;
    std::string result;
    if (wholeLength <= 0) {
        result = "0";
    } else if (wholeLength >= static_cast<long long>(digits.size())) {
        result = StripLeadingZeros(digits + std::string(wholeLength - digits.size(), '0'));
    } else {
        result = StripLeadingZeros(digits.substr(0, static_cast<std::size_t>(wholeLength)));
    }
    // A negative number whose integer part is zero loses its sign, so "-0" is not produced here.
    return negative && result != "0" ? "-" + result : result;
}

std::string MathUtils::ScientificNotation(double value) {
    return ScientificNotationByString(ToInvariantString(value));
}

double MathUtils::ScientificNotation(std::string_view text) {
    double value = 0.0;
    if (TryParseInvariant(text, value)) {
        return value;
    }
    const int unit = TrailingUnitIndex(text);
    // White space may stand before the unit but not after it: "2.5 K" gives 2500, while "2.5K "
    // ends in a space, finds no unit and gives NaN.
    if (unit >= 0 && TryParseInvariant(text.substr(0, text.size() - 1), value)) {
        return value * UnitFactor(unit);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

double MathUtils::UnitToDouble(std::string_view valueStr) {
    double value = 0.0;
    const int unit = TrailingUnitIndex(valueStr);
    // When the part before the unit letter is not a number, control falls through to reading the
    // whole text.
    if (unit >= 0 && TryParseInvariant(valueStr.substr(0, valueStr.size() - 1), value)) {
        return value * UnitFactor(unit);
    }
    if (TryParseInvariant(valueStr, value)) {
        return value;
    }
    throw std::invalid_argument("MathUtils::UnitToDouble: '" + std::string(valueStr) +
                                "' is not a number");
}

std::string MathUtils::GetFormattedData(std::string_view value, int digit, std::string_view mark) {
    if (digit < 1) {
        throw std::invalid_argument("MathUtils::GetFormattedData: digit must be 1 or more, not " +
                                    std::to_string(digit));
    }
    if (mark.empty()) {
        throw std::invalid_argument("MathUtils::GetFormattedData: the mark must not be empty");
    }
    // Short texts leave before any check of their content, so even one that is not a number comes
    // back here without an exception.
    if (value.size() < 4) {
        return std::string(value);
    }
    std::string text(value);
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c == 'E' ? 'e' : c; });
    // Only the form with an explicit plus is expanded; "1e8" keeps its letter and is rejected by
    // the digit check below.
    if (lower.find("e+") != std::string::npos) {
        double parsed = 0.0;
        if (!TryParseInvariant(value, parsed)) {
            throw std::invalid_argument("MathUtils::GetFormattedData: '" + text +
                                        "' is not a number");
        }
        text = ScientificNotation(parsed);
    }

    std::string sign;
    // The sign is set aside so that it does not count as a character when the groups are formed.
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    if (text.empty() || !AllDigits(text)) {
        throw std::invalid_argument("MathUtils::GetFormattedData: '" + std::string(value) +
                                    "' is not an integer");
    }

    // Groups of three counted from the right; the first may be shorter.
    const std::size_t groups = (text.size() + 2) / 3;
    // Between 1 and 3 digits. For "1234567" there are 3 groups and the first has 7 - 6 = 1 digit;
    // with digit 2 the index is 3 - 1 - 2 = 0, the unit "K", and the result "1,234K".
    const std::size_t firstLength = text.size() - 3 * (groups - 1);
    const long long index = static_cast<long long>(groups) - 1 - digit;
    std::string unit;
    // A negative index means that no group is dropped, so the unit stays empty.
    if (index >= 0 && index < 9) {
        unit = m_showUnit[static_cast<std::size_t>(index)];
    } else if (index >= 9) {
        // Pairs count in base 26: 0 is "aa", 27 is "bb" and 675 is "zz", the last one available.
        const long long pair = index - 9;
        if (pair / 26 >= 26) {
            throw std::out_of_range("MathUtils::GetFormattedData: '" + std::string(value) +
                                    "' is too large for a unit");
        }
        unit = std::string(m_showUnit1[static_cast<std::size_t>(pair / 26)]) +
               std::string(m_showUnit1[static_cast<std::size_t>(pair % 26)]);
    }
    // Digits are cut, never rounded: "1999999" with digit 1 gives "1M".
    std::string result = sign + text.substr(0, firstLength);
    if (digit != 1 && groups > 1) {
        result += mark;
        result += text.substr(firstLength, 3);
    }
    return result + unit;
}

std::string MathUtils::GetFormattedData(double value, int digit, std::string_view mark) {
    return GetFormattedData(std::string_view(ScientificNotation(value)), digit, mark);
}

std::string MathUtils::StringToUnit(std::string_view value, int digit) {
    const std::string_view text = TrimAscii(value);
    const std::string_view body = !text.empty() && text.front() == '+' ? text.substr(1) : text;
    // A float32 keeps 24 significant bits, so "16777217" is read as 16777216 before the unit is
    // chosen.
    float parsed = 0.f;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), parsed);
    if (body.empty() || ec != std::errc{} || ptr != body.data() + body.size()) {
        throw std::invalid_argument("MathUtils::StringToUnit: '" + std::string(value) +
                                    "' is not a number");
    }
    return DoubleToUnit(parsed, digit);
}

std::string MathUtils::DoubleToUnit(double value, int digit) {
    // NaN needs its own test because it compares false with 0.0.
    if (std::isnan(value) || value < 0.0) {
        throw std::invalid_argument("MathUtils::DoubleToUnit: value must be 0 or more, not " +
                                    ToInvariantString(value));
    }
    // Keeps the unit index in range: below this limit the integer part has at most 30 digits, so e
    // is at most 29 and e / 3 - 1 at most 8, the last unit.
    if (value >= 1e30) {
        throw std::out_of_range("MathUtils::DoubleToUnit: " + ToInvariantString(value) +
                                " has no unit");
    }
    // The exact digits of the integer part decide the exponent; log10 misjudges near powers of 10.
    const int e = static_cast<int>(Fixed(std::floor(value), 0).size()) - 1;
    // For 1234 the integer part has 4 digits, so e is 3, the unit is "K" and the scaled value
    // 1.234, which becomes "1.23K" with digit 2.
    const std::string unit = e <= 2 ? std::string() : std::string(m_showUnit[e / 3 - 1]);
    const double scaled = value / std::pow(10.0, 3 * (e / 3));
    // Whole results skip the decimals whatever digit says, so 5000000 gives "5M" and not "5.00M".
    if (scaled == std::floor(scaled)) {
        return ToInvariantString(scaled) + unit;
    }
    if (digit >= 1 && digit <= 3) {
        return Fixed(scaled, digit) + unit;
    }
    return ToInvariantString(value);
}

int MathUtils::GetMaxValue(std::span<const int> values) {
    // Without this check std::max_element would return the end iterator, which must not be
    // dereferenced.
    if (values.empty()) {
        throw std::invalid_argument("MathUtils::GetMaxValue: the sequence is empty");
    }
    return *std::max_element(values.begin(), values.end());
}

int MathUtils::GetMinValue(std::span<const int> values, int /*defaultMinValue*/) {
    if (values.empty()) {
        throw std::invalid_argument("MathUtils::GetMinValue: the sequence is empty");
    }
    return *std::min_element(values.begin(), values.end());
}

double MathUtils::CentToDollar(std::int64_t cent) {
    // 0.01 has no exact binary form, so the result can be off in its last bits; CentToDollarString
    // gives the exact text.
    return static_cast<double>(cent) * 0.01;
}

std::string MathUtils::CentToDollarString(std::int64_t cent) {
    // Whole cents need no rounding, so integer arithmetic gives the exact text.
    const bool negative = cent < 0;
    // Negates in unsigned arithmetic because the smallest int64 has no positive counterpart and
    // negating it as signed would overflow.
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(cent) : std::uint64_t(cent);
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / 100);
    const unsigned rest = static_cast<unsigned>(magnitude % 100);
    if (rest != 0) {
        out += '.';
        // The tens digit is written even when it is 0, so 5 cents give ".05"; a zero in the last
        // place is dropped, so 150 cents give "1.5".
        out += static_cast<char>('0' + rest / 10);
        if (rest % 10 != 0) {
            out += static_cast<char>('0' + rest % 10);
        }
    }
    return out;
}

std::string MathUtils::ToInvariantString(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    char buf[64];
    // Without a precision std::to_chars writes the fewest digits that read back as the same
    // double, so the code below only rearranges digits and does no rounding.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    // sci is "[-]d[.ddd]e±XX": split it into sign, significant digits and exponent.
    const std::size_t ePos = sci.find('e');
    std::string_view mantissa = sci.substr(0, ePos);
    const bool negative = !mantissa.empty() && mantissa.front() == '-';
    if (negative) {
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }
    int exp = 0;
    const std::string_view expText = sci.substr(ePos + 1);
    // Drops the plus that std::to_chars writes, since std::from_chars would refuse it.
    const std::string_view expDigits =
        !expText.empty() && expText.front() == '+' ? expText.substr(1) : expText;
    std::from_chars(expDigits.data(), expDigits.data() + expDigits.size(), exp);

    std::string out = negative ? "-" : "";
    // The sign is kept here, so negative zero gives "-0".
    if (value == 0.0) {
        return out + "0";
    }
    if (exp >= 15 || exp < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exp < 0 ? "E-" : "E+";
        const std::string expDigitsOut = std::to_string(exp < 0 ? -exp : exp);
        // The exponent has at least two digits: "1E-05", but "1E+100".
        if (expDigitsOut.size() < 2) {
            out += '0';
        }
        return out + expDigitsOut;
    }
    if (exp < 0) {
        out += "0.";
        // For 0.00025 the digits are "25" and exp is -4, so three zeros go between "0." and the
        // digits.
        out.append(static_cast<std::size_t>(-exp - 1), '0');
        return out + digits;
    }
    // For 12.5 the digits are "125" and exp is 1, so two of them stand before the point; 1500 has
    // only "15" for four places and is filled up with two zeros.
    const std::size_t wholeLength = static_cast<std::size_t>(exp) + 1;
    if (digits.size() <= wholeLength) {
        return out + digits + std::string(wholeLength - digits.size(), '0');
    }
    return out + digits.substr(0, wholeLength) + "." + digits.substr(wholeLength);
}

bool MathUtils::TryParseInvariant(std::string_view text, double& value) {
    std::string_view body = TrimAscii(text);
    if (!body.empty() && body.front() == '+') {
        body.remove_prefix(1);
        // With the plus removed, std::from_chars would accept the minus, so "+-5" has to be
        // refused here.
        if (!body.empty() && body.front() == '-') {
            return false;
        }
    }
    if (body.empty()) {
        return false;
    }
    // Parsed into a local first: "12abc" would yield 12 before the check on the end pointer fails,
    // and the caller's value must stay unchanged on failure.
    double parsed = 0.0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), parsed);
    // Also refuses numbers outside the range of a double, such as "1e999".
    if (ec != std::errc{} || ptr != body.data() + body.size()) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace tavrik
