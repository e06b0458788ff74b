/*
 * Tests StringUtils from several sides: gzip text carried in Base64, AES-256-CBC written as hex
 * pairs, strict Base64, duration texts, small text helpers and parsers of delimited lists. Many
 * tests loop over a table of inputs and expected results, so a new case is usually one more row.
 * Settings and the clock are static state behind the static calls, so a Configure or
 * SetNowMillisProvider call affects what runs after it until the fixture resets it. Malformed
 * encoded data is expected as CodecError and bad settings or keys as std::invalid_argument, while
 * a bad key-value piece is logged and skipped.
 */
#include "game/util/StringUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace tavrik {
namespace {

// Works on raw bytes, so tests can open the gzip container, change single bytes and pack it again
// with Encode64.
std::vector<std::uint8_t> Decode64(const std::string& text) {
    return StringUtils::Base64DecodeBytes(text);
}
std::string Encode64(const std::vector<std::uint8_t>& bytes) {
    return StringUtils::Base64EncodeBytes(bytes);
}

class StringUtilsTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a marker, IV, limit or clock set by one test can't
    // reach the next.
    void TearDown() override { StringUtils::Reset(); }
};

// --- Codec ---

TEST_F(StringUtilsTest, CompressStringRoundTripsAndStampsTheMarker) {
    // Covers no bytes at all, plain ASCII, multi-byte UTF-8, and a long run whose different ending
    // would show a cut-off result.
    const std::vector<std::string> texts = {
        "",
        "time",
        R"({"mCommand":"time","mTimestamp":"1","mData":{},"名":"西瓜"})",
        std::string(100000, 'x') + "end",
    };
    for (const std::string& text : texts) {
        const std::string packed = StringUtils::CompressString(text);
        EXPECT_EQ(packed.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        const std::vector<std::uint8_t> gz = Decode64(packed);
        // A gzip member has a 10-byte fixed header and an 8-byte trailer, so 18 bytes is the least
        // that makes sense. This is an ASSERT because the checks below index into the header.
        ASSERT_GE(gz.size(), 18u);
        EXPECT_EQ(gz[0], 0x1f);
        EXPECT_EQ(gz[1], 0x8b);
        // Bytes 4 to 7 are the modification time field of a gzip header; the marker takes its
        // place.
        EXPECT_EQ(std::vector<std::uint8_t>(gz.begin() + 4, gz.begin() + 8),
                  (std::vector<std::uint8_t>{'T', 'V', 'R', 'K'}));
        EXPECT_EQ(StringUtils::DecompressString(packed), text);
    }
}

TEST_F(StringUtilsTest, TheMarkerComesFromConfiguration) {
    StringUtilsSettings settings;
    // Two of the bytes are above 0x7F, so the test also fails if the marker passes through a
    // conversion that only keeps ASCII.
    settings.gzipMarker = {0x01, 0x02, 0xFE, 0xFF};
    StringUtils::Configure(settings);
    const std::vector<std::uint8_t> gz = Decode64(StringUtils::CompressString("abc"));
    EXPECT_EQ(std::vector<std::uint8_t>(gz.begin() + 4, gz.begin() + 8),
              (std::vector<std::uint8_t>{0x01, 0x02, 0xFE, 0xFF}));
    // Identical texts give identical bytes: no time leaks into the header.
    EXPECT_EQ(StringUtils::CompressString("abc"), StringUtils::CompressString("abc"));
}

TEST_F(StringUtilsTest, ConfigureRejectsAnIvThatIsNot16Bytes) {
    StringUtilsSettings settings;
    settings.aesIv = "short";
    EXPECT_THROW(StringUtils::Configure(settings), std::invalid_argument);
    // A valid 16-byte IV goes back in first, so the second throw can come only from the zero size
    // limit.
    settings.aesIv = "FruviaTavrikIV16";
    settings.maxInflatedBytes = 0;
    EXPECT_THROW(StringUtils::Configure(settings), std::invalid_argument);
}

TEST_F(StringUtilsTest, DecompressStringRejectsMalformedInput) {
    const std::string good =
        StringUtils::CompressString("{\"mError\":0,\"mValue\":\"1700000000\"}");
    std::vector<std::uint8_t> gz = Decode64(good);

    // Leaves 3 of the 8 trailer bytes: the compressed data is whole, but its check value and
    // length are not.
    std::vector<std::uint8_t> truncated(gz.begin(), gz.end() - 5);
    std::vector<std::uint8_t> trailing = gz;
    trailing.insert(trailing.end(), {'x', 'y', 'z'});
    std::vector<std::uint8_t> badCrc = gz;
    // The trailer is a 4-byte CRC followed by a 4-byte length, so the sixth byte from the end lies
    // in the CRC. XOR with 0xFF changes it whatever its value was.
    badCrc[badCrc.size() - 6] ^= 0xFF;
    std::vector<std::uint8_t> headerOnly(gz.begin(), gz.begin() + 10);
    const std::vector<std::uint8_t> notGzip = {'h', 'e', 'l', 'l', 'o', '!'};

    std::string badChar = good;
    badChar[3] = '*';
    std::string urlSafe = good;
    urlSafe[2] = '-';
    // Drops the last character to make room for the line break: 4 + 1 + (size - 5) = size. The
    // length stays a multiple of 4, so the line break itself has to cause the rejection.
    std::string lineBreak = good.substr(0, 4) + "\n" + good.substr(4, good.size() - 5);

    // Each row breaks one rule of the Base64 layer or of the gzip layer below it. In "AB==", B
    // stands for 000001 and only its top two bits belong to the byte, so the leftover 0001 must be
    // refused. The empty text is valid Base64 for zero bytes, but zero bytes are no gzip stream;
    // even an empty string compresses to a header and trailer.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"character outside the alphabet", badChar},
        {"URL-safe alphabet", urlSafe},
        {"line break", lineBreak},
        {"length not a multiple of 4", good.substr(0, good.size() - 1)},
        {"padding in the middle", "AA==" + good},
        {"three padding characters", "A==="},
        {"non-zero pad bits", "AB=="},
        {"truncated gzip", Encode64(truncated)},
        {"gzip header only", Encode64(headerOnly)},
        {"trailing garbage", Encode64(trailing)},
        {"damaged check value", Encode64(badCrc)},
        {"not gzip", Encode64(notGzip)},
        {"empty", ""},
    };
    for (const auto& [what, text] : cases) {
        EXPECT_THROW(StringUtils::DecompressString(text), CodecError) << what;
    }
}

