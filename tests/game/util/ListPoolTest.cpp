/*
 * Checks a pool that lends out vectors and takes them back for reuse, one pool per element type.
 * Spawn hands out a reference, Despawn clears the list and stores it as free, and Recycle drops
 * the free ones. Addresses are compared throughout, because only they tell a reused list from a
 * new one. The pool is static state, so the fixture resets it around each test.
 */
#include "game/util/ListPool.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tavrik {
namespace {

using IntPool = ListPool<int>;

class ListPoolTest : public ::testing::Test {
protected:
    void SetUp() override { IntPool::Reset(); }
    void TearDown() override { IntPool::Reset(); }
};

TEST_F(ListPoolTest, SpawnDespawnSpawnGivesTheSameListEmpty) {
    std::vector<int>& first = IntPool::Spawn();
    first = {1, 2, 3};
    IntPool::Despawn(first);
    EXPECT_TRUE(first.empty());
    std::vector<int>& again = IntPool::Spawn();
    // Same address, so the list was reused. Active and inactive counts below show that it moved
    // back out of the free set and was not added a second time.
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(IntPool::ActiveCount(), 1u);
    EXPECT_EQ(IntPool::InactiveCount(), 0u);
}

TEST_F(ListPoolTest, ReuseIsLastInFirstOut) {
    std::vector<int>& a = IntPool::Spawn();
    std::vector<int>& b = IntPool::Spawn();
    EXPECT_NE(&a, &b);
    IntPool::Despawn(a);
    IntPool::Despawn(b);
    // b was returned last and therefore comes out first.
    EXPECT_EQ(&IntPool::Spawn(), &b);
    EXPECT_EQ(&IntPool::Spawn(), &a);
    std::vector<int>& fresh = IntPool::Spawn();  // the pool was empty: a new list
    EXPECT_NE(&fresh, &a);
    EXPECT_NE(&fresh, &b);
    EXPECT_EQ(IntPool::Count(), 3u);
}

TEST_F(ListPoolTest, DespawnTwiceKeepsTheListOnce) {
    std::vector<int>& a = IntPool::Spawn();
    IntPool::Despawn(a);
    a.push_back(9);  // misuse after despawn: still cleared by the second despawn
    IntPool::Despawn(a);
    EXPECT_TRUE(a.empty());
    // A duplicate entry would let two later callers share one vector, so the free set must hold
    // the list once.
    EXPECT_EQ(IntPool::InactiveCount(), 1u);
    EXPECT_EQ(IntPool::ActiveCount(), 0u);
    EXPECT_EQ(&IntPool::Spawn(), &a);
    EXPECT_NE(&IntPool::Spawn(), &a);  // handed out once, not twice
}

TEST_F(ListPoolTest, AForeignListIsClearedButNotKept) {
    // This vector lives on the stack. Keeping it would leave the pool with a dangling pointer
    // after the test.
    std::vector<int> mine = {4, 5};
    IntPool::Despawn(mine);
    EXPECT_TRUE(mine.empty());
    EXPECT_EQ(IntPool::Count(), 0u);
}

TEST_F(ListPoolTest, RecycleForgetsOnlyFreeLists) {
    std::vector<int>& kept = IntPool::Spawn();
    // Leaves one free list beside the one in use, so Recycle has something to drop and something
    // to spare.
    IntPool::Despawn(IntPool::Spawn());
    EXPECT_EQ(IntPool::Count(), 2u);
    IntPool::Recycle();
    EXPECT_EQ(IntPool::InactiveCount(), 0u);
    EXPECT_EQ(IntPool::ActiveCount(), 1u);
    kept.push_back(1);  // still valid
    IntPool::Despawn(kept);
    EXPECT_EQ(IntPool::InactiveCount(), 1u);
}

TEST_F(ListPoolTest, ScopedReturnsItsListAlsoOnException) {
    const void* address = nullptr;
    try {
        IntPool::Scoped list;
        list->push_back(1);
        // Remembered as a plain address because the Scoped object is gone by the time of the
        // comparison.
        address = &*list;
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    // Unwinding ran the Scoped destructor, which gave the list back; the next Spawn returns that
    // very list.
    EXPECT_EQ(IntPool::ActiveCount(), 0u);
    EXPECT_EQ(&IntPool::Spawn(), address);
}

TEST_F(ListPoolTest, EachElementTypeHasItsOwnPool) {
    // The fixture resets only the int pool, so the string pool is emptied here before its count is
    // checked.
    ListPool<std::string>::Reset();
    IntPool::Despawn(IntPool::Spawn());
    EXPECT_EQ(ListPool<std::string>::Count(), 0u);
    EXPECT_EQ(IntPool::Count(), 1u);
}

}  // namespace
}  // namespace tavrik
