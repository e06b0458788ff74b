/*
 * Checks two ways to get one lazily made instance per class. Instance makes the object on first
 * use, HasInstance looks without making it, and Reset destroys it so that the next call starts
 * fresh. TKInstance adds an InitData step after construction, and a failure there must leave no
 * instance behind. Global counters record constructions and initialisations, since the instances
 * themselves do not survive Reset.
 */
#include "game/util/Singleton.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/util/TKInstance.h"

namespace tavrik {
namespace {

// Shared by Counter and Service, so a test should use only one of them when it checks this number.
int g_made = 0;

class Counter : public Singleton<Counter> {
public:
    int value = 0;

private:
    friend class Singleton<Counter>;
    Counter() { ++g_made; }  // private: only the singleton makes it
};

class SelfAsking : public Singleton<SelfAsking> {
public:
    // Asks for the instance while that instance is still being made, which must raise an error
    // instead of recursing.
    SelfAsking() { Instance(); }
};

int g_inits = 0;
bool g_failInit = false;

class Service : public TKInstance<Service>, public TKInstanceInterface {
public:
    void InitData() override {
        ++g_inits;
        // InitData may already reach the service through Instance().
        Instance().m_seenInInit = this;
        // Throws after the count went up, so g_inits includes failed attempts.
        if (g_failInit) {
            throw std::runtime_error("init failed");
        }
    }
    Service* m_seenInInit = nullptr;

private:
    friend class TKInstance<Service>;
    Service() { ++g_made; }
};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_made = 0;
        g_inits = 0;
        g_failInit = false;
    }
    void TearDown() override {
        // The instances are static and would otherwise carry over into the next test.
        Counter::Reset();
        Service::Reset();
    }
};

TEST_F(SingletonTest, InstanceIsMadeOnceAndResetMakesAFreshOne) {
    EXPECT_FALSE(Counter::HasInstance());
    Counter& first = Counter::Instance();
    first.value = 5;
    EXPECT_EQ(&Counter::Instance(), &first);
    EXPECT_EQ(g_made, 1);

    Counter::Reset();
    EXPECT_FALSE(Counter::HasInstance());
    // The 5 written earlier is gone, which proves a new object even if it landed at the same
    // address.
    EXPECT_EQ(Counter::Instance().value, 0);
    EXPECT_EQ(g_made, 2);
}

TEST_F(SingletonTest, AConstructorAskingForItsOwnInstanceIsAnError) {
    EXPECT_THROW(SelfAsking::Instance(), std::logic_error);
    EXPECT_FALSE(SelfAsking::HasInstance());
}

TEST_F(SingletonTest, TKInstanceRunsInitDataExactlyOnce) {
    Service& service = Service::Instance();
    Service::Instance();
    EXPECT_EQ(g_made, 1);
    EXPECT_EQ(g_inits, 1);
    // During InitData, Instance() already returned this same object and did not start a second
    // construction.
    EXPECT_EQ(service.m_seenInInit, &service);

    Service::Reset();
    Service::Instance();
    EXPECT_EQ(g_inits, 2);
}

TEST_F(SingletonTest, AFailedInitDataKeepsNoHalfMadeInstance) {
    g_failInit = true;
    EXPECT_THROW(Service::Instance(), std::runtime_error);
    EXPECT_FALSE(Service::HasInstance());
    g_failInit = false;
    Service::Instance();
    // Two of each: the failed attempt built and initialised an object that was thrown away, and
    // the retry did both again.
    EXPECT_EQ(g_made, 2);
    EXPECT_EQ(g_inits, 2);
}

}  // namespace
}  // namespace tavrik
