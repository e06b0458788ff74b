/*
 * Converts text to and from compressed, encrypted and Base64 forms, formats times and sizes, and
 * parses small values. Compressing runs gzip, stamps the marker into the header and then encodes
 * as Base64; decompressing undoes this in reverse order and finally repairs the UTF-8. Encryption
 * and decryption share one AES routine and differ in how the bytes are written as hex. Settings
 * and clock sit in a single process-wide state without a lock, so they must be set before other
 * threads use the codec. Undecodable data raises CodecError, while bad arguments raise standard
 * exceptions.
 */
#include "game/util/StringUtils.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>

#include "framework/log/Log.h"
#include "game/util/Utf8.h"

namespace tavrik {

namespace {

// Everything that Configure and SetNowMillisProvider can change. An empty nowMillis means the
// system clock.
struct State {
    StringUtilsSettings settings;
    std::function<std::int64_t()> nowMillis;
};

// The function-local static is built on the first call, so the state is ready even when another
// static initialiser asks for it. C++ guards that construction against races, but not later writes
// to the members.
State& GetState() {
    static State state;
    return state;
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// OpenSSL's block codec counts in int.
constexpr std::size_t kMaxBase64Bytes = INT_MAX / 4 * 3;

// Frees a zlib stream however the codec leaves.
struct DeflateGuard {
    // Borrowed, not owned: the z_stream must be declared before its guard so that it is still
    // alive when the destructor runs.
    z_stream* stream;
    ~DeflateGuard() { deflateEnd(stream); }
};
struct InflateGuard {
    z_stream* stream;
    ~InflateGuard() { inflateEnd(stream); }
};

// Inflating with the same value accepts only gzip-wrapped data; a raw deflate or zlib stream is
// refused as damaged.
constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper (RFC 1952)
// Output space offered to zlib per call; Gunzip also puts a buffer of this size on the stack.
constexpr std::size_t kChunkBytes = 16384;

// Compresses data in one go into a vector that grows chunk by chunk, so the final size need not be
// known beforehand.
std::vector<std::uint8_t> Gzip(std::string_view data) {
    // zlib counts input in uInt, so a larger size would be cut by the cast to avail_in.
    if (data.size() > UINT_MAX) {
        throw CodecError("CompressString: the text is too large to compress");
    }
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw CodecError("CompressString: the compressor cannot start");
    }
    // Created only after deflateInit2 has succeeded, so deflateEnd gets an initialised stream on
    // every way out, including a throwing resize.
    DeflateGuard guard{&zs};
    // zlib declares next_in without const by default, but deflate only reads through it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    std::vector<std::uint8_t> out;
    int ret = Z_OK;
    do {
        const std::size_t used = out.size();
        out.resize(used + kChunkBytes);
        // Has to be set again on each pass, because the resize may have moved the vector's
        // storage.
        zs.next_out = out.data() + used;
        zs.avail_out = static_cast<uInt>(kChunkBytes);
        ret = deflate(&zs, Z_FINISH);
        // Cuts the unused tail off the chunk. With used = 16384 and 6000 bytes left over, the size
        // becomes 16384 + 16384 - 6000 = 26768.
        out.resize(used + kChunkBytes - zs.avail_out);
    } while (ret == Z_OK || ret == Z_BUF_ERROR);
    if (ret != Z_STREAM_END) {
        throw CodecError("CompressString: compression failed");
    }
    return out;
}

// Inflates through a fixed stack buffer, so the memory used follows the real output and not a size
// claimed by the data. Empty data gives no progress and is reported as truncated.
std::string Gunzip(std::span<const std::uint8_t> data, std::size_t maxBytes) {
    if (data.size() > UINT_MAX) {
        throw CodecError("DecompressString: the compressed data is too large");
    }
    z_stream zs{};
    if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) {
        throw CodecError("DecompressString: the decompressor cannot start");
    }
    InflateGuard guard{&zs};
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char chunk[kChunkBytes];
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = static_cast<uInt>(sizeof chunk);
        const int ret = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = sizeof chunk - zs.avail_out;
        // Checked before appending, so out does not grow past maxBytes. A text of exactly maxBytes
        // still passes.
        if (out.size() + produced > maxBytes) {
            throw CodecError("DecompressString: the text inflates past the limit of " +
                             std::to_string(maxBytes) + " bytes");
        }
        out.append(chunk, produced);
        if (ret == Z_STREAM_END) {
            break;
        }
        if (ret == Z_OK) {
            continue;
        }
        if (ret == Z_BUF_ERROR) {
            // No progress with all input consumed: the stream stops before its end.
            throw CodecError("DecompressString: the gzip stream is truncated");
        }
        const std::string detail = zs.msg != nullptr ? std::string(": ") + zs.msg : "";
        if (ret == Z_MEM_ERROR) {
            throw CodecError("DecompressString: out of memory while inflating");
        }
        throw CodecError("DecompressString: the gzip stream is damaged" + detail);
    }
    // inflate stops at the end of the first gzip member, so a second member joined to it also
    // counts as trailing bytes and is refused.
    if (zs.avail_in != 0) {
        throw CodecError("DecompressString: " + std::to_string(zs.avail_in) +
                         " bytes follow the end of the gzip stream");
    }
    return out;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The first 32 characters of key as UTF-8, which must be exactly the 32 bytes of AES-256.
std::string AesKey(std::string_view key) {
    // pos counts bytes while characters counts code points, and the two checks below compare them.
    // For 31 ASCII letters and one "é" the loop ends with characters = 32 and pos = 33, which is
    // rejected. Text after the 32nd character is not looked at.
    std::size_t pos = 0;
    int characters = 0;
    while (pos < key.size() && characters < 32) {
        if (!Utf8::Next(key, pos)) {
            throw std::invalid_argument("AES: the key is not UTF-8 text");
        }
        ++characters;
    }
    if (characters < 32) {
        throw std::invalid_argument("AES: the key must have at least 32 characters, it has " +
                                    std::to_string(characters));
    }
    if (pos != 32) {
        throw std::invalid_argument(
            "AES: the first 32 characters of the key must be 32 bytes (ASCII), they are " +
            std::to_string(pos));
    }
    return std::string(key.substr(0, 32));
}

// Runs the whole input through AES-256-CBC in the chosen direction. The key is checked first, so a
// bad key throws std::invalid_argument before any cipher work.
std::vector<std::uint8_t> AesRun(bool encrypt, std::span<const std::uint8_t> input,
                                 std::string_view key) {
    const std::string keyBytes = AesKey(key);
    const std::string& iv = GetState().settings.aesIv;
    // OpenSSL takes lengths as int; the margin of 32 keeps the input size plus padding, and so
    // written + last, within int.
    if (input.size() > static_cast<std::size_t>(INT_MAX - 32)) {
        throw CodecError("AES: the input is too large");
    }
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) {
        throw CodecError("AES: cannot create a cipher context");
    }
    const auto* keyPtr = reinterpret_cast<const unsigned char*>(keyBytes.data());
    const auto* ivPtr = reinterpret_cast<const unsigned char*>(iv.data());
    // OpenSSL gets no lengths here and reads 32 key bytes and 16 IV bytes. AesKey guarantees the
    // first and Configure the second.
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, keyPtr, ivPtr, encrypt ? 1 : 0) !=
        1) {
        throw CodecError("AES: cannot initialise the cipher");
    }
    // Padding adds 1 to 16 bytes when encrypting, and a decrypting update may need one block
    // beyond its input, so 32 spare bytes cover both directions.
    std::vector<std::uint8_t> out(input.size() + 32);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1) {
        throw CodecError("AES: the cipher failed");
    }
    int last = 0;
    // Encrypting, this writes the last padded block: for 20 input bytes the update gives 16 and
    // this adds 16, 32 in all. Decrypting, it checks the padding and strips it, so the plain text
    // comes out shorter than the cipher text.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        throw CodecError("AES: the cipher text does not decrypt with this key (bad padding)");
    }
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

