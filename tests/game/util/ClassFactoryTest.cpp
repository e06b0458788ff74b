/*
 * Exercises making objects by registered name, by JSON text and by type, and the ownership of what
 * comes back. Register stores a class under a name, GetClassByName turns that name and optional
 * arguments into a ClassObject, and Get borrows from that object while Take moves the content out
 * of it. TimeHandler counts its live instances in g_alive, which makes leaks and early destruction
 * visible. Registrations outlive a single test, so the fixture clears them before and after each
 * one.
 */
#include "game/util/ClassFactory.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace tavrik {

// Types the factory makes; at namespace scope so nlohmann finds from_json.
struct Handler {
    // Take<Handler> yields a unique_ptr<Handler>, which deletes through this base. Without a
    // virtual destructor that delete would be undefined and g_alive would not drop.
    virtual ~Handler() = default;
    virtual std::string Handle() const = 0;
};

// Goes up in both TimeHandler constructors and down in the destructor, so zero means that nothing
// made during a test is left.
inline int g_alive = 0;

struct TimeHandler : Handler {
    TimeHandler() : label("time") { ++g_alive; }
    // The text goes before the number, so code 7 with "code" gives "code7". The order differs from
    // the parameter order, which exposes swapped arguments.
    TimeHandler(int code, std::string text) : label(text + std::to_string(code)) { ++g_alive; }
    ~TimeHandler() override { --g_alive; }
    std::string Handle() const override { return label; }
    std::string label;
};

class Hidden {
public:
    int answer = 42;

private:
    // The default constructor is private, so the factory can make a Hidden only through this
    // friendship.
    friend class ClassFactory;
    Hidden() = default;
};

struct LoginRecord {
    std::string openid;
    std::string name;
    std::string iconurl;
};
// Generates the JSON conversions from the listed members, whose names are also the JSON keys.
// Reading throws when a key is absent or holds the wrong type.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LoginRecord, openid, name, iconurl)

namespace {

class ClassFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassFactory::Reset();
        g_alive = 0;
    }
    void TearDown() override { ClassFactory::Reset(); }
};

TEST_F(ClassFactoryTest, MakesARegisteredClassByItsName) {
    ClassFactory::Register<TimeHandler>("TimeHandler").As<Handler>();
    EXPECT_TRUE(ClassFactory::IsRegistered("TimeHandler"));
    {
        ClassObject object = ClassFactory::GetClassByName("TimeHandler");
        ASSERT_TRUE(object);
        // The reported name carries the "Tavrik." prefix although registration and lookup used the
        // bare name.
        EXPECT_EQ(object.Name(), "Tavrik.TimeHandler");
        ASSERT_NE(object.Get<TimeHandler>(), nullptr);
        ASSERT_NE(object.Get<Handler>(), nullptr);
        EXPECT_EQ(object.Get<Handler>()->Handle(), "time");
        // Asking for a type the object was not registered as gives null instead of a bad cast.
        EXPECT_EQ(object.Get<Hidden>(), nullptr);
        EXPECT_EQ(g_alive, 1);
    }
    EXPECT_EQ(g_alive, 0) << "the object owns what it made";
}

TEST_F(ClassFactoryTest, PicksTheConstructorMatchingTheArguments) {
    ClassFactory::Register<TimeHandler>("TimeHandler").WithConstructor<int, std::string>();
    // The second argument is wrapped as std::string because std::any keeps the exact type; a bare
    // literal would be held as const char*.
    ClassObject made =
        ClassFactory::GetClassByName("TimeHandler", {std::any(7), std::any(std::string("code"))});
    ASSERT_TRUE(made);
    EXPECT_EQ(made.Get<TimeHandler>()->label, "code7");

    fwtest::LogCapture log;
    // One long does not fit the registered pair of int and std::string, so the result is empty and
    // one warning is logged.
    EXPECT_FALSE(ClassFactory::GetClassByName("TimeHandler", {std::any(7L)}));
    EXPECT_EQ(log.Count(fw::LogLevel::Warning), 1);
}

TEST_F(ClassFactoryTest, UnknownNamesGiveNothingAndAWarning) {
    fwtest::LogCapture log;
    EXPECT_FALSE(ClassFactory::GetClassByName("Nope"));
    EXPECT_EQ(
        log.Count(fw::LogLevel::Warning, "ClassFactory: no class is registered as 'Tavrik.Nope'"),
        1);
    // A name registered and then wiped by Reset must be as unknown as one that was never
    // registered.
    ClassFactory::Register<TimeHandler>("TimeHandler");
    ClassFactory::Reset();
    EXPECT_FALSE(ClassFactory::GetClassByName("TimeHandler"));
}

TEST_F(ClassFactoryTest, TakeHandsOverOwnershipAsTheClassOrAVirtualBase) {
    ClassFactory::Register<TimeHandler>("TimeHandler").As<Handler>();
    ClassObject object = ClassFactory::GetClassByName("TimeHandler");
    std::unique_ptr<Hidden> wrong = object.Take<Hidden>();
    EXPECT_EQ(wrong, nullptr);
    EXPECT_TRUE(object) << "a failed Take leaves the object in place";
    std::unique_ptr<Handler> handler = object.Take<Handler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(object);
    // Still one instance: Take moved the original out of the object and neither copied nor
    // destroyed it.
    EXPECT_EQ(g_alive, 1);
    handler.reset();
    EXPECT_EQ(g_alive, 0);
}

TEST_F(ClassFactoryTest, PrivateConstructorsWorkForAFriendOfTheFactory) {
    ClassFactory::Register<Hidden>("Hidden");
    ClassObject object = ClassFactory::GetClassByName("Hidden");
    ASSERT_TRUE(object);
    EXPECT_EQ(object.Get<Hidden>()->answer, 42);
}

TEST_F(ClassFactoryTest, ReadsJsonRecords) {
    const auto login = ClassFactory::GetClassByName<LoginRecord>(
        R"({"openid":"o-1","name":"玩家","iconurl":"http://x/i.png"})");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->openid, "o-1");
    EXPECT_EQ(login->name, "玩家");
    EXPECT_EQ(login->iconurl, "http://x/i.png");

    fwtest::LogCapture log;
    // Malformed text, a number where openid needs a string, and empty text each give an empty
    // result and one warning, hence the count of 3.
    EXPECT_FALSE(ClassFactory::GetClassByName<LoginRecord>("{not json"));
    EXPECT_FALSE(ClassFactory::GetClassByName<LoginRecord>(R"({"openid":1})"));
    EXPECT_FALSE(ClassFactory::GetClassByName<LoginRecord>(""));
    EXPECT_EQ(log.Count(fw::LogLevel::Warning), 3);
}

TEST_F(ClassFactoryTest, GetClassMakesATWithArguments) {
    // Nothing is registered here, since SetUp cleared the factory: GetClass works from the type
    // alone and passes 3 and "x" to the matching constructor.
    std::unique_ptr<TimeHandler> handler = ClassFactory::GetClass<TimeHandler>(3, "x");
    EXPECT_EQ(handler->label, "x3");
}

}  // namespace
}  // namespace tavrik
