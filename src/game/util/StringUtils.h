#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrik {

// A text the codec or the cipher cannot decode: bad Base64, a damaged, truncated or oversized
// gzip stream, or a cipher text that is not ours. Thrown to the caller, never a crash.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Build settings of the codec and the cipher, handed over by the game at start.
struct StringUtilsSettings {
    // Written over bytes 4 to 7 (the modification time) of every gzip header we produce, so
    // every request carries the same bytes whatever the time.
    std::array<std::uint8_t, 4> gzipMarker = {'T', 'V', 'R', 'K'};
    // AES-CBC initialisation vector: 16 ASCII characters, the same for both directions.
    std::string aesIv = "FruviaTavrikIV16";
    // Largest text DecompressString will inflate (bytes), so a small reply cannot expand into
    // gigabytes.
    std::size_t maxInflatedBytes = std::size_t{4} << 20;
};

// Static text utilities: the compressed-text codec of the server protocol, an AES text cipher,
// Base64 shortcuts, duration and size formats, a name check, a version comparison and small list
// parsers. Texts are UTF-8 in std::string; numbers are written and read without the locale.
// Configure and SetNowMillisProvider belong to start-up (and tests); after that the codec and the
// cipher only read the settings, so the server may call them from several threads.
class StringUtils {
public:
    // Replaces the codec and cipher settings. Throws std::invalid_argument when aesIv is not 16
    // bytes or maxInflatedBytes is 0.
    static void Configure(const StringUtilsSettings& settings);
    // The settings in force.
    static const StringUtilsSettings& Settings();
    // Clock for GetSurplusTime: returns the game clock's now in Unix milliseconds. An empty
    // function restores the default, the system clock.
    static void SetNowMillisProvider(std::function<std::int64_t()> provider);
    // Default settings and clock again (between tests).
    static void Reset();

    // --- Codec ---
    // Base64 (RFC 4648, "=" padded, one line) of the gzip stream of str, with the configured
    // marker in header bytes 4 to 7.
    static std::string CompressString(std::string_view str);
    // Strict inverse of CompressString: throws CodecError for Base64 outside the RFC 4648
    // alphabet or badly padded, a gzip stream that is damaged, truncated, followed by other
    // bytes or inflates past maxInflatedBytes. Ill-formed UTF-8 becomes U+FFFD.
    static std::string DecompressString(std::string_view str);

    // --- Cipher (AES-256-CBC, PKCS#7) ---
    // Cipher bytes of input as upper-case hex pairs joined by "-" ("0A-1B-FF"). The key is the
    // first 32 characters of key, which must be 32 bytes of UTF-8; throws std::invalid_argument
    // for a shorter or non-ASCII key.
    static std::string EncryptByAES(std::string_view input, std::string_view key);
    // Inverse of EncryptByAES; throws CodecError for pieces that are not hex bytes, a length that
    // is not whole blocks, or bad padding (wrong key), std::invalid_argument for a bad key.
    static std::string DecryptByAES(std::string_view input, std::string_view key);

    // --- Base64 ---
    // Base64 of the input's UTF-8 bytes.
    static std::string Base64Encode(std::string_view input);
    // The text in Base64 text input; throws CodecError for malformed Base64, returns input
    // unchanged when the decoded bytes are not UTF-8.
    static std::string Base64Decode(std::string_view input);
    // Base64 (RFC 4648, "=" padded, one line) of bytes.
    static std::string Base64EncodeBytes(std::span<const std::uint8_t> bytes);
    // Strict RFC 4648 decoding: length a multiple of 4, alphabet A-Z a-z 0-9 + /, at most two
    // "=" at the end, zero pad bits. Throws CodecError otherwise.
    static std::vector<std::uint8_t> Base64DecodeBytes(std::string_view text);

    // --- Durations (seconds; 0 or less formats as zeros) ---
    // "HH:MM:SS" with hours not wrapped at 24: 90061 -> "25:01:01".
    static std::string GetHourAndMinAndSec(std::int64_t second);
    // "MM:SS" with whole hours dropped: 3725 -> "02:05".
    static std::string GetMinAndSec(std::int64_t second);
    // "D天 HH:MM:SS": 90061 -> "1天 01:01:01".
    static std::string GetDayAndHourAndMinAndSec(std::int64_t second);
    // Time left on the game clock (calendar of UTC+8) until the next midnight, the midnight that
    // ends Sunday (type 2) or the end of the month (type 3); with showDay and whole days left,
    // "d天 HH:MM:SS".
    static std::string GetSurplusTime(int type, bool showDay);
    // Time left until endMillis (Unix milliseconds) on the game clock; "" when it has passed.
    static std::string GetSurplusTime(std::int64_t endMillis, bool showDay);

