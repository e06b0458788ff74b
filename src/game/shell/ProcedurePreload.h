#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/event/EventComponent.h"
#include "game/shell/ProcedureBase.h"

namespace fw {
class LoadDataTableFailureEventArgs;
class LoadDataTableSuccessEventArgs;
}  // namespace fw

namespace tavrik {

// Keys of the data node through which the preload phase tells the loading screen how far it is,
// without either holding the other.
struct LoadingKey {
    // float 0..1: share of the data tables loaded so far.
    static constexpr const char* Progress = "Loading.Progress";
    // string: empty while loading goes well; otherwise one line per table that failed, naming
    // the table, its asset and the reason (the same text as the log's).
    static constexpr const char* Error = "Loading.Error";
};

// The preload phase: on entry it queues every table of DataTableNameList from its binary asset
// (pending loads "DataTable.{name}"), saves the settings and reads the UI materials. Each table
// that loads is logged and counted; the app moves to the main phase on the first update after
// the last one. A table that fails, or whose load could not even be queued, is logged with its
// reason and keeps the app here, and the same reason is published for the loading screen
// (LoadingKey), so the player never faces a frozen bar without a word.
class ProcedurePreload : public ProcedureBase {
public:
    std::string_view Name() const override { return "ProcedurePreload"; }
    void OnEnter(ProcedureComponent& owner) override;
    void OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) override;
    void OnLeave(ProcedureComponent& owner, bool isShutdown) override;

    // Share of the pending loads that are done, 0..1 (1 with none).
    float Progress() const;
    std::size_t LoadedCount() const;
    std::size_t PendingCount() const { return m_LoadedFlag.size(); }
    // The failure lines so far ("Can not load data table ..."), in the order they happened.
    const std::vector<std::string>& Failures() const { return m_Failures; }

private:
    void LoadDataTable(const std::string& dataTableName);
    void Fail(const std::string& dataTableName, const std::string& assetName,
              const std::string& errorMessage);
    void Publish() const;
    void LoadMainFont() const;
    void OnLoadDataTableSuccess(fw::EventSender sender, const fw::LoadDataTableSuccessEventArgs& e);
    void OnLoadDataTableFailure(fw::EventSender sender, const fw::LoadDataTableFailureEventArgs& e);

    std::map<std::string, bool> m_LoadedFlag;  // "DataTable.{name}" -> done
    std::vector<std::string> m_Failures;
};

}  // namespace tavrik