TEST_F(StringUtilsTest, DecompressStringCapsTheInflatedSize) {
    // A few kilobytes that inflate to 5 MiB: over the default 4 MiB limit.
    const std::string bomb = StringUtils::CompressString(std::string(5u << 20, '\0'));
    EXPECT_LT(bomb.size(), 16000u);
    EXPECT_THROW(StringUtils::DecompressString(bomb), CodecError);

    StringUtilsSettings settings;
    // The limit is inclusive: 1000 inflated bytes pass and 1001 throw.
    settings.maxInflatedBytes = 1000;
    StringUtils::Configure(settings);
    EXPECT_EQ(StringUtils::DecompressString(StringUtils::CompressString(std::string(1000, 'a'))),
              std::string(1000, 'a'));
    EXPECT_THROW(StringUtils::DecompressString(StringUtils::CompressString(std::string(1001, 'a'))),
                 CodecError);
}

// --- Cipher ---

constexpr const char* kKey = "abcdefghijklmnopqrstuvwxyz012345";

// "0A-1B-FF": upper-case hex pairs joined by "-".
bool IsHexPairs(const std::string& text) {
    // n pairs and n - 1 dashes take 3n - 1 characters, so the remainder is 2: "0A-1B-FF" has 8.
    // This also turns away the empty text.
    if (text.size() % 3 != 2) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Dashes belong at indexes 2, 5, 8 and so on; every other position needs an upper-case hex
        // digit.
        const bool ok = i % 3 == 2 ? c == '-' : ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        if (!ok) {
            return false;
        }
    }
    return true;
}

