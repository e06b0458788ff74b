/*
 * Runs a ProcedureComponent inside a headless app with three phases that record their life-cycle
 * calls, and checks when a requested change of phase takes effect. The fixture adds the phases
 * before each test, and a test then hangs callbacks on them, calls Start and runs frames. The
 * phases write into one shared journal, so a single list shows the order of calls across them.
 * Failing entries, endless entry chains, misuse and shutdown are covered too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProcedureTestRig.h"
#include "framework/app/App.h"
#include "framework/event/EventComponent.h"
#include "game/shell/ProcedureBase.h"
#include "game/shell/ProcedureComponent.h"

namespace {

using tavrik::ProcedureBase;
using tavrik::ProcedureComponent;

// An event type private to these tests, so no other part of the app can be subscribed to it.
class PokeEventArgs : public fw::GameEvent<PokeEventArgs> {};

// Phases that write what happens to them into one journal.
struct Journal {
    std::vector<std::string> lines;
};

// The component is asked for phases by type, as in Start<A>(), so N exists to make each instance
// of this template a separate type. It also gives the name written to the journal.
template <int N>
class Phase : public ProcedureBase {
public:
    explicit Phase(Journal& journal) : m_Journal(journal) {}
    std::string_view Name() const override { return m_Name; }
    void OnInit(ProcedureComponent&) override { Write("init"); }
    void OnEnter(ProcedureComponent& owner) override {
        Write("enter");
        // The entry is journalled before the throw, and the throw comes before nextOnEnter, so a
        // failing entry requests no change.
        if (throwOnEnter) {
            throw std::runtime_error("no data");
        }
        if (nextOnEnter) {
            nextOnEnter(owner);
        }
    }
    void OnUpdate(ProcedureComponent& owner, const fw::FrameTime&) override {
        Write("update");
        if (nextOnUpdate) {
            nextOnUpdate(owner);
        }
    }
    void OnLeave(ProcedureComponent&, bool isShutdown) override {
        Write(isShutdown ? "leave (shutdown)" : "leave");
    }
    void OnDestroy(ProcedureComponent&) override { Write("destroy"); }

    // Gives the tests' lambdas, which are not members of a phase, a public way to ChangeState.
    template <typename T>
    static void Go(ProcedureComponent& owner) {
        ChangeState<T>(owner);
    }

    std::function<void(ProcedureComponent&)> nextOnEnter;
    std::function<void(ProcedureComponent&)> nextOnUpdate;
    bool throwOnEnter = false;

private:
    void Write(const std::string& what) { m_Journal.lines.push_back(m_Name + " " + what); }

    Journal& m_Journal;
    std::string m_Name = "Phase" + std::to_string(N);
};

using A = Phase<1>;
using B = Phase<2>;
using C = Phase<3>;

class ProcedureComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::AppOptions o;
        o.headless = true;
        o.dataDir = m_Data.Path().string();
        o.assetDir = FRUVIA_ASSET_DIR;
        m_App = std::make_unique<fw::App>(o);
        m_App->Init();
        m_Procedures = std::make_unique<ProcedureComponent>(*m_App);
        // The unique_ptr is handed over to Add, so the typed pointer is taken from the reference
        // it returns. It is valid until TearDown resets m_Procedures.
        a = static_cast<A*>(&m_Procedures->Add(std::make_unique<A>(journal)));
        b = static_cast<B*>(&m_Procedures->Add(std::make_unique<B>(journal)));
        c = static_cast<C*>(&m_Procedures->Add(std::make_unique<C>(journal)));
    }
    void TearDown() override {
        // The phases hold a reference to journal, which is declared after m_Procedures and would
        // be destroyed before it. Resetting here lets them go while the journal still exists, and
        // before the app they run on.
        m_Procedures.reset();
        m_App.reset();
    }

    fwtest::TempDir m_Data;
    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<ProcedureComponent> m_Procedures;
    Journal journal;
    A* a = nullptr;
    B* b = nullptr;
    C* c = nullptr;
};

TEST_F(ProcedureComponentTest, AChangeAskedForInAnUpdateTakesEffectRightAfterIt) {
    a->nextOnUpdate = [](ProcedureComponent& owner) { A::Go<B>(owner); };
    m_Procedures->Start<A>();
    m_App->RunFrames(2);
    // Frame 1 covers Phase1's update, its leave and Phase2's entry; Phase2's first update waits
    // for frame 2. The count of 2 is Start's entry plus this change.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"Phase1 init", "Phase2 init", "Phase3 init", "Phase1 enter",
                                        "Phase1 update", "Phase1 leave", "Phase2 enter",
                                        "Phase2 update"}));
    EXPECT_TRUE(m_Procedures->IsCurrent<B>());
    EXPECT_EQ(m_Procedures->EnterCount(), 2);
}

TEST_F(ProcedureComponentTest, AChangeFromAnEventHandlerLeavesBeforeTheOldPhaseUpdatesAgain) {
    struct Handler {
        ProcedureComponent* owner;
        void OnPoke(fw::EventSender, const PokeEventArgs&) { owner->ChangeProcedure<C>(); }
    } handler{m_Procedures.get()};
    m_App->Event().Subscribe(PokeEventArgs::EventId(), &handler, &Handler::OnPoke);
    m_Procedures->Start<A>();
    m_App->RunFrames(1);
    // Drops the calls made by Start and the first frame, so the list below holds just what follows
    // the event.
    journal.lines.clear();
    m_App->Event().Fire<PokeEventArgs>(nullptr);
    m_App->RunFrames(1);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"Phase1 leave", "Phase3 enter", "Phase3 update"}));
    // handler lives on this function's stack while the app lives until TearDown, so its
    // subscription has to end here.
    m_App->Event().UnsubscribeAll(&handler);
}

TEST_F(ProcedureComponentTest, EntryChainsSettleAndALoopIsStoppedWithAnError) {
    a->nextOnEnter = [](ProcedureComponent& owner) { A::Go<B>(owner); };
    m_Procedures->Start<A>();
    EXPECT_TRUE(m_Procedures->IsCurrent<B>()) << "applied straight after the entry";

    fwtest::LogCapture log;
    // Set after Start, because B's first entry had to settle. From here B and C send each other on
    // without end, and RunFrames returns only if the component breaks the loop.
    b->nextOnEnter = [](ProcedureComponent& owner) { B::Go<C>(owner); };
    c->nextOnEnter = [](ProcedureComponent& owner) { C::Go<B>(owner); };
    m_Procedures->ChangeProcedure<C>();
    m_App->RunFrames(1);
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Error, "Procedures keep changing on entry"), 1);
}

TEST_F(ProcedureComponentTest, AFailingEntryIsLoggedAndThePhaseStays) {
    fwtest::LogCapture log;
    b->throwOnEnter = true;
    a->nextOnUpdate = [](ProcedureComponent& owner) { A::Go<B>(owner); };
    m_Procedures->Start<A>();
    // The first frame makes the change and the failed entry. The two after it show that the entry
    // is not tried again, since the error is counted once.
    m_App->RunFrames(3);
    EXPECT_EQ(
        log.CountContaining(fw::LogLevel::Error, "Procedure 'Phase2' failed in OnEnter: no data"),
        1);
    EXPECT_TRUE(m_Procedures->IsCurrent<B>());
}

TEST_F(ProcedureComponentTest, MisuseIsAnErrorForTheCaller) {
    EXPECT_THROW(m_Procedures->Add(std::make_unique<A>(journal)), std::invalid_argument);
    m_Procedures->Start<A>();
    // std::invalid_argument derives from std::logic_error, so this line would accept either; the
    // other two checks are the stricter ones.
    EXPECT_THROW(m_Procedures->Start<B>(), std::logic_error);
    EXPECT_THROW(m_Procedures->ChangeProcedure<Phase<9>>(), std::invalid_argument);
}

TEST_F(ProcedureComponentTest, ShutdownLeavesTheCurrentPhaseAndDestroysAll) {
    m_Procedures->Start<A>();
    journal.lines.clear();
    m_Procedures->Shutdown();
    // Phase2 and Phase3 were not entered, so they get no leave, but they are still destroyed, in
    // the order they were added.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Phase1 leave (shutdown)", "Phase1 destroy",
                                                       "Phase2 destroy", "Phase3 destroy"}));
    EXPECT_EQ(m_Procedures->CurrentProcedure(), nullptr);
    m_App->RunFrames(1);
    // Still the four lines from above: a frame after Shutdown must not reach a phase.
    EXPECT_EQ(journal.lines.size(), 4u);
}

}  // namespace
