/*
 * Loads the data tables and holds the app in this phase until each of them has arrived. OnEnter
 * subscribes to the loader's notices, registers one flag per table and queues the loads; the
 * notices then set flags or record failures. OnUpdate compares the set flags with all flags and
 * moves on when they match. Progress and failure texts go out through the data node, which is
 * rewritten after each change.
 */
#include "game/shell/ProcedurePreload.h"

#include <algorithm>
#include <any>

#include "framework/data/DataTableComponent.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/log/Log.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/settings/SettingComponent.h"
#include "game/config/AssetUtility.h"
#include "game/config/DataTableExtension.h"
#include "game/shell/DataTableNameList.h"
#include "game/shell/GameEntryBase.h"
#include "game/shell/ProcedureMain.h"
#include "game/ui/UGuiForm.h"
#include "game/ui/UIUtils.h"

namespace tavrik {

namespace {

// Point size the main font is first opened at; texts open their own sizes later.
constexpr int kMainFontWarmUpSize = 40;

std::string PendingKey(std::string_view dataTableName) {
    return "DataTable." + std::string(dataTableName);
}

// The pointer form of any_cast gives null for another type instead of throwing, so a load tagged
// with something else, or with nothing, is simply not ours. The type must match exactly: a tag
// stored as a non-const pointer would not be recognised.
bool IsTaggedFor(const std::any& userData, const ProcedurePreload* procedure) {
    const auto* tag = std::any_cast<const ProcedurePreload*>(&userData);
    return tag != nullptr && *tag == procedure;
}

}  // namespace

void ProcedurePreload::OnEnter(ProcedureComponent& owner) {
    ProcedureBase::OnEnter(owner);
    // The subscriptions come before the loads are queued, so no notice can arrive unheard.
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Subscribe(fw::LoadDataTableSuccessEventArgs::EventId(), this,
                          &ProcedurePreload::OnLoadDataTableSuccess);
        events->Subscribe(fw::LoadDataTableFailureEventArgs::EventId(), this,
                          &ProcedurePreload::OnLoadDataTableFailure);
    }
    // A new entry starts from nothing: flags or failures left from an earlier one would distort
    // the count and the published error.
    m_LoadedFlag.clear();
    m_Failures.clear();
    for (std::string_view name : DataTableNameList::DataTableNames()) {
        LoadDataTable(std::string(name));
    }
    Publish();
    if (fw::SettingComponent* setting = GameEntryBase::Setting()) {
        setting->Save();
    }
    UIUtils::InitMaterialDict();
    LoadMainFont();
}

void ProcedurePreload::OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) {
    ProcedureBase::OnUpdate(owner, time);
    // A failed table keeps its flag at false, so the count stays short and the phase never ends by
    // itself. With no tables at all, 0 < 0 is false and the app moves on at once.
    if (LoadedCount() < m_LoadedFlag.size()) {
        return;
    }
    ChangeState<ProcedureMain>(owner);
}

void ProcedurePreload::OnLeave(ProcedureComponent& owner, bool isShutdown) {
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Unsubscribe(fw::LoadDataTableSuccessEventArgs::EventId(), this,
                            &ProcedurePreload::OnLoadDataTableSuccess);
        events->Unsubscribe(fw::LoadDataTableFailureEventArgs::EventId(), this,
                            &ProcedurePreload::OnLoadDataTableFailure);
    }
    ProcedureBase::OnLeave(owner, isShutdown);
}

std::size_t ProcedurePreload::LoadedCount() const {
    return static_cast<std::size_t>(std::count_if(m_LoadedFlag.begin(), m_LoadedFlag.end(),
                                                  [](const auto& entry) { return entry.second; }));
}

// Three of twelve tables give 0.25. The empty case is answered separately because it would divide
// zero by zero.
float ProcedurePreload::Progress() const {
    return m_LoadedFlag.empty()
               ? 1.f
               : static_cast<float>(LoadedCount()) / static_cast<float>(m_LoadedFlag.size());
}