TEST_F(StringUtilsTest, EncryptByAesMatchesAes256CbcWithPkcs7) {
    // Reference values from `openssl enc -aes-256-cbc` with the same key and the default IV.
    EXPECT_EQ(StringUtils::EncryptByAES("hello", kKey),
              "07-CD-39-58-C8-0C-69-24-0A-89-41-29-87-0E-8D-A6");
    // PKCS#7 always adds padding, so an empty text still becomes one full block of 16 bytes.
    EXPECT_EQ(StringUtils::EncryptByAES("", kKey),
              "49-98-35-FC-FE-1C-6B-8B-7A-AF-FF-1C-E7-67-01-7F");
    // Only the first 32 characters are the key.
    EXPECT_EQ(StringUtils::EncryptByAES("hello", std::string(kKey) + "tail"),
              StringUtils::EncryptByAES("hello", kKey));
}

TEST_F(StringUtilsTest, DecryptByAesInvertsEncrypt) {
    // "exactly sixteen!" fills one block exactly and so grows to two, while the 1000-character
    // text spans many blocks with a partial last one.
    const std::vector<std::string> texts = {"", "a", "exactly sixteen!", "玩家 42 🍉",
                                            std::string(1000, 'q')};
    for (const std::string& text : texts) {
        const std::string cipher = StringUtils::EncryptByAES(text, kKey);
        EXPECT_TRUE(IsHexPairs(cipher)) << cipher;
        // Turns characters back into a byte count: 47 characters give 48 / 3 = 16 bytes, one
        // block. CBC output must be whole blocks.
        EXPECT_EQ((cipher.size() + 1) / 3 % 16, 0u);
        EXPECT_EQ(StringUtils::DecryptByAES(cipher, kKey), text);
    }
    // Lower-case and single-digit pieces are hexadecimal bytes too.
    std::string lower = StringUtils::EncryptByAES("hello", kKey);
    for (char& c : lower) {
        // std::tolower is undefined for negative values, hence the cast through unsigned char.
        // Digits and dashes stay as they are.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(StringUtils::DecryptByAES(lower, kKey), "hello");
}

TEST_F(StringUtilsTest, TheIvComesFromConfiguration) {
    const std::string before = StringUtils::EncryptByAES("hello", kKey);
    StringUtilsSettings settings;
    settings.aesIv = "0123456789abcdef";
    StringUtils::Configure(settings);
    const std::string after = StringUtils::EncryptByAES("hello", kKey);
    // CBC mixes the IV into the first block, so the same text and key must encrypt differently
    // once the IV changes. Decryption below reads the same configured IV.
    EXPECT_NE(before, after);
    EXPECT_EQ(StringUtils::DecryptByAES(after, kKey), "hello");
}

TEST_F(StringUtilsTest, AesRejectsBadKeysAndCipherTexts) {
    EXPECT_THROW(StringUtils::EncryptByAES("x", "only31characters_______________"),
                 std::invalid_argument);
    // Key length is a matter of bytes: having at least 32 characters is not enough when those
    // characters don't make exactly 32 bytes.
    EXPECT_THROW(StringUtils::EncryptByAES("x", std::string(31, 'k') + "钥"),
                 std::invalid_argument);  // 32 characters but 34 bytes
    // The ciphertext is no whole block either, yet the short key is what gets reported.
    EXPECT_THROW(StringUtils::DecryptByAES("00", "short"), std::invalid_argument);

    const std::string cipher = StringUtils::EncryptByAES("hello", kKey);
    // A wrong key makes the cipher yield wrong bytes, not an error of its own, so the failure has
    // to come from checking the result, such as its padding. Key, IV and text are fixed, so the
    // outcome is the same on each run.
    EXPECT_THROW(StringUtils::DecryptByAES(cipher, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), CodecError);
    EXPECT_THROW(StringUtils::DecryptByAES("", kKey), CodecError);
    EXPECT_THROW(StringUtils::DecryptByAES("0G-11", kKey), CodecError);
    EXPECT_THROW(StringUtils::DecryptByAES("0A--1B", kKey), CodecError);
    EXPECT_THROW(StringUtils::DecryptByAES("0A-1B", kKey), CodecError);  // not whole blocks
    // 0x123 doesn't fit in a byte, so a piece of three digits is refused even in front of a good
    // ciphertext.
    EXPECT_THROW(StringUtils::DecryptByAES("123-" + cipher, kKey), CodecError);
}

// --- Base64 ---

TEST_F(StringUtilsTest, Base64FollowsTheRfcVectors) {
    // Covers each remainder of the byte count divided by 3: one byte left over gives "==", two
    // give "=", none gives no padding. The last row also produces a "/", which the ASCII rows
    // don't.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"西瓜", "6KW/55Oc"},
    };
    for (const auto& [text, encoded] : vectors) {
        EXPECT_EQ(StringUtils::Base64Encode(text), encoded);
        EXPECT_EQ(StringUtils::Base64Decode(encoded), text);
    }
    const std::vector<std::uint8_t> all = [] {
        std::vector<std::uint8_t> v;
        // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int i = 0; i < 256; ++i) {
            v.push_back(static_cast<std::uint8_t>(i));
        }
        return v;
    }();
    EXPECT_EQ(Decode64(Encode64(all)), all);
}

