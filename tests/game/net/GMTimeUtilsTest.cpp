/*
 * Checks the game clock: which time it shows before and after a server answer, how it turns Unix
 * numbers and stored text into UTC+8 calendar values, and how it decides that a new day has begun.
 * The fixture replaces both time sources with lambdas over its own members, so a test moves time
 * by adding to m_Monotonic or by calling Restart. The clock, the dictionary store and the settings
 * entry are process-wide state, which the constructor sets up and the destructor resets. Tests
 * that loop over kZones also change TZ, since calendar answers must not depend on the machine's
 * zone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/log/Log.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"
#include "game/config/GMDictionaryData.h"
#include "game/net/GMTimeUtils.h"
#include "game/shell/GameEntryBase.h"
#include "game/util/StringUtils.h"

namespace {

using tavrik::GMDateTime;
using tavrik::GMTimeUtils;
using namespace std::chrono_literals;

// Ticks are 100 ns long, so Unix seconds are multiplied by this before they go to Restart, which
// takes ticks.
constexpr std::int64_t kTicksPerSecond = GMDateTime::kTicksPerSecond;
// 2023-11-14 22:13:20 UTC = 2023-11-15 06:13:20 in UTC+8.
constexpr std::int64_t kPhoneUnixSeconds = 1'700'000'000;

// Sets TZ for its lifetime, so calendar answers can be checked under several machine zones.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The old value is copied into a std::string because setenv may overwrite or free the
        // buffer that getenv points to.
        if (const char* old = std::getenv("TZ")) {
            m_Old = old;
        }
        setenv("TZ", zone, 1);
        // The C library caches the zone, so tzset must follow the change of TZ for local-time
        // calls to see it.
        tzset();
    }
    ~ScopedTimeZone() {
        // A TZ that was unset has to be unset again: an empty TZ is a setting of its own, which is
        // why m_Old is an optional and not a plain string.
        if (m_Old) {
            setenv("TZ", m_Old->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    // A copy would restore TZ a second time, possibly after another scope had set it.
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_Old;
};

// These zones lie on both sides of UTC+8 and on different dates at the test instant: 2023-11-14
// 22:13:20 UTC is 14:13:20 of the 14th in Los Angeles but 12:13:20 of the 15th on Kiritimati.
const std::vector<const char*> kZones = {"America/Los_Angeles", "Asia/Tokyo", "UTC",
                                         "Pacific/Kiritimati", "Europe/London"};

// The game clock on a hand-driven monotonic source and a fixed phone clock, with a settings
// store for "DayTime".
class GMTimeUtilsTest : public ::testing::Test {
protected:
    // The setting component is built on the in-memory database, so nothing reaches the disk and
    // each test starts without a stored "DayTime".
    GMTimeUtilsTest() : m_Db(fw::SettingsDatabaseDef{":memory:", false}), m_Setting(m_Db) {
        tavrik::GameEntryBase::Init();
        tavrik::GameEntryBase::Setting() = &m_Setting;
        tavrik::GMDictionaryData::Reset();
        Restart(kPhoneUnixSeconds * kTicksPerSecond);
    }
    ~GMTimeUtilsTest() override {
        // The clock's lambdas capture this, so they are replaced here, while the members they read
        // still exist.
        GMTimeUtils::Reset();
        tavrik::StringUtils::Reset();
        tavrik::GMDictionaryData::Reset();
        tavrik::GameEntryBase::Init();
    }

    // Starts the clock over with the phone's clock reading phoneTicks (Unix, 100 ns).
    void Restart(std::int64_t phoneTicks) {
        // Set before Reset, so that the start-up reading of the phone's clock sees the new value.
        m_PhoneTicks = phoneTicks;
        GMTimeUtils::Reset([this] { return m_Monotonic; }, [this] { return m_PhoneTicks; });
    }

    std::chrono::nanoseconds m_Monotonic{123'456'789'000};  // arbitrary origin
    // In ticks since the Unix epoch, changed through Restart or directly by a test.
    std::int64_t m_PhoneTicks = 0;
    // Must stay declared before m_Setting, which is constructed from it and has to be destroyed
    // first.
    fw::SettingsDatabase m_Db;
    fw::SettingComponent m_Setting;
};

TEST_F(GMTimeUtilsTest, BeforeTheServerAnswersTheClockIsThePhonesUtcPlusEightInEveryZone) {
    for (const char* zone : kZones) {
        SCOPED_TRACE(zone);
        ScopedTimeZone tz(zone);
        // Restarting inside the zone's scope makes the start-up reading happen under that zone
        // too.
        Restart(kPhoneUnixSeconds * kTicksPerSecond);
        EXPECT_FALSE(GMTimeUtils::IsNetTime());
        const GMDateTime now = GMTimeUtils::CurrentNetTime();
        EXPECT_EQ(GMTimeUtils::FormatDateTime(now), "2023-11-15 06:13:20");
        EXPECT_EQ(now.Year(), 2023);
        EXPECT_EQ(now.Month(), 11);
        EXPECT_EQ(now.Day(), 15);
        EXPECT_EQ(now.Hour(), 6);
        // The Unix value carries no eight-hour shift; UTC+8 shows up only in calendar fields and
        // text.
        EXPECT_EQ(GMTimeUtils::CurrentTimeMillis(), kPhoneUnixSeconds * 1000);
        EXPECT_EQ(GMTimeUtils::CurrentTime(false), "2023-11-15 06:13:20");
    }
}

TEST_F(GMTimeUtilsTest, TheDefaultPhoneClockIsTheSystemsUtcTime) {
    // Without arguments Reset drops the fixture's lambdas and goes back to the real clocks.
    GMTimeUtils::Reset();
    const std::int64_t before = std::time(nullptr);
    const std::int64_t clock = GMTimeUtils::CurrentNetTime().UnixSeconds();
    const std::int64_t after = std::time(nullptr);
    // Unix seconds, not shifted by the zone: between the two readings of time().
    EXPECT_LE(before, clock);
    // time() cuts to whole seconds and may read a coarser clock, so one second of slack is allowed
    // at the upper end.
    EXPECT_LE(clock, after + 1);
}

TEST_F(GMTimeUtilsTest, TheServersTimeCountsOnByMonotonicTimeOnly) {
    // If time since start-up were added to the server's answer, the next reading would be 600
    // seconds too high.
    m_Monotonic += 600s;  // the answer arrives ten minutes after start
    GMTimeUtils::SetNetTime(1'700'000'000);
    EXPECT_TRUE(GMTimeUtils::IsNetTime());
    EXPECT_EQ(GMTimeUtils::CurrentTimeMillis(), 1'700'000'000'000);

    // 2.5 seconds after the answer the clock reads 1'700'000'000'000 + 2'500 ms, which is 06:13:22
    // and 500 ms in UTC+8.
    m_Monotonic += 2500ms;
    EXPECT_EQ(GMTimeUtils::CurrentTimeMillis(), 1'700'000'002'500);
    EXPECT_EQ(GMTimeUtils::FormatDateTime(GMTimeUtils::CurrentNetTime(), true),
              "2023-11-15 06:13:22 500");
    EXPECT_EQ(GMTimeUtils::CurrentTime(true), "2023-11-15 06:13:22 500");

    // Moving the phone's clock changes nothing: it is read only at start-up.
    m_PhoneTicks += 86'400 * kTicksPerSecond;
    EXPECT_EQ(GMTimeUtils::CurrentTimeMillis(), 1'700'000'002'500);

    // A new source carries the elapsed time over.
    std::chrono::nanoseconds other{5s};
    // The new source reads 5 s where the old one had passed 725 s. The clock must therefore take a
    // new origin at the switch, or it would jump back by about twelve minutes.
    GMTimeUtils::SetMonotonicNow([&other] { return other; });
    EXPECT_EQ(GMTimeUtils::CurrentTimeMillis(), 1'700'000'002'500);
    other += 1ms;
    EXPECT_EQ(GMTimeUtils::CurrentTimeMillis(), 1'700'000'002'501);
    // The lambda refers to the local variable other, so it has to be dropped before this scope
    // ends.
    GMTimeUtils::SetMonotonicNow({});
}

TEST_F(GMTimeUtilsTest, AServerTimeThatIsNotANumberOrNotPlausibleLeavesTheClockAlone) {
    int warnings = 0;
    // Counts warnings alone, so other log levels do not disturb the total checked below.
    const int sink = fw::Log::AddSink([&](fw::LogLevel level, std::string_view) {
        warnings += level == fw::LogLevel::Warning ? 1 : 0;
    });
    // The first four texts are not whole numbers and the fifth does not fit 64 bits. The rest are
    // numbers outside the accepted range, which runs from 946684800 (start of 2000 UTC) up to but
    // not including 4102444800 (start of 2100 UTC).
    for (const char* text : {"", "abc", "17e8", "1.5", "99999999999999999999", "-1000", "0",
                             "946684799", "4102444800", "253402300799"}) {
        EXPECT_FALSE(GMTimeUtils::SetNetTimeFromText(text)) << text;
    }
    // One warning for each of the ten refused texts.
    EXPECT_EQ(warnings, 10);
    EXPECT_FALSE(GMTimeUtils::IsNetTime());
    EXPECT_EQ(GMTimeUtils::CurrentTimeMillis(), kPhoneUnixSeconds * 1000);
    // 2^62 seconds cannot be expressed in 64-bit ticks. The numeric call throws where the text
    // call returns false, and the clock must stay unchanged in both cases.
    EXPECT_THROW(GMTimeUtils::SetNetTime(std::int64_t{1} << 62), std::out_of_range);
    EXPECT_FALSE(GMTimeUtils::IsNetTime());
    // Both edges of the range are accepted, and a later answer replaces an earlier one even when
    // it lies further back: 1600000000 wins over 4102444799.
    EXPECT_TRUE(GMTimeUtils::SetNetTimeFromText("946684800"));
    EXPECT_TRUE(GMTimeUtils::SetNetTimeFromText("4102444799"));
    EXPECT_TRUE(GMTimeUtils::SetNetTimeFromText("1600000000"));
    EXPECT_EQ(GMTimeUtils::CurrentTimeMillis(), 1'600'000'000'000);
    // The sink refers to the local counter, so it must go before the counter does.
    fw::Log::RemoveSink(sink);
}

TEST_F(GMTimeUtilsTest, DaysChangeAtMidnightOfUtcPlusEightInEveryZone) {
    // Unix seconds and whether each pair falls on one day of the game calendar.
    struct Case {
        std::int64_t a;
        std::int64_t b;
        bool sameDay;
    };
    // Derived from the phone time: 06:13:20 is 22'400 seconds after midnight, and 1'700'000'000 -
    // 22'400 = 1'699'977'600.
    const std::int64_t midnight = 1'699'977'600;  // 2023-11-15 00:00:00 UTC+8 (16:00 UTC)
    const std::vector<Case> cases = {
        {midnight - 1, midnight, false},                // 23:59:59 and the next 00:00:00
        {midnight, midnight + 86'399, true},            // 00:00:00 and 23:59:59 of one day
        {midnight + 86'399, midnight + 86'400, false},  // and the next midnight
        {midnight + 8 * 3600 - 1, midnight, true},      // 23:59:59 UTC is still the 15th
    };
    for (const char* zone : kZones) {
        SCOPED_TRACE(zone);
        ScopedTimeZone tz(zone);
        for (const Case& c : cases) {
            EXPECT_EQ(GMTimeUtils::IsSameDay(GMTimeUtils::GetDateTime(c.a),
                                             GMTimeUtils::GetDateTime(c.b)),
                      c.sameDay)
                << c.a << " " << c.b;
        }
        EXPECT_EQ(GMTimeUtils::FormatDateTime(GMTimeUtils::GetDateTime(midnight - 1)),
                  "2023-11-14 23:59:59");
        // Starts in the last second of the 15th, so one monotonic second is enough to make the
        // same stamp belong to yesterday. m_Monotonic keeps growing from zone to zone, which does
        // no harm because Restart takes a new origin.
        Restart((midnight + 86'399) * kTicksPerSecond);
        EXPECT_TRUE(GMTimeUtils::IsToday(GMTimeUtils::GetDateTime(midnight)));
        m_Monotonic += 1s;
        EXPECT_FALSE(GMTimeUtils::IsToday(GMTimeUtils::GetDateTime(midnight)));
    }
}

TEST_F(GMTimeUtilsTest, ConversionsFromUnixNumbers) {
    // BeiJingTime is the Unix epoch seen in UTC+8, hence eight o'clock and not midnight.
    EXPECT_EQ(GMTimeUtils::FormatDateTime(GMTimeUtils::BeiJingTime()), "1970-01-01 08:00:00");
    EXPECT_EQ(GMTimeUtils::FormatDateTime(GMTimeUtils::GetDateTimeM(1999), true),
              "1970-01-01 08:00:01 000");  // integer division by 1000
    EXPECT_EQ(GMTimeUtils::GetDateTimeM(std::string_view("1999")), GMTimeUtils::GetDateTime(1));
    // Unlike GetDateTimeM, this conversion keeps the 999 ms.
    EXPECT_EQ(GMTimeUtils::FormatDateTime(GMTimeUtils::MillisToDateTime(1999), true),
              "1970-01-01 08:00:01 999");
    // -28800 seconds is eight hours before the epoch, exactly 1970-01-01 00:00:00 in UTC+8, so
    // negative numbers are valid input.
    EXPECT_EQ(GMTimeUtils::GetDateTime(std::string_view("-28800")).Hour(), 0);
    // The number is cut to whole seconds first, so the millisecond field reads 000 although 500 ms
    // were passed in.
    EXPECT_EQ(GMTimeUtils::CurrentTime(1'700'000'002'500, true), "2023-11-15 06:13:22 000");
    // Bad digits and overflow are told apart by the exception type.
    EXPECT_THROW(GMTimeUtils::GetDateTime(std::string_view("12x")), std::invalid_argument);
    EXPECT_THROW(GMTimeUtils::GetDateTime(std::int64_t{1} << 60), std::out_of_range);

    // Form 1 prints year, month and day without leading zeros; the other forms tried here, 0 and
    // 2, give empty text.
    EXPECT_EQ(GMTimeUtils::GetShowTime(0, 1), "1970.1.1");
    EXPECT_EQ(GMTimeUtils::GetShowTime(0, 2), "");
    EXPECT_EQ(GMTimeUtils::GetShowTime(std::string_view("1700000000"), 1), "2023.11.15");
    EXPECT_EQ(GMTimeUtils::GetShowTime(std::string_view("0"), 0), "");
}

TEST_F(GMTimeUtilsTest, TheStoredTextFormReadsBackToTheSameInstant) {
    // Covers the epoch, a leap day, the first and last representable years, a time with
    // milliseconds and one before 1970.
    const std::vector<GMDateTime> times = {
        GMTimeUtils::BeiJingTime(),
        GMTimeUtils::GetDateTime(kPhoneUnixSeconds),
        GMDateTime::FromCalendar(2024, 2, 29, 23, 59, 59),
        GMDateTime::FromCalendar(1, 1, 1),
        GMDateTime::FromCalendar(9999, 12, 31, 23, 59, 59, 999),
        GMTimeUtils::GetDateTime(-1'234'567'890),
    };
    for (const char* zone : kZones) {
        ScopedTimeZone tz(zone);
        for (const GMDateTime& time : times) {
            const std::string text = GMTimeUtils::FormatDateTime(time);
            SCOPED_TRACE(std::string(zone) + " " + text);
            // The short form drops milliseconds, so 9999-12-31 23:59:59.999 comes back as
            // 23:59:59.
            EXPECT_EQ(GMTimeUtils::TryParseDateTime(text), time.WholeSeconds());
            EXPECT_EQ(GMTimeUtils::FormatDateTime(*GMTimeUtils::TryParseDateTime(text)), text);
            const std::string withMillis = GMTimeUtils::FormatDateTime(time, true);
            // Takes off whatever is finer than a millisecond, since the text cannot hold it. For
            // the times listed here that remainder is 0.
            EXPECT_EQ(GMTimeUtils::TryParseDateTimeMillis(withMillis),
                      time.AddTicks(-(time.TicksOfSecond() % GMDateTime::kTicksPerMillisecond)));
        }
    }
    // The short form accepts fields of one digit when reading.
    EXPECT_EQ(GMTimeUtils::TryParseDateTime("2023-1-5 3:04:05"),
              GMDateTime::FromCalendar(2023, 1, 5, 3, 4, 5));
    // Among these, 2023 has no 29 February, hour 24 and year 0 are out of range, and a trailing
    // character or a leading sign spoils an otherwise good text.
    for (const char* bad :
         {"", "abc", "2023-02-29 00:00:00", "2023-13-01 00:00:00", "2023-01-01 24:00:00",
          "2023-11-15T06:13:20", "2023-11-15 06:13:20 5", "2023-11-15 06:13:20 ",
          "0000-01-01 00:00:00", "+2023-11-15 06:13:20"}) {
        EXPECT_EQ(GMTimeUtils::TryParseDateTime(bad), std::nullopt) << bad;
        // This reader reports no error: unreadable text becomes the epoch, which a caller cannot
        // tell from a stored epoch.
        EXPECT_EQ(GMTimeUtils::GetConvertIntDateTime(bad), GMTimeUtils::BeiJingTime()) << bad;
    }
    // The strict form wants two-digit fields and the milliseconds.
    EXPECT_EQ(GMTimeUtils::TryParseDateTimeMillis("2023-11-15 06:13:20"), std::nullopt);
    EXPECT_EQ(GMTimeUtils::TryParseDateTimeMillis("2023-1-15 06:13:20 000"), std::nullopt);
    // GetConvertIntDateTime cuts to whole seconds.
    EXPECT_EQ(GMTimeUtils::GetConvertIntDateTime("2023-11-15 06:13:20 999"),
              GMTimeUtils::GetDateTime(kPhoneUnixSeconds));
}

TEST_F(GMTimeUtilsTest, DurationsSinceAStampedTime) {
    // Now is 2023-11-15 06:13:20.000.
    EXPECT_EQ(GMTimeUtils::GetDataTimeSpan("2023-11-14 04:10:15 500"), "1.02:03:04.5000000");
    EXPECT_EQ(GMTimeUtils::GetDataTimeSpan("2023-11-15 06:13:20 000"), "00:00:00");
    // A stamp one second in the future gives a leading minus. The fraction is left out when it is
    // zero and has seven digits, one per tick place, when it is not.
    EXPECT_EQ(GMTimeUtils::GetDataTimeSpan("2023-11-15 06:13:21 000"), "-00:00:01");
    // The number form is in milliseconds: 06:13:20.000 minus 06:13:19.250 is 750.
    EXPECT_DOUBLE_EQ(GMTimeUtils::GetTimeSpan(std::string_view("2023-11-15 06:13:19 250")), 750.0);
    EXPECT_THROW(GMTimeUtils::GetDataTimeSpan("2023-11-15 06:13:19"), std::invalid_argument);
    EXPECT_THROW(GMTimeUtils::GetTimeSpan(std::string_view("yesterday")), std::invalid_argument);
    EXPECT_DOUBLE_EQ(GMTimeUtils::GetTimeSpan(kPhoneUnixSeconds * 1000 - 42), 42.0);
    // Two days and one tick: the sign applies to the whole duration, and the single tick is the
    // last of the seven digits.
    EXPECT_EQ(GMTimeUtils::FormatDuration(-(2 * GMDateTime::kTicksPerDay + 1)),
              "-2.00:00:00.0000001");
}

TEST_F(GMTimeUtilsTest, TheDailyMarkIsWrittenOnlyWhenAsked) {
    // With no mark stored, today counts both as the first day and as a new one.
    EXPECT_TRUE(GMTimeUtils::IsFirstDay());
    EXPECT_TRUE(GMTimeUtils::IsNewDay(false));
    tavrik::GMDictionaryData& store = tavrik::GMDictionaryData::Instance();
    EXPECT_EQ(store.GetDictionary("DayTime"), nullptr);  // nothing written, not even ""

    EXPECT_TRUE(GMTimeUtils::IsNewDay(true));
    ASSERT_NE(store.GetDictionary("DayTime"), nullptr);
    EXPECT_EQ(store.GetDictionary("DayTime")->Value(), "2023-11-15 06:13:20");
    // The mark has also been passed on to the settings store, inside the JSON kept for
    // GMDictionaryData.
    EXPECT_NE(m_Setting.GetObjectJson("GMDictionaryData")->find("2023-11-15 06:13:20"),
              std::string::npos);
    EXPECT_FALSE(GMTimeUtils::IsFirstDay());
    m_Monotonic += 10h;
    // Asking to write has no effect on the day already marked, so the stored time remains that of
    // the day's first call.
    EXPECT_FALSE(GMTimeUtils::IsNewDay(true));  // 16:13:20, same day
    EXPECT_EQ(store.GetDictionary("DayTime")->Value(), "2023-11-15 06:13:20");

    m_Monotonic += 8h;  // 00:13:20 of the 16th
    // The question alone leaves the old mark in place, so the next call still sees a new day.
    EXPECT_TRUE(GMTimeUtils::IsNewDay(false));
    EXPECT_EQ(store.GetDictionary("DayTime")->Value(), "2023-11-15 06:13:20");
    EXPECT_TRUE(GMTimeUtils::IsNewDay(true));
    EXPECT_EQ(store.GetDictionary("DayTime")->Value(), "2023-11-16 00:13:20");

    store.SetValue("DayTime", "garbage");  // unreadable counts as another day
    EXPECT_TRUE(GMTimeUtils::IsNewDay(false));
}

TEST_F(GMTimeUtilsTest, CountdownTextsRunOnTheGameClock) {
    // The fixture's destructor undoes this through StringUtils::Reset.
    GMTimeUtils::InstallAsStringUtilsClock();
    // 06:13:20 now: 17:46:40 left until midnight of UTC+8.
    EXPECT_EQ(tavrik::StringUtils::GetSurplusTime(1, false), "17:46:40");
    const std::int64_t end = GMTimeUtils::CurrentTimeMillis() + 3'725'000;
    // Moves exactly to the end time; with nothing left, the text is empty and not "00:00:00".
    m_Monotonic += 3725s;
    EXPECT_EQ(tavrik::StringUtils::GetSurplusTime(end, false), "");
}

}  // namespace
