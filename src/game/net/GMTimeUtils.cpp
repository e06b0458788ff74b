/*
 * Keeps the game's clock and does its UTC+8 calendar work. The clock is a base time, the machine's
 * at start or the server's once known, plus what a monotonic clock has counted since that base was
 * taken; the one shared State holds both parts. GMDateTime stores UTC ticks of 100 nanoseconds and
 * shifts them to UTC+8 when a calendar field is asked for. Parsing and formatting meet in those
 * ticks, and the daily mark is a formatted time kept in the dictionary and read back to tell
 * whether the day has changed.
 */
#include "game/net/GMTimeUtils.h"

#include <cstdio>
#include <stdexcept>

#include "framework/log/Log.h"
#include "game/config/GMDictionaryData.h"
#include "game/util/StringUtils.h"

namespace tavrik {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (the well-known era arithmetic: 400-year
// eras of 146097 days, years starting in March so the leap day comes last).
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // January and February count as the end of the previous year. For 1970-01-01, y becomes 1969,
    // era 4, yoe 369, doy 306 and doe 135080, so the result is 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted by 399 first to make era round
    // down and keep yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;                                    // [0, 399]
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;            // [0, 146096]
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

// Inverse of DaysFromCivil.
constexpr Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The three corrections take out the leap days before dividing by 365, so the last day of a
    // leap year is not counted into the next year. Day 0 gives doe 135080, hence (135080 - 92 + 3
    // - 0) / 365 = 369.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March, 0 to 11. A doy of 306 gives mp 10, which is January, and the
    // year then goes up by one because January belongs to the next civil year.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

constexpr bool IsLeapYear(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must lie within 1 to 12, since it indexes the table directly; FromCalendar tests the month
// before calling this.
constexpr int DaysInMonth(std::int64_t y, int m) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Rounds toward minus infinity where C++ division rounds toward zero: FloorDiv(-1, 10) is -1, not
// 0. Times before 1970 have negative ticks and would otherwise land on the wrong day or second.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr std::int64_t kOffsetTicks = GMDateTime::kUtcOffsetSeconds * GMDateTime::kTicksPerSecond;
// The calendar's range, 0001-01-01 00:00:00 to 9999-12-31 23:59:59.9999999 of UTC+8.
constexpr std::int64_t kMinUnixTicks =
    DaysFromCivil(1, 1, 1) * GMDateTime::kTicksPerDay - kOffsetTicks;
// One tick before year 10000 begins. Subtracting the offset turns a UTC+8 calendar time into the
// UTC ticks that GMDateTime stores.
constexpr std::int64_t kMaxUnixTicks =
    DaysFromCivil(10000, 1, 1) * GMDateTime::kTicksPerDay - 1 - kOffsetTicks;

// Checked at compile time: the epoch maps to day 0 and back, and a leap day survives the round
// trip.
static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(CivilFromDays(0).year == 1970 && CivilFromDays(0).month == 1);
static_assert(CivilFromDays(DaysFromCivil(2000, 2, 29)).day == 29);

// Converts value to ticks, or throws out_of_range. The overflow test comes first because the range
// comparison means nothing on a wrapped product; what only words the message.
std::int64_t CheckedTicks(std::int64_t value, std::int64_t unit, const char* what) {
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(value, unit, &ticks) || ticks < kMinUnixTicks ||
        ticks > kMaxUnixTicks) {
        throw std::out_of_range(std::string("GMTimeUtils: ") + what + " " + std::to_string(value) +
                                " is outside the calendar's range");
    }
    return ticks;
}

// Turns whatever standard exception the parser throws into an invalid_argument that quotes the
// text, so callers have one type to expect for a malformed number.
std::int64_t ParseInt64(std::string_view text, const char* what) {
    try {
        return StringUtils::ParseValue<std::int64_t>(text);
    } catch (const std::exception&) {
        throw std::invalid_argument(std::string("GMTimeUtils: '") + std::string(text) +
                                    "' is not " + what);
    }
}

// Reads a run of digits of the given length range as a number; false when there is none.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t minDigits,
                std::size_t maxDigits, int& value) {
    std::size_t n = 0;
    value = 0;
    // Stopping at maxDigits leaves surplus digits in the text, where the separator expected next
    // fails to match: "20245-" reads 2024 and then meets 5 instead of the dash. With at most four
    // digits asked for here, value cannot overflow.
    while (pos < text.size() && n < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++n;
    }
    return n >= minDigits;
}

// On a mismatch pos stays where it was.
bool ReadChar(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// "yyyy-M-d H:m:s" with an optional " fff"; strict makes every field two digits and the
// milliseconds required.
std::optional<GMDateTime> ParseDateTimeText(std::string_view text, bool strict) {
    // The year needs four digits in both modes. Loose mode takes "2024-1-5 7:03:09", while strict
    // mode wants "2024-01-05 07:03:09 123".
    const std::size_t shortMin = strict ? 2 : 1;
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    if (!ReadDigits(text, pos, 4, 4, year) || !ReadChar(text, pos, '-') ||
        !ReadDigits(text, pos, shortMin, 2, month) || !ReadChar(text, pos, '-') ||
        !ReadDigits(text, pos, shortMin, 2, day) || !ReadChar(text, pos, ' ') ||
        !ReadDigits(text, pos, shortMin, 2, hour) || !ReadChar(text, pos, ':') ||
        !ReadDigits(text, pos, shortMin, 2, minute) || !ReadChar(text, pos, ':') ||
        !ReadDigits(text, pos, shortMin, 2, second)) {
        return std::nullopt;
    }
    // In loose mode whatever follows the seconds has to be a space and exactly three digits, so
    // "7:03:09 5" is refused rather than read as 5 milliseconds.
    if (pos < text.size() || strict) {
        if (!ReadChar(text, pos, ' ') || !ReadDigits(text, pos, 3, 3, millis)) {
            return std::nullopt;
        }
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    // FromCalendar does the range checks, so a well-formed but impossible date such as 2023-02-29
    // comes back as nullopt, like a malformed one.
    try {
        return GMDateTime::FromCalendar(year, month, day, hour, minute, second, millis);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace

// --- GMDateTime ---------------------------------------------------------------------------------

GMDateTime GMDateTime::FromUnixTicks(std::int64_t unixTicks) {
    if (unixTicks < kMinUnixTicks || unixTicks > kMaxUnixTicks) {
        throw std::out_of_range("GMDateTime: " + std::to_string(unixTicks) +
                                " ticks are outside the calendar's range");
    }
    return GMDateTime(unixTicks);
}

GMDateTime GMDateTime::FromCalendar(int year, int month, int day, int hour, int minute, int second,
                                    int millisecond) {
    // The order matters: month is tested before DaysInMonth uses it as an index. Second 60 is
    // refused, so leap seconds cannot be expressed.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
        char text[64];
        std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d %d", year, month, day, hour, minute,
                      second, millisecond);
        throw std::out_of_range(std::string("GMDateTime: ") + text + " is not a date and time");
    }
    // Fields that passed the checks give a time inside the calendar's range, and the products fit
    // 64 bits, so the private constructor is used without a second range test.
    const std::int64_t seconds =
        DaysFromCivil(year, month, day) * 86'400 + hour * 3600 + minute * 60 + second;
    return GMDateTime(seconds * kTicksPerSecond + millisecond * kTicksPerMillisecond -
                      kOffsetTicks);
}

// Rounds down, so half a second before the epoch is -1, not 0.
std::int64_t GMDateTime::UnixSeconds() const {
    return FloorDiv(m_UnixTicks, kTicksPerSecond);
}

std::int64_t GMDateTime::UnixMillis() const {
    return FloorDiv(m_UnixTicks, kTicksPerMillisecond);
}

// Calendar fields come from the local ticks: 1969-12-31 16:00 UTC is already 1970 in UTC+8.
int GMDateTime::Year() const {
    return static_cast<int>(CivilFromDays(FloorDiv(LocalTicks(), kTicksPerDay)).year);
}

int GMDateTime::Month() const {
    return CivilFromDays(FloorDiv(LocalTicks(), kTicksPerDay)).month;
}

int GMDateTime::Day() const {
    return CivilFromDays(FloorDiv(LocalTicks(), kTicksPerDay)).day;
}

namespace {
// Ticks since local midnight. Flooring keeps the result from 0 up to just under one day even
// before 1970, which Hour, Minute and Second rely on.
std::int64_t TicksOfDay(std::int64_t localTicks) {
    return localTicks - FloorDiv(localTicks, GMDateTime::kTicksPerDay) * GMDateTime::kTicksPerDay;
}
}  // namespace

int GMDateTime::Hour() const {
    return static_cast<int>(TicksOfDay(LocalTicks()) / (3600 * kTicksPerSecond));
}

// The quotient is minutes since midnight: 13:45 gives 825, and 825 % 60 is 45.
int GMDateTime::Minute() const {
    return static_cast<int>(TicksOfDay(LocalTicks()) / (60 * kTicksPerSecond) % 60);
}

int GMDateTime::Second() const {
    return static_cast<int>(TicksOfDay(LocalTicks()) / kTicksPerSecond % 60);
}

int GMDateTime::Millisecond() const {
    return TicksOfSecond() / kTicksPerMillisecond;
}

int GMDateTime::TicksOfSecond() const {
    return static_cast<int>(TicksOfDay(LocalTicks()) % kTicksPerSecond);
}

// Midnight of the UTC+8 day. The time of day is measured on local ticks but taken off the UTC
// ticks, so the result stays in the stored form.
GMDateTime GMDateTime::Date() const {
    return GMDateTime(m_UnixTicks - TicksOfDay(LocalTicks()));
}

// Cuts the fraction without rounding: 23:59:59.9 becomes 23:59:59 of the same day.
GMDateTime GMDateTime::WholeSeconds() const {
    return GMDateTime(m_UnixTicks - (TicksOfDay(LocalTicks()) % kTicksPerSecond));
}

// Two limits apply: the sum must fit 64 bits, and FromUnixTicks then holds it to the calendar.
// AddSeconds and AddMilliseconds check their own multiplication and end here, so all three throw
// out_of_range and leave this object unchanged.
GMDateTime GMDateTime::AddTicks(std::int64_t ticks) const {
    std::int64_t result = 0;
    if (__builtin_add_overflow(m_UnixTicks, ticks, &result)) {
        throw std::out_of_range("GMDateTime: adding " + std::to_string(ticks) +
                                " ticks leaves the calendar's range");
    }
    return FromUnixTicks(result);
}

GMDateTime GMDateTime::AddSeconds(std::int64_t seconds) const {
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(seconds, kTicksPerSecond, &ticks)) {
        throw std::out_of_range("GMDateTime: " + std::to_string(seconds) +
                                " seconds leave the calendar's range");
    }
    return AddTicks(ticks);
}

GMDateTime GMDateTime::AddMilliseconds(std::int64_t millis) const {
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(millis, kTicksPerMillisecond, &ticks)) {
        throw std::out_of_range("GMDateTime: " + std::to_string(millis) +
                                " milliseconds leave the calendar's range");
    }
    return AddTicks(ticks);
}

std::int64_t GMDateTime::TicksSince(GMDateTime other) const {
    // Both lie within the calendar's range, so the difference cannot overflow.
    return m_UnixTicks - other.m_UnixTicks;
}

// --- Clock state --------------------------------------------------------------------------------

struct GMTimeUtils::State {
    MonotonicNow monotonicNow;
    std::chrono::nanoseconds monotonicStart{0};  // monotonic reading at start-up
    std::int64_t startTicks = 0;                 // mStartTime: machine UTC at start, Unix ticks
    std::int64_t netTicks = 0;                   // mNetTime: server time, Unix ticks; 0 until known
    std::chrono::nanoseconds checkSinceStart{0};  // m_CheckTimeSinceStart: when the base was taken
    bool isNetTime = false;

