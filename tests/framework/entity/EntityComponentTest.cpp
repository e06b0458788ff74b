/*
 * Drives the entity component through a headless App, from show request to load, update, hide,
 * pooling and destruction. Tests ask for entities by id and asset, advance the App by whole
 * frames, and then compare what happened with two recordings: Record, filled by the Probe logics,
 * and Events, filled by the subscribed event handlers. Requests are only queued by ShowEntity and
 * complete in a later frame, and the resulting events arrive one frame after that, so the number
 * of frames run matters in each test. Templates are JSON files written to a temporary directory.
 * The component refers to both the App and a node of the Scene, which fixes the order of setup and
 * teardown.
 */
#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/app/App.h"
#include "framework/core/ComponentFactory.h"
#include "framework/entity/EntityComponent.h"
#include "framework/entity/HideEntityCompleteEventArgs.h"
#include "framework/entity/ShowEntityFailureEventArgs.h"
#include "framework/entity/ShowEntitySuccessEventArgs.h"
#include "framework/log/Log.h"
#include "framework/scene/Node.h"
#include "support/TempDir.h"

namespace {

// What the entity logics of a test went through, in order.
struct Record {
    // Counts OnInit calls, not shows: an instance reused from the pool with the same logic type
    // does not raise it.
    int inits = 0;
    int destroyed = 0;
    std::vector<std::string> log;
    std::any lastShowData;
    // Matches a whole line and says nothing about order; tests that care about order compare the
    // log itself.
    bool Logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

// Entity logic that writes each lifecycle call to a Record outside itself, so the entries outlive
// the instance. The using declaration makes SetFrameUpdates callable from the tests.
class Probe : public fw::EntityLogic {
public:
    using fw::EntityLogic::SetFrameUpdates;
    explicit Probe(Record* record) : m_Record(record) {}
    // Writes through m_Record, so the Record must outlive each Probe.
    ~Probe() override { ++m_Record->destroyed; }
    // Lets a test change entities from inside the update loop. It belongs to the instance, so it
    // is not cleared by hiding or pooling.
    std::function<void(Probe&)> onUpdate;

protected:
    // Puts the id the logic has at that moment at the end, as in "show 1", so a reused instance
    // logs under its new id.
    void Note(const std::string& what) {
        m_Record->log.push_back(what + " " + std::to_string(Id()));
    }
    void OnInit(const std::any&) override {
        ++m_Record->inits;
        Note("init");
    }
    void OnShow(const std::any& userData) override {
        // Shared by all probes of a test: the latest show overwrites the earlier data.
        m_Record->lastShowData = userData;
        Note("show");
    }
    void OnHide(bool, const std::any&) override { Note("hide"); }
    void OnRecycle() override { Note("recycle"); }
    void OnUpdate(const fw::FrameTime&) override {
        // Logged before the hook runs, so whatever the hook causes follows the update line in the
        // log.
        Note("update");
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void OnAttached(fw::EntityLogic& child, fw::Node& at, const std::any&) override {
        // The id added by Note completes the sentence: child 11 put on Socket of parent 10 reads
        // "attached 11 at Socket to 10".
        Note("attached " + std::to_string(child.Id()) + " at " + at.Name() + " to");
    }
    void OnDetached(fw::EntityLogic& child, const std::any&) override {
        Note("detached " + std::to_string(child.Id()) + " from");
    }
    void OnAttachTo(fw::EntityLogic& parent, fw::Node& at, const std::any&) override {
        // Here the own id is the child's, so the same attach reads "attachTo 10 at Socket: 11".
        Note("attachTo " + std::to_string(parent.Id()) + " at " + at.Name() + ":");
    }
    void OnDetachFrom(fw::EntityLogic& parent, const std::any&) override {
        Note("detachFrom " + std::to_string(parent.Id()) + ":");
    }

    Record* m_Record;
};

// Another behaviour on the same template.
class OtherProbe : public Probe {
public:
    using Probe::Probe;
};

// Collects delivered events in parallel vectors: index i in the shown, failed or hidden lists
// belongs to the same event as index i in their data lists.
struct Events {
    std::vector<int> shown;
    std::vector<std::any> shownData;
    // Plain pointers used for comparison; the entities are not owned here.
    std::vector<fw::EntityLogic*> shownEntity;
    std::vector<int> failed;
    std::vector<std::string> failedMessages;
    std::vector<std::any> failedData;
    std::vector<int> hidden;
    std::vector<std::string> hiddenGroup;
    std::vector<std::any> hiddenData;
    void OnShown(fw::EventSender, const fw::ShowEntitySuccessEventArgs& e) {
        shown.push_back(e.EntityId());
        shownData.push_back(e.UserData());
        shownEntity.push_back(e.Entity());
    }
    void OnFailed(fw::EventSender, const fw::ShowEntityFailureEventArgs& e) {
        failed.push_back(e.EntityId());
        failedMessages.push_back(e.ErrorMessage());
        failedData.push_back(e.UserData());
    }
    void OnHidden(fw::EventSender, const fw::HideEntityCompleteEventArgs& e) {
        hidden.push_back(e.EntityId());
        hiddenGroup.push_back(e.EntityGroupName());
        hiddenData.push_back(e.UserData());
    }
};

// A logical path, which the resolver given to the component joins to the temporary directory.
const char* kFruit = "Assets/Entities/Fruit.json";

class EntityTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::ComponentFactory::Reset();
        fw::AppOptions o;
        o.headless = true;
        o.dataDir = (m_Dir.Path() / "data").string();
        o.assetDir = m_Dir.Path().string();
        o.windowWidth = 90;
        o.windowHeight = 160;
        o.seed = 1;
        m_App = std::make_unique<fw::App>(o);
        m_App->Init();
        // The test owns the Scene itself, which lets it destroy the nodes while the component is
        // still there.
        m_Scene = std::make_unique<fw::Scene>();
        auto dir = m_Dir.Path();
        // The resolver holds its own copy of the directory path, so it does not depend on the
        // local variable after SetUp returns.
        m_Entities = std::make_unique<fw::EntityComponent>(
            *m_App, *m_Scene->Root().CreateChild("Entities"),
            [dir](std::string_view logical) { return dir / logical; });
        m_Entities->AddEntityGroup("Level");
        m_Entities->AddEntityGroup("Player");
        // Position, scale and tag are set explicitly so that tests can tell a restored template
        // from a changed node. Socket is the place to attach other entities.
        Write(kFruit,
              R"({"name": "Fruit", "position": [1, 2], "scale": 0.5, "tag": "Fruit",
                  "children": [{"name": "Socket", "position": [0, 1]}]})");
        auto& ev = m_App->Event();
        ev.Subscribe(fw::ShowEntitySuccessEventArgs::EventId(), &m_Events, &Events::OnShown);
        ev.Subscribe(fw::ShowEntityFailureEventArgs::EventId(), &m_Events, &Events::OnFailed);
        ev.Subscribe(fw::HideEntityCompleteEventArgs::EventId(), &m_Events, &Events::OnHidden);
    }
    // The component goes first because it refers to the other two. Leaving this to the member
    // destructors would destroy m_Record before m_Entities, and ~Probe would then count into a
    // dead Record.
    void TearDown() override {
        m_Entities.reset();
        m_Scene.reset();
        m_App.reset();
    }
    void Write(const std::string& logical, const std::string& text) {
        auto file = m_Dir.Path() / logical;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a load can read it.
        std::ofstream(file) << text;
    }
    // Pairs the type with a function that adds such a logic to a node. The component needs both:
    // the type tells whether a pooled instance still fits, the function makes a new logic when it
    // does not.
    template <typename T = Probe>
    fw::EntityLogicType Type() {
        return {typeid(T),
                [this](fw::Node& n) -> fw::EntityLogic* { return n.AddComponent<T>(&m_Record); }};
    }
    // Only places the request. The entity exists after the next RunFrames, unless the request
    // throws or the load fails.
    void Show(int id, const char* asset = kFruit, const char* group = "Player",
              std::any userData = {}, int priority = 0) {
        m_Entities->ShowEntity(id, Type(), asset, group, priority, std::move(userData));
    }
    Probe* Get(int id) { return m_Entities->GetEntity<Probe>(id); }
    // Catches only std::invalid_argument, so a different exception type escapes and fails the
    // test.
    std::string ErrorOf(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
        return "(no error)";
    }