    // --- Texts ---
    // Every backslash + "n" becomes a line feed.
    static std::string Wrap(std::string_view str);
    // As Wrap, then every backslash + "u3000" becomes the ideographic space U+3000.
    static std::string SpecialCharacters(std::string_view str);
    // The decimal digits (any script) and "-" of eName, in order, read as an int32: "Fruit_12"
    // -> 12, "Ｌｖ３" -> 3. Throws std::invalid_argument when they do not form a number
    // (none at all, "1-2"), std::out_of_range past int32.
    static std::int32_t GetNumbers(std::string_view eName);
    // Size in bytes as "1023 B", "1.00 KB", "1.50 MB", "2.00 GB".
    static std::string GetLengthString(std::int64_t length);
    // softVersion1 >= softVersion2 by character codes ("1.10" < "1.9").
    static bool CompareVersion(std::string_view softVersion1, std::string_view softVersion2);
    // One or more characters, each a CJK ideograph U+4E00-U+9FA5, an ASCII letter or digit.
    static bool IsLegalName(std::string_view input);

    // --- List parsers ---
    // text as a T: std::string as is; bool "true"/"false" in any case; integers and floating
    // point in invariant form (ASCII white space and a leading "+" allowed); enumerations by
    // their number; any type with a static Parse returning an optional. Throws
    // std::invalid_argument (std::out_of_range for integers out of range).
    template <class T>
    static T ParseValue(std::string_view text);
    // The pieces between separators, converted; empty for an empty text.
    template <class T>
    static std::vector<T> GetArray(std::string_view str, char separator);
    // Each converted piece mapped to its 1-based position; empty for an empty text. A repeated
    // piece throws std::invalid_argument.
    template <class T>
    static std::map<T, int> GetDictionary(std::string_view str, char separator);
    // "key|value" as a pair; any other number of pieces logs the error line
    // "StringUtils.GetArray.keyValue.count is error" and gives nullopt.
    template <class K, class V>
    static std::optional<std::pair<K, V>> GetKeyVal(std::string_view str);
    // GetKeyVal of every "&"-separated piece, the pairs obtained in order; none for "".
    template <class K, class V>
    static std::vector<std::pair<K, V>> GetKeyValArray(std::string_view str);

private:
    static std::vector<std::string_view> Split(std::string_view str, char separator);
    static std::string_view TrimAscii(std::string_view text);
    [[noreturn]] static void ThrowBadValue(std::string_view text, std::string_view typeName);
    [[noreturn]] static void ThrowOutOfRange(std::string_view text, std::string_view typeName);
    static bool ParseBool(std::string_view text, bool& value);
    static void LogKeyValueCountError();
    static std::int64_t NowMillis();
};

template <class T>
T StringUtils::ParseValue(std::string_view text) {
    if constexpr (std::is_same_v<T, std::string>) {
        return std::string(text);
    } else if constexpr (std::is_same_v<T, bool>) {
        bool value = false;
        if (!ParseBool(text, value)) {
            ThrowBadValue(text, "bool");
        }
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(ParseValue<std::underlying_type_t<T>>(text));
    } else if constexpr (std::is_arithmetic_v<T>) {
        std::string_view body = TrimAscii(text);
        if (!body.empty() && body.front() == '+') {
            body.remove_prefix(1);
            if (!body.empty() && body.front() == '-') {
                ThrowBadValue(text, std::is_integral_v<T> ? "integer" : "number");
            }
        }
        T value{};
        const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
        if (ec == std::errc::result_out_of_range) {
            ThrowOutOfRange(text, std::is_integral_v<T> ? "integer" : "number");
        }
        if (body.empty() || ec != std::errc{} || ptr != body.data() + body.size()) {
            ThrowBadValue(text, std::is_integral_v<T> ? "integer" : "number");
        }
        return value;
    } else {
        static_assert(
            requires { T::Parse(text); }, "StringUtils::ParseValue: unsupported type");
        auto parsed = T::Parse(text);
        if (!parsed) {
            ThrowBadValue(text, "value");
        }
        return *std::move(parsed);
    }
}

template <class T>
std::vector<T> StringUtils::GetArray(std::string_view str, char separator) {
    std::vector<T> result;
    if (str.empty()) {
        return result;
    }
    for (std::string_view piece : Split(str, separator)) {
        result.push_back(ParseValue<T>(piece));
    }
    return result;
}

template <class T>
std::map<T, int> StringUtils::GetDictionary(std::string_view str, char separator) {
    std::map<T, int> result;
    if (str.empty()) {
        return result;
    }
    int position = 0;
    for (std::string_view piece : Split(str, separator)) {
        if (!result.emplace(ParseValue<T>(piece), ++position).second) {
            throw std::invalid_argument("StringUtils::GetDictionary: '" + std::string(piece) +
                                        "' appears more than once in '" + std::string(str) + "'");
        }
    }
    return result;
}

template <class K, class V>
std::optional<std::pair<K, V>> StringUtils::GetKeyVal(std::string_view str) {
    const std::vector<std::string_view> pieces = Split(str, '|');
    if (pieces.size() != 2) {
        LogKeyValueCountError();
        return std::nullopt;
    }
    return std::pair<K, V>(ParseValue<K>(pieces[0]), ParseValue<V>(pieces[1]));
}

template <class K, class V>
std::vector<std::pair<K, V>> StringUtils::GetKeyValArray(std::string_view str) {
    std::vector<std::pair<K, V>> result;
    if (str.empty()) {
        return result;
    }
    for (std::string_view piece : Split(str, '&')) {
        if (auto pair = GetKeyVal<K, V>(piece)) {
            result.push_back(*std::move(pair));
        }
    }
    return result;
}

}  // namespace tavrik
