/*
 * Decodes, checks, repairs and encodes UTF-8, and classifies code points as white space or decimal
 * digits. Next is the one decoder: IsValid and Sanitize step through the text with it, and their
 * loops end because it advances at least one byte whenever pos is inside the text. Append is the
 * matching encoder, which Sanitize uses to write the replacement. No state is kept between calls.
 */
#include "game/util/Utf8.h"

#include <algorithm>
#include <iterator>

namespace tavrik {

namespace {

// First code point (the zero) of every run of ten decimal digits in category Nd, Unicode 15.
constexpr char32_t kDigitZeros[] = {
    0x0030,  0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,
    0x0C66,  0x0CE6,  0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,
    0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,
    0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066,
    0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0,
    0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8,
    0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0,
};

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

std::optional<char32_t> Utf8::Next(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // Lead byte → number of continuation bytes and the allowed range of the first one, which is
    // what excludes overlongs, surrogates and values above U+10FFFF (Unicode table 3-7).
    int need = 0;
    // These bounds apply to the first continuation byte only. E0 9F BF would decode to 0x7FF,
    // which fits in two bytes, so E0 needs at least A0; ED A0 80 would give the surrogate 0xD800,
    // so ED stops at 9F.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) {
            lo = 0xA0;
        } else if (lead == 0xED) {
            hi = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) {
            lo = 0x90;
        } else if (lead == 0xF4) {
            hi = 0x8F;
        }
    } else {
        // A stray continuation byte, C0, C1 or F5 to FF cannot start a sequence, so it is skipped
        // alone.
        ++pos;
        return std::nullopt;
    }
    std::size_t at = pos + 1;
    for (int i = 0; i < need; ++i, ++at) {
        if (at >= text.size()) {
            pos = at;
            return std::nullopt;
        }
        const auto b = static_cast<unsigned char>(text[at]);
        const bool inRange = i == 0 ? (b >= lo && b <= hi) : IsContinuation(b);
        if (!inRange) {
            // The offending byte is not consumed, since it may start the next sequence: in E2 82
            // 41, pos ends on 41 and the next call returns 'A'.
            pos = at;
            return std::nullopt;
        }
        // Each byte adds six bits: E2 82 AC goes through 0x2 and 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    pos = at;
    return cp;
}

bool Utf8::IsValid(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!Next(text, pos)) {
            return false;
        }
    }
    return true;
}

std::string Utf8::Sanitize(std::string_view text) {
    if (IsValid(text)) {
        return std::string(text);
    }
    std::string out;
    // Replacing a single bad byte adds two bytes, so the spare 8 covers four such replacements
    // before out may have to grow.
    out.reserve(text.size() + 8);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        if (Next(text, pos)) {
            out.append(text.substr(start, pos - start));
        } else {
            Append(out, kReplacement);
        }
    }
    return out;
}

void Utf8::Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool Utf8::IsWhiteSpace(char32_t cp) {
    if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0) {
        return true;
    }
    // Early exit for the bulk of common text: no white space lies between 0xA0 and 0x1680.
    if (cp < 0x1680) {
        return false;
    }
    return cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
           cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// The binary search needs kDigitZeros in ascending order, so a new run must be inserted in its
// place.
int Utf8::DecimalDigitValue(char32_t cp) {
    // The last run whose zero is at or below cp is the only one that can hold it.
    const auto* it = std::upper_bound(std::begin(kDigitZeros), std::end(kDigitZeros), cp);
    if (it == std::begin(kDigitZeros)) {
        return -1;
    }
    // For U+0665 the run starts at 0x0660, giving 5; for U+003A, just after '9', the difference is
    // 10, giving -1.
    const char32_t zero = *(it - 1);
    return cp - zero < 10 ? static_cast<int>(cp - zero) : -1;
}

}  // namespace tavrik
