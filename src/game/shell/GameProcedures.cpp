/*
 * Builds the state machine of the app's phases, passes the tablet check and camera size to the
 * phases that take them, and enters the launch phase. The machine's existence is the started flag:
 * Start refuses while it exists, and Stop destroys it.
 */
#include "game/shell/GameProcedures.h"

#include <stdexcept>

#include "game/screens/HomeForm.h"
#include "game/shell/ProcedureBattle.h"
#include "game/shell/ProcedureCheckVersion.h"
#include "game/shell/ProcedureComponent.h"
#include "game/shell/ProcedureLaunch.h"
#include "game/shell/ProcedureMain.h"
#include "game/shell/ProcedurePreload.h"
#include "game/shell/ProcedureSplash.h"

namespace tavrik {

GameProcedures::GameProcedures(fw::App& app, GameProceduresDef def)
    : m_App(app), m_Def(std::move(def)) {}

GameProcedures::~GameProcedures() {
    Stop();
}

void GameProcedures::Start() {
    if (m_Procedure) {
        throw std::logic_error("The app phases have already started.");
    }
    HomeForm::Register();
    m_Procedure = std::make_unique<ProcedureComponent>(m_App);
    m_Procedure->Add(std::make_unique<ProcedureLaunch>());
    m_Procedure->Add(std::make_unique<ProcedureSplash>());
    m_Procedure->Add(std::make_unique<ProcedureCheckVersion>());
    m_Procedure->Add(std::make_unique<ProcedurePreload>());
    m_Procedure->Add(std::make_unique<ProcedureMain>(m_Def.isTablet, m_Def.cameraBaseHalfHeight));
    m_Procedure->Add(std::make_unique<ProcedureBattle>(m_Def.isTablet));
    // Entered last, when all the phases have been added.
    m_Procedure->Start<ProcedureLaunch>();
}

void GameProcedures::Stop() {
    // Does nothing on a null pointer, so the destructor may follow an explicit Stop.
    m_Procedure.reset();
}

}  // namespace tavrik