void ProcedurePreload::LoadDataTable(const std::string& dataTableName) {
    const std::string assetName = AssetUtility::GetDataTableAsset(dataTableName, TKLoadType::Bytes);
    // The flag is registered before anything can fail, so a table that cannot be queued still
    // counts as outstanding and blocks OnUpdate.
    m_LoadedFlag[PendingKey(dataTableName)] = false;
    fw::DataTableComponent* tables = GameEntryBase::DataTable();
    if (tables == nullptr) {
        Fail(dataTableName, assetName, "there is no data table component");
        return;
    }
    // The loader logs a warning and queues nothing for a name it cannot use or a table that
    // exists already; no notice would ever come, so that counts as a failure here.
    const std::size_t queuedBefore = tables->PendingLoads();
    // The cast to a const pointer gives the tag exactly the type that IsTaggedFor looks for.
    DataTableExtension::LoadDataTable(*tables, dataTableName, assetName,
                                      std::any(static_cast<const ProcedurePreload*>(this)));
    if (tables->PendingLoads() == queuedBefore) {
        Fail(dataTableName, assetName, "the load could not be queued (see the warning before)");
    }
}

void ProcedurePreload::Fail(const std::string& dataTableName, const std::string& assetName,
                            const std::string& errorMessage) {
    std::string line = "Can not load data table '" + dataTableName + "' from '" + assetName +
                       "' with error message '" + errorMessage + "'.";
    // The line is logged first, because the next statement moves its text away.
    fw::Log::Warning(line);
    m_Failures.push_back(std::move(line));
    Publish();
}

void ProcedurePreload::Publish() const {
    fw::DataNodeComponent* dataNode = GameEntryBase::DataNode();
    if (dataNode == nullptr) {
        return;
    }
    // Both values are written on each call, so the call in OnEnter also clears an error text left
    // by an earlier entry.
    dataNode->SetFloat(LoadingKey::Progress, Progress());
    std::string error;
    for (const std::string& line : m_Failures) {
        // The line break goes in front of each line but the first, so two failures read as
        // "first\nsecond" with no trailing break.
        error += (error.empty() ? "" : "\n") + line;
    }
    dataNode->SetString(LoadingKey::Error, std::move(error));
}

// The font has no flag in m_LoadedFlag and its failure is not added to m_Failures, so a missing
// font neither delays the main phase nor appears on the loading screen.
void ProcedurePreload::LoadMainFont() const {
    fw::ResourceComponent* resources = GameEntryBase::Resource();
    if (resources == nullptr) {
        return;
    }
    const std::string fontAsset = AssetUtility::GetFontAsset1("MainFont");
    try {
        UGuiForm::SetMainFont(&resources->GetFont(fontAsset, kMainFontWarmUpSize));
    } catch (const std::exception& e) {
        // Texts fall back to the system's face; the game goes on.
        fw::Log::Warning("Main font '" + fontAsset + "' cannot be loaded: " + e.what());
    }
}

void ProcedurePreload::OnLoadDataTableSuccess(fw::EventSender,
                                              const fw::LoadDataTableSuccessEventArgs& e) {
    if (!IsTaggedFor(e.UserData, this)) {
        return;
    }
    // Setting the flag again for the same table changes nothing, so a repeated notice cannot count
    // twice.
    m_LoadedFlag[PendingKey(e.DataTableName)] = true;
    fw::Log::Info("Load data table '" + e.DataTableName + "' OK.");
    Publish();
}

void ProcedurePreload::OnLoadDataTableFailure(fw::EventSender,
                                              const fw::LoadDataTableFailureEventArgs& e) {
    if (!IsTaggedFor(e.UserData, this)) {
        return;
    }
    // The flag is left at false on purpose: that is what keeps the app in this phase.
    Fail(e.DataTableName, e.DataTableAssetName, e.ErrorMessage);
}

}  // namespace tavrik