// A view, not a copy: text must outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Pads with zeros on the left and keeps wider numbers whole: at width 2, 5 gives "05" and 125
// gives "125". Callers pass values of 0 or more, since the zeros would land before a minus sign.
// The buffer holds the longest int64, 20 characters.
void AppendPadded(std::string& out, std::int64_t value, int width) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    const auto length = static_cast<int>(res.ptr - buf);
    if (length < width) {
        out.append(static_cast<std::size_t>(width - length), '0');
    }
    out.append(buf, res.ptr);
}

// Copies the stretches between hits and puts to in place of each hit. Inserted text is not
// searched again. from must not be empty, or pos would stop advancing and the loop would not end.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
}

// Value 0 to 15 of a hex digit in either case, or -1, which DecryptByAES takes as the sign of bad
// input.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

// --- Settings ---

void StringUtils::Configure(const StringUtilsSettings& settings) {
    // Both checks come before the assignment, so a rejected call leaves the previous settings in
    // force.
    if (settings.aesIv.size() != 16) {
        throw std::invalid_argument("StringUtils: the AES IV must be 16 bytes, it is " +
                                    std::to_string(settings.aesIv.size()));
    }
    if (settings.maxInflatedBytes == 0) {
        throw std::invalid_argument("StringUtils: maxInflatedBytes must be above 0");
    }
    GetState().settings = settings;
}