    // Empty functions select the real clocks.
    State() { Start({}, {}); }

    // Takes a fresh base and forgets any server time. The wall clock is read once and not kept, so
    // changing the machine's clock while the game runs does not move the game's time.
    void Start(MonotonicNow mono, WallClockNow wall) {
        if (!mono) {
            mono = [] { return std::chrono::steady_clock::now().time_since_epoch(); };
        }
        if (!wall) {
            wall = [] {
                // Converts to the 100-nanosecond ticks used throughout, whatever the resolution of
                // system_clock.
                return std::chrono::duration_cast<
                           std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                           std::chrono::system_clock::now().time_since_epoch())
                    .count();
            };
        }
        monotonicNow = std::move(mono);
        monotonicStart = monotonicNow();
        startTicks = wall();
        netTicks = 0;
        isNetTime = false;
        checkSinceStart = std::chrono::nanoseconds{0};
    }
};

// Built on first use, so start-up here means the first call that touches the clock, or the latest
// Reset.
GMTimeUtils::State& GMTimeUtils::GetState() {
    static State state;
    return state;
}

std::chrono::nanoseconds GMTimeUtils::MonotonicSinceStart() {
    State& s = GetState();
    return s.monotonicNow() - s.monotonicStart;
}

// The base is only half of the time: the monotonic time since checkSinceStart has to be added.
std::int64_t GMTimeUtils::BaseTicks() {
    const State& s = GetState();
    return s.isNetTime ? s.netTicks : s.startTicks;
}

