/*
 * Steps a small 2D physics world and checks which contact callbacks reach the components on the
 * touching nodes, and in what order. Recorder components append lines such as "ball enter ground"
 * to a log, which the tests sort, filter or count afterwards. Callbacks arrive while the world
 * steps, so a test builds its nodes, steps, then reads the log. The sequence expected for a pair
 * is an enter, stays from the next step on, then an exit; trigger kinds carry a leading t. Several
 * tests let handlers destroy nodes, drop colliders or add listeners in the middle of delivery.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"

namespace {

using namespace physicstest;

// Members are destroyed in reverse order of declaration, so the world goes before the scene that
// holds the nodes. Recorders are given the address of m_Log, so it is cleared and refilled but
// remains the same object throughout a test.
class ContactCallbackTest : public ::testing::Test {
protected:
    fw::Scene m_Scene;
    fw::PhysicsWorld m_World;
    std::vector<std::string> m_Log;
    fw::Node& Root() { return m_Scene.Root(); }
    void Step() { m_World.Step(m_World.FixedStep()); }
    // Clears the log before stepping, so the returned copy holds the lines of this one step alone.
    std::vector<std::string> StepAndTake() {
        m_Log.clear();
        Step();
        return m_Log;
    }
};

TEST_F(ContactCallbackTest, EnterThenStayEachStepThenExitOnBothSides) {
    fw::Node* ground = MakeBox(Root(), "ground", {0.f, 0.f}, {10.f, 1.f});
    ground->AddComponent<Recorder>(&m_Log);
    // The ground's top is at 0.5 and the ball's underside at 1.2 - 0.5 = 0.7, so the ball starts
    // apart and the enter comes from a real landing.
    fw::Node* ball = MakeBall(Root(), "ball", {0.f, 1.2f}, 0.5f);
    ball->AddComponent<Recorder>(&m_Log);
    int steps = 0;
    std::vector<std::string> log;
    // Stops at the first step that logs something, or after 60 steps, so a ball that doesn't land
    // fails the comparison below instead of hanging the test.
    while (log.empty() && steps++ < 60) {
        log = StepAndTake();
    }
    // The step of the enter has no stay; which side Box2D lists first is its business.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"ball enter ground", "ground enter ball"}));
    for (int i = 0; i < 5; ++i) {
        log = StepAndTake();
        std::sort(log.begin(), log.end());
        EXPECT_EQ(log, (std::vector<std::string>{"ball stay ground", "ground stay ball"}));
    }
    // At height 5 the ball's underside is at 4.5, well clear of the ground, so the next step must
    // end the contact. The step after that must be silent: no stay may follow an exit.
    ball->GetComponent<fw::Rigidbody2D>()->SetPosition({0.f, 5.f});
    log = StepAndTake();
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"ball exit ground", "ground exit ball"}));
    EXPECT_TRUE(StepAndTake().empty());
}

TEST_F(ContactCallbackTest, WithinAStepEntersAndExitsComeBeforeStays) {
    MakeBox(Root(), "ground", {0.f, 0.f}, {20.f, 1.f});
    // A ball centred at height 1 has its underside at 0.5, exactly on the ground's top, so
    // "resting" and "leaving" settle at once. The ground has no Recorder, which leaves one line
    // per ball in the step under test.
    fw::Node* resting = MakeBall(Root(), "resting", {-3.f, 1.f}, 0.5f);
    resting->AddComponent<Recorder>(&m_Log);
    fw::Node* leaving = MakeBall(Root(), "leaving", {0.f, 1.f}, 0.5f);
    leaving->AddComponent<Recorder>(&m_Log);
    fw::Node* arriving = MakeBall(Root(), "arriving", {3.f, 3.f}, 0.5f);
    arriving->AddComponent<Recorder>(&m_Log);
    // Without gravity this ball hovers at height 3, out of contact, until it is moved down.
    arriving->GetComponent<fw::Rigidbody2D>()->SetGravityScale(0.f);
    for (int i = 0; i < 30; ++i) {
        Step();
    }
    // One step: "arriving" lands, "leaving" is lifted away, "resting" stays.
    arriving->GetComponent<fw::Rigidbody2D>()->SetPosition({3.f, 1.f});
    leaving->GetComponent<fw::Rigidbody2D>()->SetPosition({0.f, 8.f});
    std::vector<std::string> log = StepAndTake();
    // Fatal because back() and end() - 1 below need a log that isn't empty. The enter and the exit
    // may come in either order, so those two are sorted, while the stay must be last.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.back(), "resting stay ground");
    std::vector<std::string> first(log.begin(), log.end() - 1);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"arriving enter ground", "leaving exit ground"}));
}

TEST_F(ContactCallbackTest, EveryPairSeesEnterStaysExitInOrderAcrossManySteps) {
    // Balls bouncing in a box: whatever Box2D does, each ordered pair goes
    // enter -> stay* -> exit, never stay or exit without an enter, never two enters.
    MakeBox(Root(), "floor", {0.f, -0.5f}, {6.f, 1.f});
    MakeBox(Root(), "left", {-3.5f, 4.f}, {1.f, 10.f});
    MakeBox(Root(), "right", {3.5f, 4.f}, {1.f, 10.f});
    // Start points climb by 0.9 and shift sideways by 0.37, so neighbours are about 0.97 apart,
    // more than the 0.6 diameter, and meet off centre. The shift starts over at ball 10, which
    // keeps x between -2 and 1.33, inside the side walls' inner faces at -3 and 3.
    for (int i = 0; i < 12; ++i) {
        fw::Node* b = MakeBall(Root(), "b" + std::to_string(i),
                               {-2.f + 0.37f * static_cast<float>(i % 10), 1.f + 0.9f * i}, 0.3f);
        b->GetComponent<fw::CircleCollider2D>()->SetBounciness(0.6f);
        b->AddComponent<Recorder>(&m_Log);
    }
    // An entry stays after an exit with its flag set to false, so a pair that touches again reuses
    // it. Two touching balls make two keys, one per direction, because each has its own Recorder.
    std::vector<std::pair<std::string, bool>> touching;  // "self other" -> in contact
    int enters = 0, exits = 0;
    for (int s = 0; s < 300; ++s) {
        m_Log.clear();
        Step();
        std::vector<std::string> enteredThisStep;
        for (const std::string& line : m_Log) {
            // Splits at the first two spaces: "b1 enter floor" has them at 2 and 8, which gives
            // the kind "enter" and the key "b1|floor".
            auto a = line.find(' ');
            auto b = line.find(' ', a + 1);
            std::string key = line.substr(0, a) + "|" + line.substr(b + 1);
            std::string kind = line.substr(a + 1, b - a - 1);
            auto it = std::find_if(touching.begin(), touching.end(),
                                   [&](const auto& p) { return p.first == key; });
            bool on = it != touching.end() && it->second;
            if (kind == "enter") {
                ASSERT_FALSE(on) << "double enter " << line << " at step " << s;
                if (it == touching.end()) {
                    touching.emplace_back(key, true);
                } else {
                    it->second = true;
                }
                // Kept until the step ends, so that a stay logged in the same step as its enter is
                // caught.
                enteredThisStep.push_back(key);
                ++enters;
            } else if (kind == "stay") {
                ASSERT_TRUE(on) << "stay without enter " << line << " at step " << s;
                ASSERT_EQ(std::count(enteredThisStep.begin(), enteredThisStep.end(), key), 0)
                    << "stay in the enter step " << line;
            } else {
                ASSERT_EQ(kind, "exit");
                // The flag is true only when the search found an entry, so this fatal check also
                // guards the write through the iterator below.
                ASSERT_TRUE(on) << "exit without enter " << line << " at step " << s;
                it->second = false;
                ++exits;
            }
        }
    }
    // Without these lower bounds the checks in the loop would also pass if no callback came at
    // all.
    EXPECT_GT(enters, 20);
    EXPECT_GT(exits, 5);
}

TEST_F(ContactCallbackTest, HandlersMayDestroyNodesAndComponentsDuringDelivery) {
    fw::Node* ground = MakeBox(Root(), "ground", {0.f, 0.f}, {20.f, 1.f});
    auto* rec = ground->AddComponent<Recorder>(&m_Log);
    int bystanderCalls = 0;
    // Counts the enters and stays it hears. It is added after the ball's Recorder, whose hook
    // removes it during the enter, so any count above 0 means that delivery reached a listener
    // already removed.
    struct Bystander : fw::Component, fw::ContactListener {
        int* calls;
        explicit Bystander(int* c) : calls(c) {}
        void OnCollisionEnter2D(const fw::Collision2D&) override { ++*calls; }
        void OnCollisionStay2D(const fw::Collision2D&) override { ++*calls; }
    };
    for (int i = 0; i < 6; ++i) {
        fw::Node* b = MakeBall(Root(), "ball" + std::to_string(i), {-5.f + 2.f * i, 1.2f}, 0.5f);
        auto* own = b->AddComponent<Recorder>(&m_Log);
        if (i % 2 == 1) {
            // Odd balls: on enter, remove the listener that would be called next; on the
            // first stay, remove their own collider outright.
            b->AddComponent<Bystander>(&bystanderCalls);
            // The pointer is captured by value: the loop's variable is gone by the time the
            // callbacks run.
            own->hook = [b](const std::string& kind, fw::ColliderRef) {
                if (kind == "enter") {
                    b->RemoveComponent(b->GetComponent<Bystander>());
                } else if (kind == "stay") {
                    b->RemoveComponent(b->GetComponent<fw::CircleCollider2D>());
                }
            };
        }
    }
    // The ground destroys even balls when they land (deferred to the scene's flush).
    rec->hook = [&](const std::string& kind, fw::ColliderRef other) {
        // The name's last character is the ball's digit, and '0' is 48 in ASCII, so the character
        // has the digit's parity: "ball4" ends in 52, which is even. The reference is tested first
        // because it is false once its collider is gone.
        if (kind == "enter" && other && other->GetNode()->Name().back() % 2 == 0) {
            other->GetNode()->Destroy();
        }
    };
    for (int i = 0; i < 30; ++i) {
        Step();
        // Flushing after each step frees the even balls between their enter and the next step, so
        // they don't reach a stay.
        m_Scene.FlushDestroyed();
    }
    // Counts the lines that start with the prefix: rfind with position 0 can match only at the
    // beginning.
    auto count = [&](const std::string& prefix) {
        return std::count_if(m_Log.begin(), m_Log.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    for (int i = 0; i < 6; ++i) {
        std::string name = "ball" + std::to_string(i);
        EXPECT_EQ(count("ground enter " + name), 1) << name;
        EXPECT_EQ(count(name + " exit"), 0) << name;  // gone colliders hear nothing
        // The remainder is the expected count itself: an odd ball hears one stay and then has no
        // collider, an even one is destroyed before its first stay.
        EXPECT_EQ(count(name + " stay"), i % 2) << name;
        if (i % 2 == 0) {
            EXPECT_EQ(count("ground exit " + name), 1) << name;  // destroyed, not yet freed
        }
    }
    EXPECT_EQ(count("ground exit <gone>"), 3);  // the removed colliders
    EXPECT_EQ(bystanderCalls, 0);
}

TEST_F(ContactCallbackTest, ListenersHearOnlyTheKindsTheyName) {
    // A ball lands, rests, is lifted through a trigger zone and leaves it. Its listener names
    // some kinds; alone on its node (the direct stay path) or beside a listener of everything
    // (the general path), it hears exactly those.
    const std::vector<std::string> every = {"enter", "exit", "stay", "tenter", "texit", "tstay"};
    // Each list of kinds is in alphabetical order, because kindsOf sorts what it finds before the
    // comparison.
    const struct {
        std::uint8_t events;
        std::vector<std::string> kinds;
    } cases[] = {
        {fw::kAllContactEvents, every},
        {fw::kCollisionStay, {"stay"}},
        {fw::kCollisionExit, {"exit"}},  // an exit needs no enter heard
        {fw::kCollisionEnter | fw::kTriggerExit, {"enter", "texit"}},
        {fw::kTriggerEvents, {"tenter", "texit", "tstay"}},
        {0, {}},
    };
    // Reduces a log to its distinct kinds, sorted. The offset 5 skips "ball ", so it works only
    // for a node with a four-letter name: in "ball tenter zone" the next space is at 11, which
    // leaves the 6 characters of "tenter".
    auto kindsOf = [](const std::vector<std::string>& log) {
        std::vector<std::string> kinds;
        for (const std::string& line : log) {
            const std::string kind = line.substr(5, line.find(' ', 5) - 5);  // "ball <kind> ..."
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
                kinds.push_back(kind);
            }
        }
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    };
    for (const auto& c : cases) {
        for (bool companion : {false, true}) {
            // Fresh scene, world and logs for each of the 6 * 2 = 12 runs, so no kind heard in one
            // run leaks into the next.
            fw::Scene scene;
            fw::PhysicsWorld world;
            std::vector<std::string> log;
            std::vector<std::string> all;
            MakeBox(scene.Root(), "ground", {0.f, 0.f}, {10.f, 1.f});
            MakeBox(scene.Root(), "zone", {0.f, 6.f}, {4.f, 2.f}, 0, true);
            fw::Node* ball = MakeBall(scene.Root(), "ball", {0.f, 1.2f}, 0.5f);
            ball->AddComponent<Recorder>(&log, c.events);
            if (companion) {
                ball->AddComponent<Recorder>(&all);
            }
            StepFor(world, 0.5f);
            auto* rb = ball->GetComponent<fw::Rigidbody2D>();
            // Without gravity the ball rises steadily at 6 units per second, from 3 to about 12 in
            // 1.5 seconds. The zone spans heights 5 to 7, so the ball overlaps it while its centre
            // is between 4.5 and 7.5: about half a second, enough for an enter, stays and an exit.
            rb->SetGravityScale(0.f);
            rb->SetPosition({0.f, 3.f});
            rb->SetVelocity({0.f, 6.f});
            StepFor(world, 1.5f);
            // The mask is cast to int because a std::uint8_t would be printed as a character.
            EXPECT_EQ(kindsOf(log), c.kinds) << int(c.events) << " companion " << companion;
            if (companion) {
                EXPECT_EQ(kindsOf(all), every) << int(c.events);
            }
        }
    }
}

TEST_F(ContactCallbackTest, ALoneStayListenerMayAddListenersOrDropItsCollider) {
    MakeBox(Root(), "ground", {0.f, 0.f}, {20.f, 1.f})->AddComponent<Recorder>(&m_Log);
    fw::Node* adder = MakeBall(Root(), "adder", {-3.f, 1.2f}, 0.5f);
    fw::Node* leaver = MakeBall(Root(), "leaver", {3.f, 1.2f}, 0.5f);
    // Each ball has one listener, of stays only.
    bool added = false;
    // The mask limits this listener to stays, whereas the one added by the hook has none and would
    // log enters too. The flag keeps the hook from adding another listener at each stay.
    adder->AddComponent<Recorder>(&m_Log, fw::kCollisionStay)->hook = [&](const std::string&,
                                                                          fw::ColliderRef) {
        if (!added) {
            added = true;
            adder->AddComponent<Recorder>(&m_Log);
        }
    };
    leaver->AddComponent<Recorder>(&m_Log, fw::kCollisionStay)->hook = [leaver](const std::string&,
                                                                                fw::ColliderRef) {
        leaver->RemoveComponent(leaver->GetComponent<fw::CircleCollider2D>());
    };
    for (int i = 0; i < 30; ++i) {
        Step();
    }
    auto count = [&](const std::string& line) {
        return std::count(m_Log.begin(), m_Log.end(), line);
    };
    // A listener added during a stay hears that same stay: two ball stays per ground stay.
    EXPECT_GT(count("ground stay adder"), 10);
    EXPECT_EQ(count("adder stay ground"), 2 * count("ground stay adder"));
    // The first listener takes stays only and the second was added after the contact had begun, so
    // neither logs the enter.
    EXPECT_EQ(count("adder enter ground"), 0);
    EXPECT_EQ(count("leaver stay ground"), 1);
    EXPECT_EQ(count("ground exit <gone>"), 1);
    // The bound allows for either side being served first: if the ball is, its collider is gone
    // before the ground's turn.
    EXPECT_LE(count("ground stay leaver"), 1);
}

TEST_F(ContactCallbackTest, AStayListenerMayStopAPairsStays) {
    // "quiet" stops its stays on the first one; "pair" has a second listener, so stopping does
    // nothing there. Both rest on the ground.
    fw::Node* ground = MakeBox(Root(), "ground", {0.f, 0.f}, {20.f, 1.f});
    fw::Node* quiet = MakeBall(Root(), "quiet", {-3.f, 1.2f}, 0.5f);
    fw::Node* pair = MakeBall(Root(), "pair", {3.f, 1.2f}, 0.5f);
    // Logs each stay before asking for the pair's stays to end, so the number of its lines tells
    // whether the request took hold.
    struct Stopper : fw::Component, fw::ContactListener {
        std::vector<std::string>* log;
        explicit Stopper(std::vector<std::string>* l) : log(l) {}
        void OnCollisionStay2D(const fw::Collision2D& c) override {
            log->push_back(GetNode()->Name() + " stay");
            c.StopStays();
        }
        void OnCollisionExit2D(const fw::Collision2D&) override {
            log->push_back(GetNode()->Name() + " exit");
        }
    };
    quiet->AddComponent<Stopper>(&m_Log);
    pair->AddComponent<Stopper>(&m_Log);
    // A Recorder without a log still counts as a listener, which is its whole purpose here: the
    // node now has two.
    pair->AddComponent<Recorder>(nullptr);
    ground->AddComponent<Recorder>(&m_Log);
    auto count = [&](const std::string& line) {
        return std::count(m_Log.begin(), m_Log.end(), line);
    };
    StepFor(m_World, 1.f);
    EXPECT_EQ(count("quiet stay"), 1);
    EXPECT_GT(count("pair stay"), 30);
    EXPECT_EQ(count("ground stay quiet"), count("ground stay pair"));  // the other side hears on
    // Listeners coming or going resume the stays; a new pair of the same two starts afresh.
    fw::Node* extra = Root().CreateChild("extra");
    // The new listener sits on a node without a collider, yet adding it is enough to bring back
    // the stays of "quiet". One is heard and stops them again: 1 + 1 = 2.
    extra->AddComponent<Recorder>(nullptr);
    m_World.Step(m_World.FixedStep());
    EXPECT_EQ(count("quiet stay"), 2);
    auto* rb = quiet->GetComponent<fw::Rigidbody2D>();
    // Moving the ball away ends the contact, and the ball then falls back. The landing makes a new
    // pair, whose first stay is heard and stops the rest, taking the count from 2 to 3.
    rb->SetPosition({-3.f, 4.f});
    StepFor(m_World, 1.5f);
    EXPECT_EQ(count("quiet exit"), 1);  // exits still come
    EXPECT_EQ(count("quiet stay"), 3);
}

TEST_F(ContactCallbackTest, HandlersMayFreeTheOtherNodeOutrightAndSpawnBodies) {
    // Nodes outside a scene are freed at once by Destroy(): the delivery must not touch them.
    auto root = std::make_unique<fw::Node>("root");
    fw::Node* ground = MakeBox(*root, "ground", {0.f, 0.f}, {20.f, 1.f});
    auto* rec = ground->AddComponent<Recorder>(&m_Log);
    MakeBall(*root, "ball", {0.f, 1.2f}, 0.5f)->AddComponent<Recorder>(&m_Log);
    int spawned = 0;
    // The first three enters each free the ball that landed and drop a new one in its place. The
    // third replacement is spared because the counter is then 3, so it settles and supplies the
    // stays. That gives three exits from gone colliders; without the limit, balls would be
    // replaced on every landing.
    rec->hook = [&](const std::string& kind, fw::ColliderRef other) {
        if (kind == "enter" && other && spawned < 3) {
            // The other node is already freed when this returns, so nothing below may use the
            // reference to reach it.
            other->GetNode()->Destroy();
            MakeBall(*root, "spawn", {0.f, 1.2f}, 0.5f)->AddComponent<Recorder>(&m_Log);
            ++spawned;
        }
    };
    for (int i = 0; i < 60; ++i) {
        Step();
    }
    EXPECT_EQ(spawned, 3);
    EXPECT_EQ(std::count(m_Log.begin(), m_Log.end(), "ground exit <gone>"), 3);
    EXPECT_GT(std::count(m_Log.begin(), m_Log.end(), "ground stay spawn"), 10);
}

TEST_F(ContactCallbackTest, ExitOfADestroyedColliderKeepsItsIdentity) {
    fw::Node* zone = MakeBox(Root(), "zone", {0.f, 0.f}, {4.f, 4.f}, 0, true);
    auto* rec = zone->AddComponent<Recorder>(&m_Log);
    std::vector<fw::ColliderRef> inside;
    // Keeps a list of what is inside the zone. The collider may be gone by the time of its exit,
    // so the entry is found by comparing references, which must still match then.
    rec->hook = [&](const std::string& kind, fw::ColliderRef other) {
        if (kind == "tenter") {
            inside.push_back(other);
        } else if (kind == "texit") {
            inside.erase(std::remove(inside.begin(), inside.end(), other), inside.end());
        }
    };
    fw::Node* ball = MakeBall(Root(), "ball", {0.f, 0.f}, 0.5f);
    ball->GetComponent<fw::Rigidbody2D>()->SetGravityScale(0.f);
    Step();
    ASSERT_EQ(inside.size(), 1u);
    // A copy of its own, to be examined after the ball is destroyed.
    fw::ColliderRef ref = inside[0];
    EXPECT_EQ(ref.Get(), ball->GetComponent<fw::CircleCollider2D>());
    ball->Destroy();
    m_Scene.FlushDestroyed();
    // The two questions differ: the conversion to bool asks whether the collider still exists,
    // while IsSet() stays true for a reference that once named one.
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref.IsSet());
    Step();
    EXPECT_TRUE(inside.empty());
    EXPECT_EQ(m_Log.back(), "zone texit <gone>");
}

TEST_F(ContactCallbackTest, AMovedOrReenabledStaticTriggerSeesSleepingBodies) {
    // The red line's raise: its trigger is switched off, moved up, switched on again, over a
    // pile that is asleep by then.
    MakeBox(Root(), "ground", {0.f, 0.f}, {20.f, 1.f});
    fw::Node* ball = MakeBall(Root(), "ball", {0.f, 1.f}, 0.5f);
    fw::Node* zone = MakeBox(Root(), "zone", {0.f, 5.f}, {4.f, 1.f}, 0, true);
    zone->AddComponent<Recorder>(&m_Log);
    // The zone's underside is at 4.5 and the ball's top at 1.5, so nothing is logged while the
    // ball falls asleep. The fatal checks below confirm that state, since an awake ball would
    // prove nothing about sleeping ones.
    for (int i = 0; i < 120; ++i) {
        Step();
    }
    ASSERT_FALSE(ball->GetComponent<fw::Rigidbody2D>()->IsAwake());
    ASSERT_TRUE(m_Log.empty());
    // Box2D skips contacts in which neither body is both awake and movable, as with a static zone
    // over a sleeping ball, so the move alone would not bring an enter.
    zone->SetWorldPosition({0.f, 1.f, 0.f});
    Step();
    Step();
    ASSERT_FALSE(m_Log.empty());
    EXPECT_EQ(m_Log.front(), "zone tenter ball");
    m_Log.clear();
    for (int i = 0; i < 120; ++i) {
        Step();  // back to sleep inside the zone
    }
    auto* box = zone->GetComponent<fw::BoxCollider2D>();
    box->SetEnabled(false);
    Step();
    box->SetEnabled(true);
    Step();
    Step();
    std::vector<std::string> seen;
    for (const std::string& l : m_Log) {
        if (l.find("tstay") == std::string::npos) {
            seen.push_back(l);
        }
    }
    // Disabled, the zone itself hears nothing (the ball would hear its exit); enabled again
    // over the sleeping ball, it sees it enter.
    EXPECT_EQ(seen, (std::vector<std::string>{"zone tenter ball"}));
}

TEST_F(ContactCallbackTest, TriggersSeeOnlyTheLayersTheMatrixAllows) {
    fw::PhysicsLayers& layers = m_World.Layers();
    int ground = layers.Register("Ground");
    int line = layers.Register("Line");
    // Switches off contact between the line's layer and layer 0, where "waiting" is. "landed" is
    // on the Ground layer, whose pairing with the line is left at its default, so it is the
    // contrasting case.
    layers.SetCollision(line, 0, false);
    MakeBox(Root(), "line", {0.f, 0.f}, {10.f, 1.f}, line, true)->AddComponent<Recorder>(&m_Log);
    fw::Node* waiting = MakeBall(Root(), "waiting", {-2.f, 2.f}, 0.3f, 0);
    fw::Node* landed = MakeBall(Root(), "landed", {2.f, 2.f}, 0.3f, ground);
    for (int i = 0; i < 90; ++i) {
        Step();
    }
    // Both fell through the trigger; only the ground ball was seen, entering then leaving.
    EXPECT_LT(waiting->WorldPosition().y, -1.f);
    EXPECT_LT(landed->WorldPosition().y, -1.f);
    std::vector<std::string> seen;
    for (const std::string& l : m_Log) {
        // Searching for "stay" matches the "tstay" lines, so only enters and exits remain.
        if (l.find("stay") == std::string::npos) {
            seen.push_back(l);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"line tenter landed", "line texit landed"}));
}

TEST_F(ContactCallbackTest, TurningATriggerSolidEndsTheOverlapAndBeginsACollision) {
    MakeBox(Root(), "ground", {0.f, 0.f}, {10.f, 1.f});
    // The ball's underside is at 0.4, which is 0.1 below the ground's top, so the two overlap from
    // the start. Gravity is turned off and the collider made a trigger before the first step, so
    // no collision is logged first.
    fw::Node* fruit = MakeBall(Root(), "fruit", {0.f, 0.9f}, 0.5f);
    fruit->AddComponent<Recorder>(&m_Log);
    auto* rb = fruit->GetComponent<fw::Rigidbody2D>();
    auto* col = fruit->GetComponent<fw::CircleCollider2D>();
    rb->SetGravityScale(0.f);
    col->SetTrigger(true);
    Step();
    Step();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"fruit tenter ground", "fruit tstay ground"}));
    m_Log.clear();
    col->SetTrigger(false);
    rb->SetGravityScale(1.f);
    Step();
    // Compared unsorted: the trigger's exit must come before the collision's enter, both within
    // one step, with no stay after them.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"fruit texit ground", "fruit enter ground"}));
}

TEST_F(ContactCallbackTest, CollisionCarriesTheOtherSideAndContactPoints) {
    fw::Node* ground = MakeBox(Root(), "ground", {0.f, 0.f}, {10.f, 1.f});
    // Copies what it needs out of the collision during the callback, for checks after the
    // stepping. The normal and the point are left alone if there are no contact points.
    struct Probe : fw::Component, fw::ContactListener {
        int enters = 0;
        fw::Vec2 normal, point, relVel;
        int points = 0;
        fw::Node* other = nullptr;
        fw::Rigidbody2D* otherBody = nullptr;
        fw::Collider2D* own = nullptr;
        void OnCollisionEnter2D(const fw::Collision2D& c) override {
            ++enters;
            other = c.node;
            otherBody = c.rigidbody;
            own = c.ownCollider;
            relVel = c.relativeVelocity;
            points = c.ContactCount();
            if (points > 0) {
                normal = c.GetContact(0).normal;
                point = c.GetContact(0).point;
            }
        }
    };
    auto* probe = ground->AddComponent<Probe>();
    fw::Node* ball = MakeBall(Root(), "ball", {0.f, 3.f}, 0.5f);
    for (int i = 0; i < 60 && probe->enters == 0; ++i) {
        Step();
    }
    ASSERT_EQ(probe->enters, 1);
    EXPECT_EQ(probe->other, ball);
    EXPECT_EQ(probe->otherBody, ball->GetComponent<fw::Rigidbody2D>());
    EXPECT_EQ(probe->own, ground->GetComponent<fw::BoxCollider2D>());
    EXPECT_GE(probe->points, 1);
    EXPECT_NEAR(probe->normal.y, -1.f, 1e-3f);  // from the ball towards the ground
    EXPECT_NEAR(probe->point.y, 0.5f, 0.05f);
    // The ball moves down and the ground stands still, so a negative y shows that the velocity is
    // the other side's minus the listener's own.
    EXPECT_LT(probe->relVel.y, -3.f);  // the ball came down fast
}

}  // namespace