TEST_F(StringUtilsTest, Base64DecodingIsStrict) {
    // With one "=", the last character may carry only four data bits: "9" is 111101, so its low
    // bits 01 are refused, while "8" is 111100 and decodes below. With two, only the top two bits
    // count: "h" is 100001 and leaves 0001.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"non-zero pad bits, one =", "Zm9="},
        {"non-zero pad bits, two =", "Zh=="},
        {"URL-safe characters", "Zm-_"},
        {"space", "Zm9 "},
        {"line break", "Zm9v\nZm9v"},
        {"missing padding", "Zm8"},
        {"padding in the middle", "Zg==Zm9v"},
        {"three =", "Z==="},
        {"only padding", "===="},
    };
    for (const auto& [what, text] : cases) {
        EXPECT_THROW(StringUtils::Base64DecodeBytes(text), CodecError) << what;
    }
    EXPECT_EQ(Decode64("Zm8="), (std::vector<std::uint8_t>{'f', 'o'}));
}

TEST_F(StringUtilsTest, Base64DecodeKeepsTheInputWhenTheBytesAreNotText) {
    // 0xFF never occurs in UTF-8, so these bytes can't be text and the call hands back its encoded
    // input. That fallback is for well-formed Base64 only; the malformed text after it still
    // throws.
    const std::string notUtf8 = Encode64({0xFF, 0xFE, 0x41});
    EXPECT_EQ(StringUtils::Base64Decode(notUtf8), notUtf8);
    EXPECT_THROW(StringUtils::Base64Decode("Zm9v!"), CodecError);
}

// --- Durations ---