bool GMTimeUtils::IsNetTime() {
    return GetState().isNetTime;
}

void GMTimeUtils::SetNetTime(std::int64_t netTime) {
    // Converted before the state is touched, so a value that throws leaves the previous clock
    // running.
    const std::int64_t ticks = CheckedTicks(netTime, GMDateTime::kTicksPerSecond, "server time");
    State& s = GetState();
    s.netTicks = ticks;
    // The base and the moment it was taken must change together. If the old moment stayed, the
    // time elapsed before the server's answer would be added again.
    s.checkSinceStart = MonotonicSinceStart();
    s.isNetTime = true;
}

bool GMTimeUtils::SetNetTimeFromText(std::string_view netTimeText) {
    try {
        const std::int64_t seconds = StringUtils::ParseValue<std::int64_t>(netTimeText);
        // The window is half open: the earliest value is accepted and the latest refused.
        if (seconds < kEarliestServerTime || seconds >= kLatestServerTime) {
            // Every daily rule and every stored date would follow a clock set there, and the
            // next true time would then look like a jump into the past.
            fw::Log::Warning("The server's time '" + std::string(netTimeText) +
                             "' is not a time a server can have; the clock is unchanged.");
            return false;
        }
        SetNetTime(seconds);
        return true;
    } catch (const std::exception&) {
        fw::Log::Warning("The server's time '" + std::string(netTimeText) +
                         "' is not a Unix time in seconds; the clock is unchanged.");
        return false;
    }
}

