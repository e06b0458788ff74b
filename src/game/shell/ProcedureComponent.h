#pragma once

#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "framework/app/FrameTime.h"

namespace fw {
class App;
}

namespace tavrik {

class ProcedureBase;

// The app-phase state machine: owns the registered phases, runs the current one once a frame
// in FrameStage::Logic, and switches between them. A change requested during the frame is
// applied at a switch point: before the current phase's update (for requests from event
// handlers, timers and other stages) or right after it (for requests from the update itself),
// so a phase never runs on after it was left and the new one is entered with the frame's state
// settled. A change requested while entering a phase is applied at once after that entry.
//
// Exceptions thrown by a phase's operations are caught and logged as errors naming the phase and
// the operation; the phase stays current, so the log always says where the app stopped.
class ProcedureComponent {
public:
    // Runs on app's Logic stage from now on; the app must outlive this component.
    explicit ProcedureComponent(fw::App& app);
    // Shuts down (leaves the current phase, destroys all).
    ~ProcedureComponent();
    ProcedureComponent(const ProcedureComponent&) = delete;
    ProcedureComponent& operator=(const ProcedureComponent&) = delete;

    // Registers a phase and calls its OnInit. A second phase of the same type throws
    // std::invalid_argument.
    ProcedureBase& Add(std::unique_ptr<ProcedureBase> procedure);
    template <typename TProcedure>
    TProcedure* Get() const {
        return static_cast<TProcedure*>(Find(typeid(TProcedure)));
    }

    // Enters the entry phase at once. Throws std::logic_error when a phase is already current
    // or the type is not registered.
    template <typename TProcedure>
    void Start() {
        Start(typeid(TProcedure));
    }
    void Start(std::type_index type);

    // Requests a move to another registered phase (see the class comment). Throws
    // std::invalid_argument when the type is not registered.
    template <typename TProcedure>
    void ChangeProcedure() {
        ChangeProcedure(typeid(TProcedure));
    }
    void ChangeProcedure(std::type_index type);

    ProcedureBase* CurrentProcedure() const { return m_Current; }
    template <typename TProcedure>
    bool IsCurrent() const {
        return m_Current != nullptr && m_Current == Find(typeid(TProcedure));
    }
    // Seconds of game time since the current phase was entered.
    float CurrentProcedureTime() const { return m_CurrentTime; }
    // How many times a phase was entered since the start (phase changes + 1).
    int EnterCount() const { return m_EnterCount; }

    // The per-frame step (registered with the app by the constructor).
    void Update(const fw::FrameTime& time);
    // Leaves the current phase (isShutdown true) and destroys every phase; nothing afterwards.
    void Shutdown();

private:
    ProcedureBase* Find(std::type_index type) const;
    void ApplyPendingChange();
    void Enter(ProcedureBase& procedure);
    template <typename Fn>
    void Guarded(ProcedureBase& procedure, const char* what, Fn&& fn);

    fw::App& m_App;
    int m_Stage = 0;
    std::vector<std::pair<std::type_index, std::unique_ptr<ProcedureBase>>> m_Procedures;
    ProcedureBase* m_Current = nullptr;
    std::optional<std::type_index> m_Pending;
    float m_CurrentTime = 0.f;  // seconds of game time
    int m_EnterCount = 0;
    bool m_ShutDown = false;
};

}  // namespace tavrik