TEST_F(StringUtilsTest, DurationFormats) {
    // 90061 is 86400 + 3600 + 60 + 1. Hours don't wrap at 24, so it reads 25:01:01, and they grow
    // to three digits when needed. Negative durations count as zero in all three formats.
    EXPECT_EQ(StringUtils::GetHourAndMinAndSec(90061), "25:01:01");
    EXPECT_EQ(StringUtils::GetHourAndMinAndSec(360000), "100:00:00");
    EXPECT_EQ(StringUtils::GetHourAndMinAndSec(59), "00:00:59");
    EXPECT_EQ(StringUtils::GetHourAndMinAndSec(0), "00:00:00");
    EXPECT_EQ(StringUtils::GetHourAndMinAndSec(-5), "00:00:00");
    // 3725 seconds are 1 h 2 min 5 s; this format drops the hour.
    EXPECT_EQ(StringUtils::GetMinAndSec(3725), "02:05");
    EXPECT_EQ(StringUtils::GetMinAndSec(-1), "00:00");
    // This format writes the day count even when it is 0, unlike GetSurplusTime, which leaves it
    // out.
    EXPECT_EQ(StringUtils::GetDayAndHourAndMinAndSec(90061), "1天 01:01:01");
    EXPECT_EQ(StringUtils::GetDayAndHourAndMinAndSec(12 * 86400 + 59), "12天 00:00:59");
    EXPECT_EQ(StringUtils::GetDayAndHourAndMinAndSec(-3), "0天 00:00:00");
}

// Unix milliseconds of a wall-clock time in China (UTC+8).
std::int64_t ChinaMillis(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    using namespace std::chrono;
    const sys_days day = year{y} / month{m} / d;
    // The date counts as midnight UTC, so taking off 8 hours turns the China clock time into UTC:
    // Monday 04:00 becomes Sunday 20:00.
    const auto local = day + hours{hh} + minutes{mm} + seconds{ss} - hours{8};
    return duration_cast<milliseconds>(local.time_since_epoch()).count();
}

TEST_F(StringUtilsTest, GetSurplusTimeCountsToTheNextBoundaryOfTheChinaCalendar) {
    struct Case {
        std::int64_t now;
        int type;
        bool showDay;
        std::string expected;
    };
    // Type 1 counts to the next midnight, 2 to the next Monday and 3 to the first of the next
    // month; type 0 is expected to act like 1. Standing exactly on a boundary gives the full
    // period, not zero. From Monday 12:00 the week has 6 days and 12 hours left, or 6 * 24 + 12 =
    // 156 hours without days. December has 31 * 24 = 744 hours and runs into the next year.
    const std::vector<Case> cases = {
        {ChinaMillis(2024, 5, 15, 23, 59, 30), 1, false, "00:00:30"},
        {ChinaMillis(2024, 5, 15, 0, 0, 0), 1, false, "24:00:00"},
        {ChinaMillis(2024, 5, 15, 0, 0, 0) + 999, 0, true, "24:00:00"},  // millis ignored
        {ChinaMillis(2024, 5, 13, 12, 0, 0), 2, true, "6天 12:00:00"},   // Monday
        {ChinaMillis(2024, 5, 13, 12, 0, 0), 2, false, "156:00:00"},
        {ChinaMillis(2024, 5, 12, 12, 0, 0), 2, true, "12:00:00"},      // Sunday: no whole day
        {ChinaMillis(2024, 5, 18, 1, 0, 0), 2, true, "1天 23:00:00"},   // Saturday
        {ChinaMillis(2024, 2, 27, 18, 0, 0), 3, true, "2天 06:00:00"},  // leap February
        {ChinaMillis(2024, 2, 29, 18, 0, 0), 3, true, "06:00:00"},
        {ChinaMillis(2023, 12, 1, 0, 0, 0), 3, false, "744:00:00"},
        // 20:00 UTC on Sunday is already Monday 04:00 in China.
        {ChinaMillis(2024, 5, 13, 4, 0, 0), 2, true, "6天 20:00:00"},
    };
    for (const Case& c : cases) {
        // The provider copies the time, so it holds no reference to the loop's case.
        StringUtils::SetNowMillisProvider([now = c.now] { return now; });
        EXPECT_EQ(StringUtils::GetSurplusTime(c.type, c.showDay), c.expected)
            << "type " << c.type << " at " << c.now;
    }
}