    fwtest::TempDir m_Dir;
    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<fw::Scene> m_Scene;
    std::unique_ptr<fw::EntityComponent> m_Entities;
    Record m_Record;
    Events m_Events;
};

TEST_F(EntityTest, ShowCompletesOnALaterFrameWithItsUserData) {
    Show(1, kFruit, "Player", 42);
    EXPECT_TRUE(m_Entities->IsLoadingEntity(1));
    EXPECT_FALSE(m_Entities->HasEntity(1));
    EXPECT_EQ(m_Entities->GetEntity(1), nullptr);

    m_App->RunFrames(1);
    Probe* fruit = Get(1);
    ASSERT_NE(fruit, nullptr);
    EXPECT_FALSE(m_Entities->IsLoadingEntity(1));
    // Load, init, show and the first update all happen within one frame.
    EXPECT_EQ(m_Record.log, (std::vector<std::string>{"init 1", "show 1", "update 1"}));
    EXPECT_EQ(std::any_cast<int>(m_Record.lastShowData), 42);
    fw::Node* node = fruit->GetNode();
    // Each group has its own node below the one handed to the component, and the instance is
    // placed under it.
    EXPECT_EQ(m_Scene->Find("Entities/Player/Fruit"), node);
    EXPECT_EQ(node->Tag(), "Fruit");
    EXPECT_EQ(node->LocalPosition(), (fw::Vec3{1, 2, 0}));
    EXPECT_TRUE(node->ActiveInHierarchy());
    EXPECT_EQ(m_Entities->GetEntities(kFruit), std::vector<fw::EntityLogic*>{fruit});
    EXPECT_TRUE(m_Events.shown.empty());  // queued, delivered at the next Events stage

    m_App->RunFrames(1);
    ASSERT_EQ(m_Events.shown, std::vector<int>{1});
    EXPECT_EQ(std::any_cast<int>(m_Events.shownData[0]), 42);
    EXPECT_EQ(m_Events.shownEntity[0], fruit);
}

