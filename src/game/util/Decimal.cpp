/*
 * Decimal arithmetic on a signed 128-bit count of units of 10^-18. Multiplication and division
 * work on unsigned magnitudes: Magnitude strips the sign, Multiply forms a 256-bit product,
 * DivideRounded brings it back to 128 bits, and Signed checks the range and restores the sign.
 * Results that do not fit throw from the operators, while Parse returns nullopt for bad or
 * oversized text.
 */
#include "game/util/Decimal.h"

#include <algorithm>
#include <stdexcept>

namespace tavrik {

namespace {

// __int128 is a compiler extension; __extension__ keeps pedantic builds from warning about it.
__extension__ typedef unsigned __int128 U128;

// The count that stands for 1, which is 10^18. Parse relies on kScale being the matching number of
// decimal places.
constexpr U128 kOneU = 1000000000000000000u;
constexpr U128 kMaxMagnitude = ~U128{0} >> 1;  // 2^127 - 1, the largest positive count

// Unsigned 256-bit number, just enough for the exact product of two 128-bit magnitudes and
// its division by a 128-bit divisor. Limbs are little endian.
struct U256 {
    std::uint64_t w[4] = {0, 0, 0, 0};

    bool Bit(int i) const { return (w[i / 64] >> (i % 64)) & 1u; }
    void SetBit(int i) { w[i / 64] |= std::uint64_t{1} << (i % 64); }
};

// Long multiplication on 64-bit halves. The two cross products straddle limbs 1 and 2, so their
// low halves go into mid and their high halves into high.
U256 Multiply(U128 a, U128 b) {
    const std::uint64_t a0 = static_cast<std::uint64_t>(a);
    const std::uint64_t a1 = static_cast<std::uint64_t>(a >> 64);
    const std::uint64_t b0 = static_cast<std::uint64_t>(b);
    const std::uint64_t b1 = static_cast<std::uint64_t>(b >> 64);
    const U128 p00 = static_cast<U128>(a0) * b0;
    const U128 p01 = static_cast<U128>(a0) * b1;
    const U128 p10 = static_cast<U128>(a1) * b0;
    const U128 p11 = static_cast<U128>(a1) * b1;

    U256 r;
    r.w[0] = static_cast<std::uint64_t>(p00);
    // Adds three values below 2^64, so the sum fits in 128 bits, and its upper part is the carry
    // into high.
    U128 mid = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    r.w[1] = static_cast<std::uint64_t>(mid);
    U128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + p11;
    r.w[2] = static_cast<std::uint64_t>(high);
    r.w[3] = static_cast<std::uint64_t>(high >> 64);
    return r;
}

// n / d rounded half to even; throws when the quotient does not fit a positive count.
// d must be non-zero and at most 2^127, so the running remainder never overflows 128 bits.
U128 DivideRounded(const U256& n, U128 d) {
    U256 q;
    U128 rem = 0;
    // Binary long division from the top bit down: each step brings in one bit of n and subtracts d
    // when it fits. rem ends as the true remainder, which the rounding needs.
    for (int i = 255; i >= 0; --i) {
        rem = (rem << 1) | static_cast<U128>(n.Bit(i));
        if (rem >= d) {
            rem -= d;
            q.SetBit(i);
        }
    }
    if (q.w[2] != 0 || q.w[3] != 0) {
        throw std::overflow_error("Decimal: result out of range");
    }
    U128 result = (static_cast<U128>(q.w[1]) << 64) | q.w[0];
    // Compares twice the remainder with d to avoid halving d. 5 / 2 leaves 2 remainder 1, a tie
    // with an even result, so it stays 2; 7 / 2 leaves 3 remainder 1 and goes up to 4.
    const U128 twice = rem << 1;
    if (twice > d || (twice == d && (result & 1u))) {
        ++result;
    }
    return result;
}

U128 Magnitude(DecimalUnits v) {
    // Subtracting in unsigned arithmetic also works for the lowest value, -2^127, whose plain
    // negation would overflow the signed type.
    return v < 0 ? U128{0} - static_cast<U128>(v) : U128(v);
}

DecimalUnits Signed(U128 magnitude, bool negative) {
    // Two's complement reaches one further below zero, so a magnitude of exactly 2^127 is accepted
    // only when negative.
    if (magnitude > kMaxMagnitude + (negative ? 1u : 0u)) {
        throw std::overflow_error("Decimal: result out of range");
    }
    return negative ? static_cast<DecimalUnits>(U128{0} - magnitude)
                    : static_cast<DecimalUnits>(magnitude);
}

bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

// Takes optional outer whitespace, one sign, and digits on at least one side of the dot: " -1.5 ",
// ".5" and "5." are read, while "-", "." and "1e3" give nullopt.
std::optional<Decimal> Decimal::Parse(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (whole.empty() && fraction.empty()) {
        return std::nullopt;
    }
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!std::all_of(whole.begin(), whole.end(), isDigit) ||
        !std::all_of(fraction.begin(), fraction.end(), isDigit)) {
        return std::nullopt;
    }