TEST_F(StringUtilsTest, GetSurplusTimeUntilAnEndTime) {
    const std::int64_t now = 1700000000000;
    StringUtils::SetNowMillisProvider([now] { return now; });
    // A 64-bit first argument is an end time in milliseconds, where an int is a boundary type.
    // 90061500 ms lose their half second and become 90061 s. With less than a whole second left,
    // or an end in the past, the result is empty, not "00:00:00".
    EXPECT_EQ(StringUtils::GetSurplusTime(now + 90061500, true), "1天 01:01:01");
    EXPECT_EQ(StringUtils::GetSurplusTime(now + 90061500, false), "25:01:01");
    EXPECT_EQ(StringUtils::GetSurplusTime(now + 999, false), "");
    EXPECT_EQ(StringUtils::GetSurplusTime(now - 5000, true), "");
}

// --- Texts ---

TEST_F(StringUtilsTest, EscapesBecomeCharacters) {
    // The input holds a backslash and an n as two characters, as text files do. Wrap converts only
    // that pair and leaves "\t" alone; SpecialCharacters also converts the escaped ideographic
    // space.
    EXPECT_EQ(StringUtils::Wrap("a\\nb\\n"), "a\nb\n");
    EXPECT_EQ(StringUtils::Wrap("a\\tb"), "a\\tb");
    EXPECT_EQ(StringUtils::SpecialCharacters("\\u3000\\u3000x\\ny"), "\u3000\u3000x\ny");
}

TEST_F(StringUtilsTest, GetNumbersReadsTheDigitsOfAnyScript) {
    // Digits are joined across whatever stands between them, so "a1b2" gives 12. The smallest int
    // is here because its digits alone, 2147483648, exceed the largest int by one.
    const std::vector<std::pair<std::string, int>> cases = {
        {"Fruit_12", 12}, {"-5", -5},
        {"a1b2", 12},     {"Lv３２", 32},
        {"٤٢", 42},       {"x²5", 5},  // superscripts are not digits
        {"0042", 42},     {"-2147483648", std::numeric_limits<int>::min()},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(StringUtils::GetNumbers(text), value) << text;
    }
    EXPECT_THROW(StringUtils::GetNumbers("abc"), std::invalid_argument);
    // A minus counts as a sign only before the digits; after one it is an error.
    EXPECT_THROW(StringUtils::GetNumbers("1-2"), std::invalid_argument);
    EXPECT_THROW(StringUtils::GetNumbers("-"), std::invalid_argument);
    EXPECT_THROW(StringUtils::GetNumbers("id 99999999999"), std::out_of_range);
}

TEST_F(StringUtilsTest, GetLengthStringPicksTheUnit) {
    // The unit is chosen before rounding: 1048575 is one byte short of a megabyte, so it stays in
    // KB and prints as 1024.00. The last row exceeds 32 bits.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741824, "1.00 GB"},
        {5368709120, "5.00 GB"},
    };
    for (const auto& [length, text] : cases) {
        EXPECT_EQ(StringUtils::GetLengthString(length), text) << length;
    }
}

TEST_F(StringUtilsTest, CompareVersionIsOrdinal) {
    // True means the first text doesn't sort before the second, character by character. "1.10"
    // against "1.9" is decided by "1" < "9", so 1.10 counts as the lower one, and "2" ranks above
    // "10". A prefix sorts before the longer text.
    EXPECT_FALSE(StringUtils::CompareVersion("1.10", "1.9"));
    EXPECT_TRUE(StringUtils::CompareVersion("1.9", "1.10"));
    EXPECT_TRUE(StringUtils::CompareVersion("1.0.3", "1.0.3"));
    EXPECT_TRUE(StringUtils::CompareVersion("2", "10"));
    EXPECT_FALSE(StringUtils::CompareVersion("1.0", "1.0.1"));
}