TEST_F(EntityTest, LoadsOfOneFrameCompleteInPriorityOrder) {
    Show(1, kFruit, "Player", {}, 0);
    Show(2, kFruit, "Player", {}, 5);
    Show(3, kFruit, "Player", {}, 0);
    m_App->RunFrames(1);
    std::vector<std::string> shows;
    for (const auto& line : m_Record.log) {
        // rfind with position 0 tests for a prefix, which drops the init and update lines.
        if (line.rfind("show", 0) == 0) {
            shows.push_back(line);
        }
    }
    // The higher priority goes first, and equal priorities keep the order of the requests: 2 with
    // priority 5, then 1 and 3.
    EXPECT_EQ(shows, (std::vector<std::string>{"show 2", "show 1", "show 3"}));
}

TEST_F(EntityTest, LoadFailuresArriveAsEventsWithTheReason) {
    // The trailing comma makes this invalid JSON, so parsing fails before any node is built.
    Write("Assets/Entities/Broken.json", R"({"name": "Broken",})");
    Write(
        "Assets/Entities/BadComponent.json",
        R"({"name": "Fruit", "children": [{"name": "Sprite", "components": [{"type": "Glow"}]}]})");
    struct Case {
        const char* asset;
        const char* reason;
    };
    const Case cases[] = {
        {"Assets/Entities/Nope.json", "does not exist"},
        {"Assets/Entities/Broken.json", "parse error at line 1"},
        {"Assets/Entities/BadComponent.json",
         "node 'Fruit/Sprite': component 0 (Glow): Unknown component type 'Glow'."},
    };
    int id = 1;
    for (const Case& c : cases) {
        // Ids run from 1 in the order of the cases, which is why the checks below use index plus
        // one. The asset name is wrapped in std::string because any_cast needs exactly that type
        // later.
        Show(id++, c.asset, "Player", std::string(c.asset));
    }
    // The loads fail in the first frame and their events are delivered in the second.
    m_App->RunFrames(2);
    ASSERT_EQ(m_Events.failed, (std::vector<int>{1, 2, 3}));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].asset);
        const std::string& message = m_Events.failedMessages[i];
        EXPECT_NE(message.find(cases[i].asset), std::string::npos) << message;
        EXPECT_NE(message.find(cases[i].reason), std::string::npos) << message;
        EXPECT_EQ(std::any_cast<std::string>(m_Events.failedData[i]), cases[i].asset);
        EXPECT_FALSE(m_Entities->HasEntity(static_cast<int>(i) + 1));
        EXPECT_FALSE(m_Entities->IsLoadingEntity(static_cast<int>(i) + 1));
    }
    // No logic is created for a failed load, so a broken asset leaves nothing to clean up.
    EXPECT_EQ(m_Record.inits, 0);
    EXPECT_TRUE(m_Events.shown.empty());
}

