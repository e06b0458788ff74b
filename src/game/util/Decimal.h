#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

__extension__ typedef __int128 DecimalUnits;

// Exact base-10 number with 18 fixed decimal places: a signed 128-bit count of 10^-18 units.
// Designer rates such as 0.1 and 0.2 are held exactly, so their sums and products with few
// places are exact too; products and quotients with more places round half to even at the 18th.
// The range is about ±1.7e20; any result outside it throws std::overflow_error.
class Decimal {
public:
    // Decimal places kept.
    static constexpr int kScale = 18;

    constexpr Decimal() = default;
    // The whole number `whole` (every integer type fits).
    template <std::integral I>
    constexpr Decimal(I whole) : m_units(static_cast<DecimalUnits>(whole) * kOne) {}
    // No implicit binary floating point: 0.1 is not a decimal number. Use Parse("0.1").
    template <std::floating_point F>
    Decimal(F) = delete;

    // Reads "12", "-0.25", ".5", "3." (ASCII white space around it allowed, no exponent, no
    // grouping); places beyond the 18th round half to even. nullopt when it is not such a text
    // or out of range.
    static std::optional<Decimal> Parse(std::string_view text);
    // The number with exactly `units` 10^-18 units.
    static constexpr Decimal FromUnits(DecimalUnits units) {
        Decimal d;
        d.m_units = units;
        return d;
    }

    // Shortest exact text, invariant: "1.5", "2", "-0.000000000000000001".
    std::string ToString() const;
    // Nearest double, for display only.
    double ToDouble() const;
    // The raw count of 10^-18 units.
    constexpr DecimalUnits Units() const { return m_units; }

    friend Decimal operator+(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a, Decimal b);
    friend Decimal operator*(Decimal a, Decimal b);
    // Throws std::domain_error when b is zero.
    friend Decimal operator/(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a);
    Decimal& operator+=(Decimal o) { return *this = *this + o; }
    Decimal& operator-=(Decimal o) { return *this = *this - o; }
    Decimal& operator*=(Decimal o) { return *this = *this * o; }
    Decimal& operator/=(Decimal o) { return *this = *this / o; }

    friend constexpr bool operator==(Decimal a, Decimal b) { return a.m_units == b.m_units; }
    friend constexpr std::strong_ordering operator<=>(Decimal a, Decimal b) {
        if (a.m_units < b.m_units) {
            return std::strong_ordering::less;
        }
        return a.m_units == b.m_units ? std::strong_ordering::equal : std::strong_ordering::greater;
    }

    static constexpr Decimal Min(Decimal a, Decimal b) { return b < a ? b : a; }
    static constexpr Decimal Max(Decimal a, Decimal b) { return a < b ? b : a; }

private:
    static constexpr DecimalUnits kOne = 1000000000000000000;  // 10^18 units = 1

    DecimalUnits m_units = 0;
};

}  // namespace tavrik