TEST_F(StringUtilsTest, IsLegalNameAcceptsIdeographsLettersAndDigits) {
    // The ideographs run from U+4E00 to U+9FA5, both included; the row after U+9FA5 is the next
    // code point. Full-width and accented letters are refused, as are broken UTF-8 sequences and a
    // trailing line break.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},      {"abc123", true}, {"西瓜Player1", true}, {"一", true},
        {"龥", true},     {"龦", false},    {"a b", false},        {"a_b", false},
        {"é", false},     {"Ａ", false},    {"名\u3000", false},   {"\xE4\xB8", false},
        {"abc\n", false}, {"\xFF", false},
    };
    for (const auto& [name, legal] : cases) {
        EXPECT_EQ(StringUtils::IsLegalName(name), legal) << name;
    }
}

// --- List parsers ---

TEST_F(StringUtilsTest, GetArrayConvertsEveryPiece) {
    EXPECT_EQ(StringUtils::GetArray<int>("1,2,3", ','), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(StringUtils::GetArray<int>(" 4,+5", ','), (std::vector<int>{4, 5}));
    // An empty text has no pieces at all, but an empty piece between separators is kept: fine as a
    // string, an error as a number.
    EXPECT_TRUE(StringUtils::GetArray<int>("", ',').empty());
    EXPECT_EQ(StringUtils::GetArray<std::string>("a,,b", ','),
              (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(StringUtils::GetArray<float>("1.5;2", ';'), (std::vector<float>{1.5f, 2.f}));
    EXPECT_EQ(StringUtils::GetArray<bool>("True,false", ','), (std::vector<bool>{true, false}));
    EXPECT_THROW(StringUtils::GetArray<int>("1,x", ','), std::invalid_argument);
    EXPECT_THROW(StringUtils::GetArray<int>("1,,2", ','), std::invalid_argument);
    // Must throw instead of wrapping round to a huge unsigned value. The next row shows that
    // std::int8_t is read as a number with its own range, not as a character.
    EXPECT_THROW(StringUtils::GetArray<unsigned>("-1", ','), std::invalid_argument);
    EXPECT_THROW(StringUtils::GetArray<std::int8_t>("300", ','), std::out_of_range);
}

TEST_F(StringUtilsTest, GetDictionaryMapsPiecesToTheirPositions) {
    // Positions start at 1. A repeated piece throws, since one key can't hold two positions.
    EXPECT_EQ(StringUtils::GetDictionary<std::string>("a,b,c", ','),
              (std::map<std::string, int>{{"a", 1}, {"b", 2}, {"c", 3}}));
    EXPECT_TRUE(StringUtils::GetDictionary<int>("", ',').empty());
    EXPECT_THROW(StringUtils::GetDictionary<int>("1,2,1", ','), std::invalid_argument);
}

TEST_F(StringUtilsTest, GetKeyValArrayKeepsGoodPairsAndLogsBadPieces) {
    // Has to exist before the parsers run, as it only sees lines logged during its lifetime. "&"
    // separates pairs and "|" separates key from value, so the lone "3" is dropped with one error
    // line while its neighbours stay in order.
    fwtest::LogCapture log;
    const auto pairs = StringUtils::GetKeyValArray<int, int>("1|2&3|4&5");
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 2}, {3, 4}}));
    EXPECT_EQ(log.Count(fw::LogLevel::Error, "StringUtils.GetArray.keyValue.count is error"), 1);

    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_FALSE((StringUtils::GetKeyVal<std::string, int>("a|1|2")));
    EXPECT_EQ(log.Count(fw::LogLevel::Error, "StringUtils.GetArray.keyValue.count is error"), 2);
    EXPECT_EQ((StringUtils::GetKeyVal<std::string, float>("speed|1.5")),
              (std::pair<std::string, float>{"speed", 1.5f}));
    EXPECT_TRUE((StringUtils::GetKeyValArray<int, int>("")).empty());
    // Still the two earlier lines: an empty list is not an error, and the good pair logged
    // nothing.
    EXPECT_EQ(log.Entries().size(), 2u);
}

}  // namespace
}  // namespace tavrik