TEST_F(EntityTest, RequestErrorsAreThrownWithAClearMessage) {
    Show(1);
    EXPECT_EQ(ErrorOf([&] { Show(1); }), "Entity id '1' is already being loaded.");
    m_App->RunFrames(1);
    EXPECT_EQ(ErrorOf([&] { Show(1); }), "Entity id '1' is already shown.");
    EXPECT_EQ(ErrorOf([&] { Show(2, kFruit, "Nope"); }), "Entity group 'Nope' does not exist.");
    // Only 0 is refused; negative ids are valid, and a later test shows entity -2.
    EXPECT_EQ(ErrorOf([&] { Show(0); }), "Entity id 0 is not valid.");
    EXPECT_EQ(ErrorOf([&] { Show(3, ""); }), "Entity asset name of entity '3' is invalid.");
    EXPECT_EQ(ErrorOf([&] { m_Entities->HideEntity(99); }), "Can not find entity '99'.");
    // An existing group is reported by the return value, not by an exception.
    EXPECT_FALSE(m_Entities->AddEntityGroup("Player"));
}

TEST_F(EntityTest, HideFiresCompleteAndTheInstanceIsReused) {
    Show(1);
    m_App->RunFrames(1);
    Probe* fruit = Get(1);
    ASSERT_NE(fruit, nullptr);
    fw::Node* node = fruit->GetNode();
    // Position and scale are moved away from the template, so the checks at the end prove that
    // reuse restores them.
    node->SetLocalPosition({9, 9});
    node->SetLocalScale(0.f);  // say, hidden in the middle of a grow-in

    m_Entities->HideEntity(1, std::string("bye"));
    // Hiding takes effect inside the call; only its event waits for the next frame.
    EXPECT_FALSE(m_Entities->HasEntity(1));
    EXPECT_FALSE(fruit->Available());
    EXPECT_FALSE(node->ActiveSelf());
    EXPECT_TRUE(m_Record.Logged("hide 1"));
    Show(-2);  // the freed id space is the game's; a generated id shows the same asset

    m_App->RunFrames(1);
    ASSERT_EQ(m_Events.hidden, std::vector<int>{1});
    EXPECT_EQ(m_Events.hiddenGroup[0], "Player");
    EXPECT_EQ(std::any_cast<std::string>(m_Events.hiddenData[0]), "bye");
    // The hidden instance went to the pool and came back for the next show of its template.
    EXPECT_EQ(Get(-2), fruit);
    EXPECT_EQ(fruit->Id(), -2);
    // Still one init after two shows: the same logic type is kept, and only OnShow runs again.
    EXPECT_EQ(m_Record.inits, 1);
    // Logged with the old id, so OnRecycle ran before the instance became entity -2.
    EXPECT_TRUE(m_Record.Logged("recycle 1"));
    EXPECT_EQ(node->LocalPosition(), (fw::Vec3{1, 2, 0}));
    EXPECT_EQ(node->LocalScale(), (fw::Vec2{0.5f, 0.5f}));
    EXPECT_TRUE(node->ActiveInHierarchy());
}

TEST_F(EntityTest, APooledInstanceTakesANewLogicWhenTheTypeDiffers) {
    Show(1);
    m_App->RunFrames(1);
    fw::Node* node = Get(1)->GetNode();
    m_Entities->HideEntity(1);
    // Id 1 is free again as soon as HideEntity returns.
    m_Entities->ShowEntity(1, Type<OtherProbe>(), kFruit, "Player");
    m_App->RunFrames(1);
    auto* other = m_Entities->GetEntity<OtherProbe>(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetNode(), node);
    // The pooled node is kept while its logic is replaced, so the new logic gets its own OnInit.
    EXPECT_EQ(m_Record.inits, 2);
    EXPECT_EQ(m_Record.destroyed, 1);  // the old logic left the node
}