    U128 units = 0;
    for (char c : whole) {
        units = units * 10u + static_cast<U128>(c - '0');
        // Checked after every digit so that a long number is refused before units can wrap. The
        // limit is a little loose; the exact range test follows once the fraction is added.
        if (units > kMaxMagnitude / kOneU + 1u) {
            return std::nullopt;
        }
    }
    if (units > (~U128{0}) / kOneU) {
        return std::nullopt;
    }
    units *= kOneU;
    U128 frac = 0;
    // Reads exactly kScale places and pads a short fraction with zeros, so ".25" gives
    // 250000000000000000.
    for (int i = 0; i < kScale; ++i) {
        frac *= 10u;
        if (static_cast<std::size_t>(i) < fraction.size()) {
            frac += static_cast<U128>(fraction[i] - '0');
        }
    }
    if (fraction.size() > static_cast<std::size_t>(kScale)) {
        const std::string_view rest = fraction.substr(kScale);
        // Digits beyond kScale decide the rounding, half to even as in DivideRounded. A leading 5
        // is a tie only if nothing but zeros follows; then a last kept digit of 1 goes up to 2,
        // while a 2 stays.
        const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) !=
                                                                       std::string_view::npos);
        const bool half = rest[0] == '5' && !aboveHalf;
        if (aboveHalf || (half && (frac & 1u))) {
            ++frac;
        }
    }
    // Rounding can lift frac to a full 10^18: eighteen nines followed by a 5 do so, and this
    // addition carries the one into the whole part.
    units += frac;
    if (units > kMaxMagnitude + (negative ? 1u : 0u)) {
        return std::nullopt;
    }
    return FromUnits(Signed(units, negative));
}

std::string Decimal::ToString() const {
    const U128 magnitude = Magnitude(m_units);
    U128 whole = magnitude / kOneU;
    U128 frac = magnitude % kOneU;

    std::string digits;
    // A do loop, so that a whole part of zero still yields the digit "0". Digits come out lowest
    // first and are appended in reverse.
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(whole % 10u)));
        whole /= 10u;
    } while (whole != 0);
    std::string out = m_units < 0 ? "-" : "";
    out.append(digits.rbegin(), digits.rend());
    if (frac != 0) {
        // Filled from the right so that leading zeros survive: 1.05 has frac 050000000000000000,
        // which is trimmed to "05". frac is non-zero here, so a digit remains after trimming.
        std::string places(kScale, '0');
        for (int i = kScale - 1; i >= 0; --i) {
            places[i] = static_cast<char>('0' + static_cast<int>(frac % 10u));
            frac /= 10u;
        }
        places.erase(places.find_last_not_of('0') + 1);
        out += '.';
        out += places;
    }
    return out;
}

double Decimal::ToDouble() const {
    // Both conversion and division round to double precision, so not all digits of a large or
    // finely divided value survive.
    return static_cast<double>(m_units) / static_cast<double>(kOne);
}

Decimal operator+(Decimal a, Decimal b) {
    DecimalUnits sum = 0;
    if (__builtin_add_overflow(a.m_units, b.m_units, &sum)) {
        throw std::overflow_error("Decimal: result out of range");
    }
    return Decimal::FromUnits(sum);
}

Decimal operator-(Decimal a, Decimal b) {
    DecimalUnits diff = 0;
    if (__builtin_sub_overflow(a.m_units, b.m_units, &diff)) {
        throw std::overflow_error("Decimal: result out of range");
    }
    return Decimal::FromUnits(diff);
}

Decimal operator-(Decimal a) {
    // Goes through the checked subtraction, so negating the lowest value throws instead of
    // wrapping.
    return Decimal{} - a;
}

Decimal operator*(Decimal a, Decimal b) {
    const bool negative = (a.m_units < 0) != (b.m_units < 0);
    const U256 product = Multiply(Magnitude(a.m_units), Magnitude(b.m_units));
    // Both factors carry 10^18, so the product carries 10^36 and one division by kOneU restores
    // the scale. 1.5 * 2 is 3 * 10^36 before it and 3 * 10^18 after.
    return Decimal::FromUnits(Signed(DivideRounded(product, kOneU), negative));
}

Decimal operator/(Decimal a, Decimal b) {
    if (b.m_units == 0) {
        throw std::domain_error("Decimal: division by zero");
    }
    const bool negative = (a.m_units < 0) != (b.m_units < 0);
    // Scales the dividend up first, since the two scales would otherwise cancel. 2 / 3 becomes 2 *
    // 10^36 over 3 * 10^18, which rounds to 666666666666666667 units.
    const U256 scaled = Multiply(Magnitude(a.m_units), kOneU);
    return Decimal::FromUnits(Signed(DivideRounded(scaled, Magnitude(b.m_units)), negative));
}

}  // namespace tavrik