GMDateTime GMTimeUtils::CurrentNetTime() {
    // With server time 1,700,000,000 set 5 s after start, a call at 8 s finds 3 s elapsed and
    // returns 1,700,000,003. Until a server time is known checkSinceStart is 0, so the whole run
    // is added to the start time. Dividing by 100 turns nanoseconds into ticks.
    const std::chrono::nanoseconds elapsed = MonotonicSinceStart() - GetState().checkSinceStart;
    return GMDateTime::FromUnixTicks(BaseTicks() + elapsed.count() / 100);
}

std::int64_t GMTimeUtils::CurrentTimeMillis() {
    const std::chrono::nanoseconds elapsed = MonotonicSinceStart() - GetState().checkSinceStart;
    // Both parts are cut to whole milliseconds before they are added, so the sum can be 1 below
    // CurrentNetTime().UnixMillis(). There is no calendar check here, unlike in CurrentNetTime.
    return BaseTicks() / GMDateTime::kTicksPerMillisecond + elapsed.count() / 1'000'000;
}

void GMTimeUtils::InstallAsStringUtilsClock() {
    // The lambda holds no time of its own and asks the clock at each call, so a server time set
    // later takes effect there too.
    StringUtils::SetNowMillisProvider([] { return CurrentTimeMillis(); });
}

void GMTimeUtils::SetMonotonicNow(MonotonicNow now) {
    State& s = GetState();
    // Has to be read from the old clock before it is replaced, because it carries the elapsed time
    // over.
    const std::chrono::nanoseconds sinceStart = MonotonicSinceStart();
    if (!now) {
        now = [] { return std::chrono::steady_clock::now().time_since_epoch(); };
    }
    s.monotonicNow = std::move(now);
    // Shifts the start so that time neither jumps nor restarts: with 40 s elapsed and a new clock
    // reading 7 s, the start becomes -33 s and 7 - (-33) is again 40. The server time survives,
    // which it does not in Reset.
    s.monotonicStart = s.monotonicNow() - sinceStart;
}

