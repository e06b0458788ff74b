#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// A point in time, to 100 ns, read on the game's calendar: UTC+8 (China Standard Time, no
// daylight saving), whatever the machine's time zone. It holds the instant (ticks since the Unix
// epoch); the calendar fields are the wall-clock reading in UTC+8. The range is that of the
// calendar texts, 0001-01-01 00:00:00 to 9999-12-31 23:59:59.9999999 in UTC+8; operations that
// would leave it throw std::out_of_range.
class GMDateTime {
public:
    static constexpr std::int64_t kTicksPerMillisecond = 10'000;
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    // Offset of the game calendar from UTC.
    static constexpr std::int64_t kUtcOffsetSeconds = 8 * 3600;

    // The Unix epoch, which reads 1970-01-01 08:00:00.
    constexpr GMDateTime() = default;
    // The instant unixTicks (100 ns since 1970-01-01 00:00:00 UTC).
    static GMDateTime FromUnixTicks(std::int64_t unixTicks);
    // The instant whose UTC+8 reading is the given date and time; throws std::out_of_range for
    // a field out of its range (month 13, 30 February, hour 24...).
    static GMDateTime FromCalendar(int year, int month, int day, int hour = 0, int minute = 0,
                                   int second = 0, int millisecond = 0);

    std::int64_t UnixTicks() const { return m_UnixTicks; }
    // Whole seconds / milliseconds since the Unix epoch, rounded towards minus infinity.
    std::int64_t UnixSeconds() const;
    std::int64_t UnixMillis() const;

    // Calendar fields in UTC+8.
    int Year() const;
    int Month() const;  // 1..12
    int Day() const;    // 1..31
    int Hour() const;   // 0..23
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    // 100 ns ticks within the second, 0..9 999 999.
    int TicksOfSecond() const;
    // Midnight (UTC+8) that starts this date-time's day.
    GMDateTime Date() const;
    // Cut to whole seconds (towards the past).
    GMDateTime WholeSeconds() const;

    // Later or earlier by ticks (100 ns), seconds or milliseconds.
    GMDateTime AddTicks(std::int64_t ticks) const;
    GMDateTime AddSeconds(std::int64_t seconds) const;
    GMDateTime AddMilliseconds(std::int64_t millis) const;
    // this minus other, in ticks.
    std::int64_t TicksSince(GMDateTime other) const;

    constexpr auto operator<=>(const GMDateTime&) const = default;

private:
    explicit constexpr GMDateTime(std::int64_t unixTicks) : m_UnixTicks(unixTicks) {}
    // Ticks since 1970-01-01 00:00:00 of the UTC+8 wall clock.
    std::int64_t LocalTicks() const { return m_UnixTicks + kUtcOffsetSeconds * kTicksPerSecond; }

    std::int64_t m_UnixTicks = 0;
};

// The game clock. Daily rules (sign-in, online rewards, daily counts) must not follow a clock
// the player can move, so the clock reads the machine's UTC time once, at start-up, switches to
// the server's time when the "time" command answers (SetNetTime), and from either base advances
// only by the monotonic real time since then. It is read as a date-time in UTC+8 for everything
// that depends on the day (CurrentNetTime) or as Unix milliseconds for time-outs and durations
// (CurrentTimeMillis).
//
// Stored date-times use one text form, "yyyy-MM-dd HH:mm:ss" in UTC+8 (FormatDateTime, read
// back by TryParseDateTime to the same instant), so records written by one build or machine read
// the same on any other. The longer form "yyyy-MM-dd HH:mm:ss fff" adds milliseconds.
//
// All operations are static and main-thread only. Both clock sources can be replaced for tests;
// Reset() restores them and starts the clock over.
class GMTimeUtils {
public:
    // Monotonic time since an arbitrary origin; only differences are used.
    using MonotonicNow = std::function<std::chrono::nanoseconds()>;
    // The machine's current UTC time in Unix ticks (100 ns), read once at start-up.
    using WallClockNow = std::function<std::int64_t()>;

    // The dictionary-store key of the day the daily rules last ran, "yyyy-MM-dd HH:mm:ss".
    static constexpr const char* kDayTimeKey = "DayTime";

    // --- Clock state --------------------------------------------------------------------------
    // Whether the server's time is known.
    static bool IsNetTime();
    // Sets the clock to the server's Unix time in whole seconds, counted from now. Throws
    // std::out_of_range (clock unchanged) for a time outside the calendar's range.
    static void SetNetTime(std::int64_t netTime);
    // For the "time" reply: its value text as decimal Unix seconds from kEarliestServerTime up
    // to (not including) kLatestServerTime. Anything else (not an int64, a time before 2000 or
    // from 2100 on) leaves the clock unchanged, logs a warning and returns false.
    static bool SetNetTimeFromText(std::string_view netTimeText);
    // 2000-01-01 00:00:00 UTC and 2100-01-01 00:00:00 UTC as Unix seconds: the times a server
    // reply may set the clock to.
    static constexpr std::int64_t kEarliestServerTime = 946'684'800;
    static constexpr std::int64_t kLatestServerTime = 4'102'444'800;
    // The calendar origin, 1970-01-01 08:00:00 (the Unix epoch in UTC+8).
    static GMDateTime BeiJingTime() { return GMDateTime(); }
    // Now on the game clock.
    static GMDateTime CurrentNetTime();
    // Now on the game clock in Unix milliseconds.
    static std::int64_t CurrentTimeMillis();
    // Hooks CurrentTimeMillis into StringUtils (countdown texts) as its clock.
    static void InstallAsStringUtilsClock();

