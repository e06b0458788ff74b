/*
 * Drives the app phases from one per-frame stage. ChangeProcedure just records a request in
 * m_Pending; ApplyPendingChange later leaves the current phase and enters the requested one, from
 * Start or from either side of an update. Phase callbacks go through Guarded, so a standard
 * exception in one does not stop the switch or the shutdown around it. After Shutdown the
 * component cannot be started again.
 */
#include "game/shell/ProcedureComponent.h"

#include <stdexcept>
#include <string>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "game/shell/ProcedureBase.h"

namespace tavrik {

namespace {

// Entries that each ask for the next phase at once must still end: a chain longer than the
// number of phases is a loop.
constexpr int kMaxChangesPerSwitch = 16;

}  // namespace

ProcedureComponent::ProcedureComponent(fw::App& app) : m_App(app) {
    m_Stage = m_App.AddStage(fw::FrameStage::Logic, "procedures",
                             [this](const fw::FrameTime& t) { Update(t); });
}

ProcedureComponent::~ProcedureComponent() {
    // Phases are shut down while the app still holds the stage; the stage goes next, because its
    // callback captures this object.
    Shutdown();
    m_App.RemoveStage(m_Stage);
}

// Catches what derives from std::exception; anything else thrown passes through to the caller.
template <typename Fn>
void ProcedureComponent::Guarded(ProcedureBase& procedure, const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        fw::Log::Error("Procedure '" + std::string(procedure.Name()) + "' failed in " + what +
                       ": " + e.what());
    }
}

ProcedureBase& ProcedureComponent::Add(std::unique_ptr<ProcedureBase> procedure) {
    if (!procedure) {
        throw std::invalid_argument("Procedure is invalid.");
    }
    // typeid on the dereferenced pointer gives the runtime type, since ProcedureBase is
    // polymorphic. That is the key Get and ChangeProcedure look up.
    const std::type_index type = typeid(*procedure);
    if (Find(type) != nullptr) {
        throw std::invalid_argument("Procedure '" + std::string(procedure->Name()) +
                                    "' is already registered.");
    }
    ProcedureBase& added = *procedure;
    // The phase is stored before OnInit runs, so OnInit can already find it, and it stays
    // registered if OnInit throws. The reference taken above survives the move, which transfers
    // the pointer and not the object.
    m_Procedures.emplace_back(type, std::move(procedure));
    Guarded(added, "OnInit", [&] { added.OnInit(*this); });
    return added;
}

ProcedureBase* ProcedureComponent::Find(std::type_index type) const {
    for (const auto& [t, p] : m_Procedures) {
        if (t == type) {
            return p.get();
        }
    }
    return nullptr;
}

void ProcedureComponent::Start(std::type_index type) {
    if (m_Current != nullptr || m_ShutDown) {
        throw std::logic_error("The procedures have already started.");
    }
    ProcedureBase* entry = Find(type);
    if (entry == nullptr) {
        throw std::logic_error(std::string("Entry procedure '") + type.name() +
                               "' is not registered.");
    }
    Enter(*entry);
    // Handles a request made during the entry phase's OnEnter, without waiting for the first
    // frame.
    ApplyPendingChange();
}

void ProcedureComponent::ChangeProcedure(std::type_index type) {
    if (Find(type) == nullptr) {
        throw std::invalid_argument(std::string("Procedure '") + type.name() +
                                    "' is not registered.");
    }
    // A later request before the switch point replaces this one. The check above is what lets
    // ApplyPendingChange dereference the result of Find.
    m_Pending = type;
}

void ProcedureComponent::Enter(ProcedureBase& procedure) {
    // Made current before OnEnter runs, so the phase counts as current inside its own entry and
    // remains so if that fails.
    m_Current = &procedure;
    m_CurrentTime = 0.f;
    ++m_EnterCount;
    fw::Log::Info("Enter procedure '" + std::string(procedure.Name()) + "'.");
    Guarded(procedure, "OnEnter", [&] { procedure.OnEnter(*this); });
}

void ProcedureComponent::ApplyPendingChange() {
    for (int i = 0; m_Pending && i < kMaxChangesPerSwitch; ++i) {
        ProcedureBase* next = Find(*m_Pending);
        // Cleared before the callbacks, so a request made in OnLeave or OnEnter is seen as a new
        // one by the next round of the loop.
        m_Pending.reset();
        if (m_Current != nullptr) {
            ProcedureBase& leaving = *m_Current;
            Guarded(leaving, "OnLeave", [&] { leaving.OnLeave(*this, false); });
        }
        Enter(*next);
    }
    // Reached with a request still waiting after 16 changes: the seventeenth is dropped and the
    // phase entered last stays current.
    if (m_Pending) {
        m_Pending.reset();
        fw::Log::Error("Procedures keep changing on entry; stopped in '" +
                       std::string(m_Current->Name()) + "'.");
    }
}

void ProcedureComponent::Update(const fw::FrameTime& time) {
    if (m_Current == nullptr) {
        return;
    }
    ApplyPendingChange();
    ProcedureBase& current = *m_Current;
    // Time is added before the update, so with frames of 0.02 s the first OnUpdate after an entry
    // reads 0.02, not 0.
    m_CurrentTime += time.deltaTime;
    Guarded(current, "OnUpdate", [&] { current.OnUpdate(*this, time); });
    ApplyPendingChange();
}

void ProcedureComponent::Shutdown() {
    if (m_ShutDown) {
        return;
    }
    // Set before any callback, so a Shutdown called from within one returns at once. A change
    // requested in OnLeave below is not applied.
    m_ShutDown = true;
    m_Pending.reset();
    if (m_Current != nullptr) {
        ProcedureBase& leaving = *m_Current;
        Guarded(leaving, "OnLeave", [&] { leaving.OnLeave(*this, true); });
        m_Current = nullptr;
    }
    // OnDestroy runs for registered phases whether or not they were entered, in order of
    // registration. The list is cleared after the loop, so phases can still be looked up during
    // it.
    for (auto& [type, procedure] : m_Procedures) {
        ProcedureBase& p = *procedure;
        Guarded(p, "OnDestroy", [&] { p.OnDestroy(*this); });
    }
    m_Procedures.clear();
}

}  // namespace tavrik