void GMTimeUtils::Reset(MonotonicNow monotonicNow, WallClockNow wallClockNow) {
    GetState().Start(std::move(monotonicNow), std::move(wallClockNow));
}

// --- Calendar questions -------------------------------------------------------------------------

bool GMTimeUtils::IsSameDay(GMDateTime time1, GMDateTime time2) {
    // Days change at UTC+8 midnight, so 15:59 and 16:00 UTC of one date fall on different days.
    return time1.Date() == time2.Date();
}

bool GMTimeUtils::IsToday(GMDateTime time) {
    return IsSameDay(time, CurrentNetTime());
}

GMDateTime GMTimeUtils::GetDateTime(std::int64_t seconds) {
    return GMDateTime::FromUnixTicks(CheckedTicks(seconds, GMDateTime::kTicksPerSecond, "second"));
}

// Throws invalid_argument when the text is no number and out_of_range when the number lies outside
// the calendar.
GMDateTime GMTimeUtils::GetDateTime(std::string_view seconds) {
    return GetDateTime(ParseInt64(seconds, "a number of seconds"));
}

// Drops the milliseconds: 1999 gives second 1. MillisToDateTime keeps them.
GMDateTime GMTimeUtils::GetDateTimeM(std::int64_t millis) {
    return GetDateTime(millis / 1000);
}

GMDateTime GMTimeUtils::GetDateTimeM(std::string_view millis) {
    return GetDateTimeM(ParseInt64(millis, "a number of milliseconds"));
}

GMDateTime GMTimeUtils::MillisToDateTime(std::int64_t millis) {
    return GMDateTime::FromUnixTicks(
        CheckedTicks(millis, GMDateTime::kTicksPerMillisecond, "millisecond"));
}

// Does not throw on malformed text but falls back to BeiJingTime(). A parsed time loses its
// milliseconds.
GMDateTime GMTimeUtils::GetConvertIntDateTime(std::string_view text) {
    if (const std::optional<GMDateTime> time = TryParseDateTime(text)) {
        return time->WholeSeconds();
    }
    return BeiJingTime();
}

// --- The daily mark -----------------------------------------------------------------------------

bool GMTimeUtils::IsNewDay(bool setDayTime) {
    // Read without GetValue, which would store an empty mark.
    const GMDictionary* entry = GMDictionaryData::Instance().GetDictionary(kDayTimeKey);
    // A missing or empty mark counts as a new day. Otherwise the mark's day must equal today's, so
    // a mark from a later day also counts as new.
    const bool isNewDay =
        entry == nullptr || entry->mValue.empty() || !IsToday(GetConvertIntDateTime(entry->mValue));
    // The answer is fixed before the mark is overwritten. With setDayTime false the call is a pure
    // question and can be repeated; with true, a second call on the same day returns false.
    if (isNewDay && setDayTime) {
        SetDayTime();
    }
    return isNewDay;
}

void GMTimeUtils::SetDayTime() {
    // Written without milliseconds, a form TryParseDateTime accepts when IsNewDay reads it back.
    GMDictionaryData::Instance().SetValue(kDayTimeKey,
                                          std::string_view(FormatDateTime(CurrentNetTime())));
}

// True until a mark is stored, so it has to be asked before SetDayTime or IsNewDay(true) runs.
bool GMTimeUtils::IsFirstDay() {
    const GMDictionary* entry = GMDictionaryData::Instance().GetDictionary(kDayTimeKey);
    return entry == nullptr || entry->mValue.empty();
}

// --- Durations ----------------------------------------------------------------------------------

namespace {
// Gives the span functions a thrown error in place of an empty optional.
GMDateTime ParseMillisForm(std::string_view text) {
    const std::optional<GMDateTime> time = GMTimeUtils::TryParseDateTimeMillis(text);
    if (!time) {
        throw std::invalid_argument("GMTimeUtils: '" + std::string(text) +
                                    "' is not a date-time of the form yyyy-MM-dd HH:mm:ss fff");
    }
    return *time;
}
}  // namespace