    // --- Calendar questions -------------------------------------------------------------------
    // Same year, month and day in UTC+8 (time of day ignored).
    static bool IsSameDay(GMDateTime time1, GMDateTime time2);
    // IsSameDay(time, CurrentNetTime()).
    static bool IsToday(GMDateTime time);
    // The origin plus seconds. The text overload reads decimal seconds first and throws
    // std::invalid_argument for other text.
    static GMDateTime GetDateTime(std::int64_t seconds);
    static GMDateTime GetDateTime(std::string_view seconds);
    // GetDateTime(millis / 1000), integer division (1999 -> 08:00:01).
    static GMDateTime GetDateTimeM(std::int64_t millis);
    static GMDateTime GetDateTimeM(std::string_view millis);
    // The origin plus millis milliseconds.
    static GMDateTime MillisToDateTime(std::int64_t millis);
    // The date-time text read and cut to whole seconds; the origin (never today) for empty or
    // unreadable text.
    static GMDateTime GetConvertIntDateTime(std::string_view text);

    // --- The daily mark "DayTime" (dictionary store) ------------------------------------------
    // True when "DayTime" is empty or absent or not today; then, with setDayTime, also
    // SetDayTime(). Without setDayTime nothing is written.
    static bool IsNewDay(bool setDayTime);
    // Stores CurrentNetTime() as "yyyy-MM-dd HH:mm:ss" under "DayTime".
    static void SetDayTime();
    // Whether "DayTime" is empty or absent.
    static bool IsFirstDay();

    // --- Durations ----------------------------------------------------------------------------
    // CurrentNetTime() minus the "yyyy-MM-dd HH:mm:ss fff" text, as "[-][d.]hh:mm:ss[.fffffff]".
    // Throws std::invalid_argument for text of another form.
    static std::string GetDataTimeSpan(std::string_view text);
    // The same difference in milliseconds.
    static double GetTimeSpan(std::string_view text);
    // CurrentTimeMillis() - millis.
    static double GetTimeSpan(std::int64_t millis);
    // A duration in ticks as "[-][d.]hh:mm:ss[.fffffff]" (days only when not 0, the fraction only
    // when not 0).
    static std::string FormatDuration(std::int64_t ticks);

    // --- Texts --------------------------------------------------------------------------------
    // CurrentNetTime() as "yyyy-MM-dd HH:mm:ss fff" with showMillis, else "yyyy-MM-dd HH:mm:ss".
    static std::string CurrentTime(bool showMillis);
    // GetDateTimeM(millis) in the same forms.
    static std::string CurrentTime(std::int64_t millis, bool showMillis);
    // For type 1, "year.month.day" of GetDateTime(seconds) without leading zeros ("1970.1.1");
    // "" for any other type. The text overload reads decimal seconds first (std::invalid_argument
    // otherwise).
    static std::string GetShowTime(std::int64_t seconds, int type);
    static std::string GetShowTime(std::string_view seconds, int type);
    // time as "yyyy-MM-dd HH:mm:ss" (UTC+8), or with showMillis "yyyy-MM-dd HH:mm:ss fff".
    static std::string FormatDateTime(GMDateTime time, bool showMillis = false);
    // "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd HH:mm:ss fff" (month, day, hour, minute and second
    // may have one digit) as a date-time in UTC+8; nothing for any other text or an impossible
    // date.
    static std::optional<GMDateTime> TryParseDateTime(std::string_view text);
    // Exactly "yyyy-MM-dd HH:mm:ss fff"; nothing otherwise.
    static std::optional<GMDateTime> TryParseDateTimeMillis(std::string_view text);

    // --- Tests --------------------------------------------------------------------------------
    // Replaces the monotonic source (empty: std::chrono::steady_clock). The real time elapsed so
    // far is carried over, so the clock does not jump.
    static void SetMonotonicNow(MonotonicNow now);
    // Installs the sources (empty: steady_clock and system_clock) and starts the clock over as at
    // start-up: the wall clock's UTC time as base, no server time, nothing elapsed.
    static void Reset(MonotonicNow monotonicNow = {}, WallClockNow wallClockNow = {});

private:
    struct State;
    static State& GetState();
    static std::chrono::nanoseconds MonotonicSinceStart();
    static std::int64_t BaseTicks();
};

}  // namespace tavrik
