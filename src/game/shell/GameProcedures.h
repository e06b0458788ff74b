#pragma once

#include <functional>
#include <memory>

namespace fw {
class App;
}

namespace tavrik {

class ProcedureComponent;

// How the app phases are set up. Defaults suit a phone.
struct GameProceduresDef {
    // Whether the device is a tablet (the level's tablet template, a fixed camera size). None:
    // a phone.
    std::function<bool()> isTablet;
    // The main camera's orthographic half-height at the UI's reference aspect (and on a
    // tablet), world units: the level's container fits it.
    float cameraBaseHalfHeight = 6.f;
};

// The game's app phases, from launch to battle, on their own procedure component. The entry
// creates it once the registry is filled and calls Start() at the end of its start-up; the
// phases run in the app's Logic stage from the next frame on. Destroy it (or Stop()) before the
// registry's components go.
class GameProcedures {
public:
    explicit GameProcedures(fw::App& app, GameProceduresDef def = {});
    ~GameProcedures();
    GameProcedures(const GameProcedures&) = delete;
    GameProcedures& operator=(const GameProcedures&) = delete;

    // Registers the game's form logics and every phase, and enters the launch phase. Throws
    // std::logic_error when called twice.
    void Start();
    // Leaves the current phase and destroys the phases; nothing when not started.
    void Stop();

    // The phases' state machine; null before Start() and after Stop().
    ProcedureComponent* Procedure() const { return m_Procedure.get(); }

private:
    fw::App& m_App;
    GameProceduresDef m_Def;
    std::unique_ptr<ProcedureComponent> m_Procedure;
};

}  // namespace tavrik