std::string GMTimeUtils::GetDataTimeSpan(std::string_view text) {
    const GMDateTime then = ParseMillisForm(text);
    // Positive for a past time, negative for one still to come.
    return FormatDuration(CurrentNetTime().TicksSince(then));
}

double GMTimeUtils::GetTimeSpan(std::string_view text) {
    const GMDateTime then = ParseMillisForm(text);
    // Dividing as double keeps the fraction of a millisecond; the overload taking a number works
    // in whole milliseconds.
    return static_cast<double>(CurrentNetTime().TicksSince(then)) /
           static_cast<double>(GMDateTime::kTicksPerMillisecond);
}

double GMTimeUtils::GetTimeSpan(std::int64_t millis) {
    return static_cast<double>(CurrentTimeMillis() - millis);
}

// Writes [-][days.]hh:mm:ss[.fffffff]. 937,845,000,000 ticks are 93,784 s and 5,000,000 ticks
// over: 1 day leaves 7,384 s, so the text is "1.02:03:04.5000000". Zero days and a zero fraction
// are left out.
std::string GMTimeUtils::FormatDuration(std::int64_t ticks) {
    const bool negative = ticks < 0;
    // Magnitude as unsigned so that the most negative value has one too.
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(ticks)
                                             : static_cast<std::uint64_t>(ticks);
    const std::uint64_t perSecond = GMDateTime::kTicksPerSecond;
    const std::uint64_t totalSeconds = magnitude / perSecond;
    const std::uint64_t fraction = magnitude % perSecond;
    const std::uint64_t days = totalSeconds / 86'400;
    char text[64];
    // n is the write position for the next piece. The longest 64-bit duration needs fewer than 30
    // characters, so the remaining size stays positive.
    int n = std::snprintf(text, sizeof text, "%s", negative ? "-" : "");
    if (days != 0) {
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%llu.",
                           static_cast<unsigned long long>(days));
    }
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%02u:%02u:%02u",
                       static_cast<unsigned>(totalSeconds / 3600 % 24),
                       static_cast<unsigned>(totalSeconds / 60 % 60),
                       static_cast<unsigned>(totalSeconds % 60));
    if (fraction != 0) {
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ".%07u",
                      static_cast<unsigned>(fraction));
    }
    return text;
}

// --- Texts --------------------------------------------------------------------------------------

std::string GMTimeUtils::CurrentTime(bool showMillis) {
    return FormatDateTime(CurrentNetTime(), showMillis);
}

std::string GMTimeUtils::CurrentTime(std::int64_t millis, bool showMillis) {
    return FormatDateTime(GetDateTimeM(millis), showMillis);
}

std::string GMTimeUtils::GetShowTime(std::int64_t seconds, int type) {
    // Tested before seconds is converted, so another type gives an empty text even for a number
    // outside the calendar. The text overload parses first and throws on a malformed number
    // whatever the type.
    if (type != 1) {
        return "";
    }
    const GMDateTime time = GetDateTime(seconds);
    // Month and day are not padded: "2024.1.5".
    return std::to_string(time.Year()) + "." + std::to_string(time.Month()) + "." +
           std::to_string(time.Day());
}

std::string GMTimeUtils::GetShowTime(std::string_view seconds, int type) {
    return GetShowTime(ParseInt64(seconds, "a number of seconds"), type);
}

// The result can be parsed again: by TryParseDateTime in either form, and by
// TryParseDateTimeMillis when showMillis is true. Ticks below a millisecond are lost on the way.
std::string GMTimeUtils::FormatDateTime(GMDateTime time, bool showMillis) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.Year(), time.Month(),
                  time.Day(), time.Hour(), time.Minute(), time.Second());
    std::string result = text;
    if (showMillis) {
        std::snprintf(text, sizeof text, " %03d", time.Millisecond());
        result += text;
    }
    return result;
}

std::optional<GMDateTime> GMTimeUtils::TryParseDateTime(std::string_view text) {
    return ParseDateTimeText(text, false);
}

std::optional<GMDateTime> GMTimeUtils::TryParseDateTimeMillis(std::string_view text) {
    return ParseDateTimeText(text, true);
}

}  // namespace tavrik