// Refers to the live state: a later Configure or Reset shows through a reference obtained earlier.
const StringUtilsSettings& StringUtils::Settings() {
    return GetState().settings;
}

void StringUtils::SetNowMillisProvider(std::function<std::int64_t()> provider) {
    GetState().nowMillis = std::move(provider);
}

void StringUtils::Reset() {
    GetState().settings = StringUtilsSettings{};
    GetState().nowMillis = nullptr;
}

// Asks the provider on each call and falls back to the system clock, whose epoch is the Unix one.
std::int64_t StringUtils::NowMillis() {
    if (const auto& provider = GetState().nowMillis) {
        return provider();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// --- Codec ---

std::string StringUtils::CompressString(std::string_view str) {
    std::vector<std::uint8_t> gz = Gzip(str);
    const auto& marker = GetState().settings.gzipMarker;
    // A gzip header has at least 10 bytes, so offsets 4 to 7 exist even for an empty text. The
    // checksum at the end covers the uncompressed data, so the stream still inflates after this
    // change.
    std::copy(marker.begin(), marker.end(), gz.begin() + 4);
    return Base64EncodeBytes(gz);
}

std::string StringUtils::DecompressString(std::string_view str) {
    const std::vector<std::uint8_t> gz = Base64DecodeBytes(str);
    // The limit applies to the inflated bytes, before ill-formed sequences are replaced.
    return Utf8::Sanitize(Gunzip(gz, GetState().settings.maxInflatedBytes));
}

// --- Cipher ---

std::string StringUtils::EncryptByAES(std::string_view input, std::string_view key) {
    const std::vector<std::uint8_t> cipher = AesRun(true, Bytes(input), key);
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Two digits and a separator for each byte; one 16-byte block becomes 47 characters, as no "-"
    // leads.
    out.reserve(cipher.size() * 3);
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        if (i != 0) {
            out += '-';
        }
        out += kHex[cipher[i] >> 4];
        out += kHex[cipher[i] & 0x0F];
    }
    return out;
}

std::string StringUtils::DecryptByAES(std::string_view input, std::string_view key) {
    AesKey(key);  // a bad key is the caller's error, whatever the cipher text
    std::vector<std::uint8_t> cipher;
    cipher.reserve(input.size() / 3 + 1);
    for (std::string_view piece : Split(input, '-')) {
        const int high = piece.size() == 2 ? HexValue(piece[0]) : 0;
        // A single digit counts as the low half, so "A" reads as 10, while "1B" gives 1 * 16 + 11
        // = 27. An empty piece or one longer than two characters is marked bad with -1; hence an
        // empty input, or one ending in "-", throws.
        const int low = piece.empty() || piece.size() > 2 ? -1 : HexValue(piece.back());
        if (high < 0 || low < 0) {
            throw CodecError("DecryptByAES: '" + std::string(piece.substr(0, 8)) +
                             "' is not a hexadecimal byte");
        }
        cipher.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    // Tested ahead of AesRun so that a cut-off text is reported by its length and not as bad
    // padding.
    if (cipher.size() % 16 != 0) {
        throw CodecError("DecryptByAES: the cipher text is " + std::to_string(cipher.size()) +
                         " bytes, not whole 16-byte blocks");
    }
    const std::vector<std::uint8_t> plain = AesRun(false, cipher, key);
    return Utf8::Sanitize(
        std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

// --- Base64 ---

std::string StringUtils::Base64Encode(std::string_view input) {
    return Base64EncodeBytes(Bytes(input));
}

std::string StringUtils::Base64Decode(std::string_view input) {
    const std::vector<std::uint8_t> bytes = Base64DecodeBytes(input);
    std::string text(bytes.begin(), bytes.end());
    // Malformed Base64 has already thrown above, so the fallback covers only well-formed Base64 of
    // bytes that are not text.
    return Utf8::IsValid(text) ? text : std::string(input);
}

std::string StringUtils::Base64EncodeBytes(std::span<const std::uint8_t> bytes) {
    // Three bytes become four characters, so this bound keeps both the input length and the
    // encoded length within int.
    if (bytes.size() > kMaxBase64Bytes) {
        throw CodecError("Base64: " + std::to_string(bytes.size()) + " bytes are too many");
    }
    // Each started group of three bytes takes four characters: for 4 bytes, (4 + 2) / 3 * 4 = 8,
    // plus the NUL. The returned count leaves the NUL out, so the resize below removes it.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');  // EVP writes a closing NUL
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::vector<std::uint8_t> StringUtils::Base64DecodeBytes(std::string_view text) {
    // EVP_DecodeBlock trims white space, ignores padding and keeps stray bits: the strict
    // RFC 4648 checks come first.
    if (text.size() % 4 != 0) {
        throw CodecError("Base64: the length " + std::to_string(text.size()) +
                         " is not a multiple of 4");
    }
    if (text.size() / 4 * 3 > kMaxBase64Bytes) {
        throw CodecError("Base64: " + std::to_string(text.size()) + " characters are too many");
    }
    std::size_t padding = 0;
    // "TWE=" has a padding of 1 and "TQ==" of 2. Any further "=" falls inside dataLength and is
    // refused by the loop.
    if (!text.empty() && text.back() == '=') {
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    }
    const std::size_t dataLength = text.size() - padding;
    for (std::size_t i = 0; i < dataLength; ++i) {
        if (!IsBase64Char(text[i])) {
            if (text[i] == '=') {
                throw CodecError("Base64: padding '=' in the middle, at position " +
                                 std::to_string(i));
            }
            throw CodecError("Base64: character outside the RFC 4648 alphabet at position " +
                             std::to_string(i));
        }
    }
    // EVP_DecodeBlock writes three bytes for every group and turns padding into zero bytes. For
    // "TWE=" it reports 3, and the resize below drops the extra one to leave 2.
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) != out.size()) {
        throw CodecError("Base64: OpenSSL refused the text");
    }
    out.resize(out.size() - padding);
    // The bits left over from a padded group must be zero, or the text was not made by an
    // RFC 4648 encoder: only then does encoding the bytes again give the same text.
    if (padding != 0 &&
        Base64EncodeBytes(std::span(out).last(out.size() % 3)) != text.substr(text.size() - 4)) {
        // "TR==" ends here: it decodes to the single byte "M", which encodes as "TQ==". Only the
        // last group is encoded again, as the earlier ones have no spare bits.
        throw CodecError("Base64: non-zero bits before the padding");
    }
    return out;
}

// --- Durations ---

std::string StringUtils::GetHourAndMinAndSec(std::int64_t second) {
    // Negative durations become 0, which also keeps minus signs out of AppendPadded.
    const std::int64_t s = std::max<std::int64_t>(second, 0);
    std::string out;
    AppendPadded(out, s / 3600, 2);
    out += ':';
    AppendPadded(out, s / 60 % 60, 2);
    out += ':';
    AppendPadded(out, s % 60, 2);
    return out;
}

std::string StringUtils::GetMinAndSec(std::int64_t second) {
    const std::int64_t s = std::max<std::int64_t>(second, 0);
    std::string out;
    // The remainder drops whole hours before the minutes are taken: 3725 leaves 125, so 2 minutes,
    // and 5 seconds.
    AppendPadded(out, s % 3600 / 60, 2);
    out += ':';
    AppendPadded(out, s % 60, 2);
    return out;
}

std::string StringUtils::GetDayAndHourAndMinAndSec(std::int64_t second) {
    const std::int64_t s = std::max<std::int64_t>(second, 0);
    std::string out;
    // Width 1 leaves the day count unpadded. For 200000 seconds: 2 days, then 27200 / 3600 = 7
    // hours, 2000 / 60 = 33 minutes and 20 seconds, "2天 07:33:20".
    AppendPadded(out, s / 86400, 1);
    out += "天 ";
    AppendPadded(out, s % 86400 / 3600, 2);
    out += ':';
    AppendPadded(out, s % 3600 / 60, 2);
    out += ':';
    AppendPadded(out, s % 60, 2);
    return out;
}

std::string StringUtils::GetSurplusTime(int type, bool showDay) {
    using namespace std::chrono;
    // The game's calendar is China time: shift to UTC+8 and read the shifted instant as UTC, so
    // the machine's own time zone never enters.
    const sys_time<milliseconds> now{milliseconds{NowMillis()} + hours{8}};
    const sys_days today = floor<days>(now);
    const std::int64_t secondOfDay = floor<seconds>(now - today).count();
    // Between 1 and 86400: exactly at midnight a full day is left, written "24:00:00".
    const std::int64_t rest = 86400 - secondOfDay;

    std::int64_t daysAfter = 0;
    if (type == 3) {
        const year_month_day date{today};
        const year_month_day_last monthEnd{date.year() / date.month() / std::chrono::last};
        // Full days after today in this month: 3 on the 28th of January, 0 on the last day. The
        // calendar types account for leap years.
        daysAfter = static_cast<unsigned>(monthEnd.day()) - static_cast<unsigned>(date.day());
    } else if (type == 2) {
        const unsigned weekday = std::chrono::weekday{today}.c_encoding();  // Sunday 0
        // Monday (1) gives 6, Saturday (6) gives 1 and Sunday 0, so the week ends with Sunday. A
        // type other than 2 or 3 keeps 0 and counts to the next midnight.
        daysAfter = weekday == 0 ? 0 : 7 - weekday;
    }
    // On the final day the day part is left out even when showDay is set.
    if (daysAfter > 0 && showDay) {
        std::string out;
        AppendPadded(out, daysAfter, 1);
        return out + "天 " + GetHourAndMinAndSec(rest);
    }
    // Without the day part, days become hours. On a Wednesday at 18:00 with type 2, daysAfter is 4
    // and rest 21600, giving "102:00:00" here and "4天 06:00:00" above.
    return GetHourAndMinAndSec(daysAfter * 86400 + rest);
}

std::string StringUtils::GetSurplusTime(std::int64_t endMillis, bool showDay) {
    // Division drops the fraction: 1999 ms left counts as 1 second, and 999 ms as none, which
    // returns "".
    const std::int64_t seconds = (endMillis - NowMillis()) / 1000;
    if (seconds <= 0) {
        return "";
    }
    // Unlike the overload above, showDay writes the day part even when it is zero: "0天 00:00:01".
    return showDay ? GetDayAndHourAndMinAndSec(seconds) : GetHourAndMinAndSec(seconds);
}

// --- Texts ---

std::string StringUtils::Wrap(std::string_view str) {
    return ReplaceAll(str, "\\n", "\n");
}

std::string StringUtils::SpecialCharacters(std::string_view str) {
    // The string returned by Wrap lives until ReplaceAll has built its own result, so passing it
    // as a view is sound.
    return ReplaceAll(Wrap(str), "\\u3000", "\u3000");
}

std::int32_t StringUtils::GetNumbers(std::string_view eName) {
    std::string kept;
    std::size_t pos = 0;
    while (pos < eName.size()) {
        const std::optional<char32_t> cp = Utf8::Next(eName, pos);
        if (!cp) {
            continue;
        }
        if (*cp == U'-') {
            kept += '-';
        } else if (const int digit = Utf8::DecimalDigitValue(*cp); digit >= 0) {
            // Digits of other scripts are rewritten as ASCII because std::from_chars reads no
            // others.
            kept += static_cast<char>('0' + digit);
        }
    }
    std::int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(kept.data(), kept.data() + kept.size(), value);
    if (ec == std::errc::result_out_of_range) {
        throw std::out_of_range("StringUtils::GetNumbers: the number in '" + std::string(eName) +
                                "' is out of the int32 range");
    }
    // The pointer test rejects a "-" after a digit: for "1-2" parsing stops at the second
    // character. "a-1b2" is kept as "-12" and gives -12.
    if (kept.empty() || ec != std::errc{} || ptr != kept.data() + kept.size()) {
        throw std::invalid_argument("StringUtils::GetNumbers: '" + std::string(eName) +
                                    "' holds no number (its digits and '-' are '" + kept + "')");
    }
    return value;
}

std::string StringUtils::GetLengthString(std::int64_t length) {
    const auto format = [](float value, std::string_view unit) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
        return std::string(buf, res.ptr) + std::string(unit);
    };
    // Negative lengths also take this path and print as they are, such as "-5 B".
    if (length < 1024) {
        return std::to_string(length) + " B";
    }
    const auto bytes = static_cast<float>(length);
    // 1048575 is 1024 * 1024 - 1, the last length shown in KB; rounding to two decimals prints it
    // as "1024.00 KB". 1536 gives "1.50 KB".
    if (length <= 1048575) {
        return format(bytes / 1024.f, " KB");
    }
    if (length <= 1073741823) {
        return format(bytes / (1024.f * 1024.f), " MB");
    }
    return format(bytes / (1024.f * 1024.f * 1024.f), " GB");
}

bool StringUtils::CompareVersion(std::string_view softVersion1, std::string_view softVersion2) {
    // char_traits<char> compares as unsigned char, which for UTF-8 is code point order.
    return softVersion1.compare(softVersion2) >= 0;
}

bool StringUtils::IsLegalName(std::string_view input) {
    if (input.empty()) {
        return false;
    }
    std::size_t pos = 0;
    while (pos < input.size()) {
        const std::optional<char32_t> cp = Utf8::Next(input, pos);
        if (!cp) {
            return false;
        }
        const char32_t c = *cp;
        // The ranges hold code points, so each character has to be decoded first. Spaces,
        // punctuation and "_" fall outside them, and one such character rejects the whole name.
        const bool ok = (c >= U'\u4E00' && c <= U'\u9FA5') || (c >= U'a' && c <= U'z') ||
                        (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
        if (!ok) {
            return false;
        }
    }
    return true;
}

// --- List parser helpers ---

std::vector<std::string_view> StringUtils::Split(std::string_view str, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t hit = str.find(separator, start);
        if (hit == std::string_view::npos) {
            pieces.push_back(str.substr(start));
            return pieces;
        }
        pieces.push_back(str.substr(start, hit - start));
        // After a trailing separator, start equals str.size(), which substr accepts and returns as
        // an empty last piece.
        start = hit + 1;
    }
}

std::string_view StringUtils::TrimAscii(std::string_view text) {
    // The range from tab to carriage return covers the five ASCII control characters that count as
    // white space.
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

void StringUtils::ThrowBadValue(std::string_view text, std::string_view typeName) {
    throw std::invalid_argument("StringUtils: '" + std::string(text) + "' is not a valid " +
                                std::string(typeName));
}

void StringUtils::ThrowOutOfRange(std::string_view text, std::string_view typeName) {
    throw std::out_of_range("StringUtils: '" + std::string(text) + "' is out of the " +
                            std::string(typeName) + " range");
}

// Writes value only on success. Surrounding ASCII white space is ignored, so " TRUE " is accepted,
// while "1" and "0" are not.
bool StringUtils::ParseBool(std::string_view text, bool& value) {
    std::string lower(TrimAscii(text));
    // Folds A to Z by the fixed ASCII distance of 32, so the locale has no influence.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (lower == "true") {
        value = true;
        return true;
    }
    if (lower == "false") {
        value = false;
        return true;
    }
    return false;
}

// StringUtils.h does not include the logging header, so its GetKeyVal template reaches the log
// through this function.
void StringUtils::LogKeyValueCountError() {
    fw::Log::Error("StringUtils.GetArray.keyValue.count is error");
}

}  // namespace tavrik