TEST_F(EntityTest, PoolKeepsItsCapacityAndReleasesExpiredInstances) {
    fw::EntityGroupDef def;
    def.instanceCapacity = 1;
    def.instanceAutoReleaseInterval = 0.5f;
    def.instanceExpireTime = 1.f;
    m_Entities->AddEntityGroup("Effect", def);
    for (int id = 1; id <= 3; ++id) {
        Show(id, kFruit, "Effect");
    }
    m_App->RunFrames(1);
    m_Entities->HideAllLoadedEntities();
    m_App->RunFrames(1);
    fw::EntityGroup* effects = m_Entities->GetEntityGroup("Effect");
    EXPECT_EQ(effects->EntityCount(), 0u);
    EXPECT_EQ(effects->PooledCount(), 1u);
    // Three instances come back to a pool with room for one, so two are destroyed.
    EXPECT_EQ(m_Record.destroyed, 2);
    // Long enough to pass the expire time of 1 second and a release check after it, which removes
    // the last pooled instance.
    m_App->RunFrames(100);
    EXPECT_EQ(effects->PooledCount(), 0u);
    EXPECT_EQ(m_Record.destroyed, 3);
}

TEST_F(EntityTest, PreparedInstancesAreShownLikeNewOnesAfterThePoolsOwn) {
    fw::EntityGroup* player = m_Entities->GetEntityGroup("Player");
    EXPECT_EQ(m_Entities->PrepareEntities(kFruit, "Player", 2), 2);
    EXPECT_EQ(m_Entities->PrepareEntities(kFruit, "Player", 2), 0);  // tops up only
    EXPECT_EQ(player->SpareCount(), 2u);
    // Spares are nodes without an initialised logic; OnInit comes with the first show.
    EXPECT_EQ(m_Record.inits, 0);
    Show(1);
    m_App->RunFrames(1);
    Probe* first = Get(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(player->SpareCount(), 1u);
    EXPECT_EQ(m_Record.inits, 1);
    EXPECT_TRUE(first->GetNode()->ActiveInHierarchy());
    EXPECT_EQ(first->GetNode()->LocalPosition(), (fw::Vec3{1, 2, 0}));
    EXPECT_NE(first->GetNode()->Find("Socket"), nullptr);
    // A hidden instance of the asset in the pool goes first; the spare stays for later.
    m_Entities->HideEntity(1);
    m_App->RunFrames(1);
    Show(2);
    m_App->RunFrames(1);
    // Reuses the pooled instance and its logic, so inits stays at 1 and the spare count does not
    // change.
    EXPECT_EQ(Get(2), first);
    EXPECT_EQ(player->SpareCount(), 1u);
    Show(3);
    m_App->RunFrames(1);
    EXPECT_EQ(player->SpareCount(), 0u);
    // Entity 2 still holds the first instance, so entity 3 had to take the last spare, which then
    // got its first init.
    EXPECT_EQ(m_Record.inits, 2);
    // Long after, the spares of another asset are still there: they do not expire.
    Write("Assets/Entities/Other.json", R"({"name": "Other"})");
    m_Entities->PrepareEntities("Assets/Entities/Other.json", "Player", 1);
    m_App->RunFrames(200 * 60);
    // The count covers the whole group. The Fruit spares are used up by now, so the one left is
    // Other.
    EXPECT_EQ(player->SpareCount(), 1u);
}

TEST_F(EntityTest, PreparingABrokenTemplateOrGroupFails) {
    int warnings = 0;
    // The comparison adds 1 for a warning and 0 otherwise. The sink captures the local counter by
    // reference and must be removed before the test ends.
    int sink = fw::Log::AddSink(
        [&](fw::LogLevel level, std::string_view) { warnings += level == fw::LogLevel::Warning; });
    // A template that can not be loaded is tried once, not three times: a single warning and a
    // result of 0. An unknown group throws instead.
    EXPECT_EQ(m_Entities->PrepareEntities("Assets/Entities/Missing.json", "Player", 3), 0);
    fw::Log::RemoveSink(sink);
    EXPECT_EQ(warnings, 1);
    EXPECT_THROW(m_Entities->PrepareEntities(kFruit, "Nope", 1), std::invalid_argument);
}

TEST_F(EntityTest, HidingALoadingEntityCancelsIt) {
    Show(1);
    m_Entities->HideEntity(1);
    EXPECT_FALSE(m_Entities->IsLoadingEntity(1));
    // More frames than a load and its event need, so the empty lists below are not just a matter
    // of timing.
    m_App->RunFrames(3);
    EXPECT_FALSE(m_Entities->HasEntity(1));
    EXPECT_EQ(m_Record.inits, 0);
    EXPECT_TRUE(m_Events.shown.empty() && m_Events.hidden.empty() && m_Events.failed.empty());
}

TEST_F(EntityTest, HidingDuringAnotherEntitysUpdateIsSafe) {
    for (int id = 1; id <= 3; ++id) {
        Show(id);
    }
    m_App->RunFrames(1);
    // The hook stays on the instance while it is pooled. If that instance comes back as entity 4,
    // the flag stops a second HideEntity(2), which would throw.
    bool done = false;
    Get(1)->onUpdate = [&](Probe&) {
        if (done) {
            return;
        }
        done = true;
        m_Entities->HideEntity(2);  // later in this very loop
        m_Entities->HideEntity(1);  // itself
        Show(4);
    };
    m_Record.log.clear();
    m_App->RunFrames(1);
    // Entity 2 was hidden before its turn and gets no update, while 3 is still reached. Hiding is
    // immediate, but recycling waits until the loop has passed the last entity.
    EXPECT_EQ(m_Record.log, (std::vector<std::string>{"update 1", "hide 2", "hide 1", "update 3",
                                                      "recycle 2", "recycle 1"}));
    m_Record.log.clear();
    m_App->RunFrames(1);
    // The show asked for during the loop completes in the next frame, from the pool.
    EXPECT_EQ(m_Record.log, (std::vector<std::string>{"show 4", "update 3", "update 4"}));
}

TEST_F(EntityTest, DestroyingDuringAnotherEntitysUpdateIsSafe) {
    for (int id = 1; id <= 3; ++id) {
        Show(id);
    }
    m_App->RunFrames(1);
    Get(1)->onUpdate = [&](Probe& self) {
        self.onUpdate = nullptr;
        Get(2)->GetNode()->Release().reset();  // its logic is gone before its turn
    };
    m_Record.log.clear();
    m_App->RunFrames(1);
    EXPECT_EQ(m_Record.log, (std::vector<std::string>{"update 1", "update 3"}));
    // The component dropped the entity without a HideEntity call, so the log above has no hide or
    // recycle line for it.
    EXPECT_FALSE(m_Entities->HasEntity(2));
}

TEST_F(EntityTest, FrameUpdatesSwitchedOffAreSkippedAndTheSwitchIsReadAtTheEntitysTurn) {
    for (int id = 1; id <= 3; ++id) {
        Show(id);
    }
    m_App->RunFrames(1);
    Get(2)->SetFrameUpdates(false);
    Get(3)->SetFrameUpdates(false);
    m_Record.log.clear();
    m_App->RunFrames(1);
    EXPECT_EQ(m_Record.log, (std::vector<std::string>{"update 1"}));

    // Switched on by an entity earlier in the loop: updated in that same frame.
    Get(1)->onUpdate = [&](Probe& self) {
        self.onUpdate = nullptr;
        self.SetFrameUpdates(false);
        Get(3)->SetFrameUpdates(true);
    };
    m_Record.log.clear();
    m_App->RunFrames(1);
    EXPECT_EQ(m_Record.log, (std::vector<std::string>{"update 1", "update 3"}));

    // A new show starts with its updates on, whatever the pooled instance had.
    m_Entities->HideEntity(1);
    m_App->RunFrames(1);
    Show(5);
    m_Record.log.clear();
    m_App->RunFrames(1);
    // Entity 2 was never switched on again and stays silent; entity 5 is updated although its
    // instance was off when hidden.
    EXPECT_EQ(m_Record.log, (std::vector<std::string>{"show 5", "update 3", "update 5"}));
}

TEST_F(EntityTest, GetEntityAnswersForTheLogicsOwnTypeAndItsBases) {
    Show(1);
    m_Entities->ShowEntity(2, Type<OtherProbe>(), kFruit, "Player");
    m_App->RunFrames(1);
    fw::EntityLogic* probe = m_Entities->GetEntity(1);
    fw::EntityLogic* other = m_Entities->GetEntity(2);
    ASSERT_TRUE(probe && other);
    EXPECT_EQ(m_Entities->GetEntity<Probe>(1), probe);
    // A mismatch gives null, just like an unknown id, so callers can not tell the two apart from
    // the result.
    EXPECT_EQ(m_Entities->GetEntity<OtherProbe>(1), nullptr);
    EXPECT_EQ(m_Entities->GetEntity<OtherProbe>(2), other);
    EXPECT_EQ(m_Entities->GetEntity<Probe>(2), other);
    EXPECT_EQ(m_Entities->GetEntity<fw::EntityLogic>(2), other);
    EXPECT_EQ(m_Entities->GetEntity<Probe>(3), nullptr);
}

TEST_F(EntityTest, AttachMovesTheChildUnderTheParentAndDetachBringsItBack) {
    Show(10);
    Show(11);
    m_App->RunFrames(1);
    Probe* parent = Get(10);
    Probe* child = Get(11);
    ASSERT_TRUE(parent && child);
    fw::Node* socket = parent->GetNode()->Find("Socket");
    // Both fruits stand at the template position. Attaching must keep the child's world position,
    // although its new parent Socket is offset and scaled.
    fw::Vec3 before = child->GetNode()->WorldPosition();

    m_Entities->AttachEntity(11, 10, "Socket");
    EXPECT_EQ(child->GetNode()->Parent(), socket);
    EXPECT_NEAR(child->GetNode()->WorldPosition().x, before.x, 1e-5);
    EXPECT_NEAR(child->GetNode()->WorldPosition().y, before.y, 1e-5);
    EXPECT_EQ(m_Entities->GetParentEntity(11), parent);
    EXPECT_EQ(m_Entities->GetChildEntities(10), std::vector<fw::EntityLogic*>{child});
    EXPECT_TRUE(m_Record.Logged("attachTo 10 at Socket: 11"));
    EXPECT_TRUE(m_Record.Logged("attached 11 at Socket to 10"));

    EXPECT_EQ(ErrorOf([&] { m_Entities->AttachEntity(10, 10); }),
              "Can not attach entity '10' to itself.");
    // Entity 11 already hangs below 10, so this attach would close a cycle.
    EXPECT_EQ(ErrorOf([&] { m_Entities->AttachEntity(10, 11); }),
              "Can not attach entity '10' below its own child entity '11'.");
    EXPECT_EQ(ErrorOf([&] { m_Entities->AttachEntity(12, 10); }),
              "Can not find child entity '12'.");

    m_Entities->DetachEntity(11);
    EXPECT_EQ(child->GetNode()->Parent(), m_Scene->Find("Entities/Player"));
    EXPECT_EQ(m_Entities->GetParentEntity(11), nullptr);
    EXPECT_TRUE(m_Entities->GetChildEntities(10).empty());
    EXPECT_TRUE(m_Record.Logged("detachFrom 10: 11"));
    EXPECT_TRUE(m_Record.Logged("detached 11 from 10"));

    // A path that is not there attaches to the parent's root; hiding the parent hides the child.
    m_Entities->AttachEntity(11, 10, "Nowhere");
    EXPECT_EQ(child->GetNode()->Parent(), parent->GetNode());
    m_Entities->HideEntity(10);
    EXPECT_FALSE(m_Entities->HasEntity(11));
    m_App->RunFrames(1);
    // The child is hidden before its parent, and its event is also the first to arrive.
    EXPECT_EQ(m_Events.hidden, (std::vector<int>{11, 10}));
    // The child is pooled as an instance of its own instead of staying inside the parent's tree.
    EXPECT_EQ(m_Entities->GetEntityGroup("Player")->PooledCount(), 2u);
}

TEST_F(EntityTest, NodesDestroyedUnderTheComponentAreForgotten) {
    Show(1);
    Show(2);
    m_App->RunFrames(1);
    int warnings = 0;
    int sink = fw::Log::AddSink(
        [&](fw::LogLevel level, std::string_view) { warnings += level == fw::LogLevel::Warning; });
    Get(1)->GetNode()->Destroy();
    m_Scene->FlushDestroyed();
    fw::Log::RemoveSink(sink);
    EXPECT_FALSE(m_Entities->HasEntity(1));
    // Losing a node that was not hidden first is tolerated, but logged as one warning.
    EXPECT_EQ(warnings, 1);
    m_App->RunFrames(1);
    // The whole scene going first must not leave the component with dangling entities.
    m_Scene.reset();
    EXPECT_FALSE(m_Entities->HasEntity(2));
    // Runs a frame with the scene gone, to show that the component does not touch the old nodes
    // when updated.
    m_App->RunFrames(1);
    // Destroyed after the scene, the reverse of TearDown, whose own resets then find null
    // pointers. Each Probe must still be destroyed exactly once.
    m_Entities.reset();
    EXPECT_EQ(m_Record.destroyed, 2);
}

}  // namespace
