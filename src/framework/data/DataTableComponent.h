#pragma once

#include <any>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/data/DataTable.h"
#include "framework/data/DataTableBase.h"
#include "framework/data/LoadDataTableFailureEventArgs.h"
#include "framework/data/LoadDataTableSuccessEventArgs.h"

namespace fw {

class App;
class EventComponent;

// How to create a DataTableComponent.
struct DataTableComponentDef {
    // Receives the load notices (LoadDataTableSuccessEventArgs / LoadDataTableFailureEventArgs).
    // None: only the per-load callbacks report results. Attach() fills in the app's.
    EventComponent* event = nullptr;
    // Maps a logical asset path ("Assets/GameMain/...") to the file to read. Empty: the asset
    // name is used as a file path as it is.
    std::function<std::filesystem::path(std::string_view)> resolve;
};

// Creates, holds and loads the data tables. Row types are registered under a name so tables can
// be created from a table name read at run time; each table is keyed by its row type and
// variant. A load is queued and completed by Update() (once a frame once attached), so its
// notice never arrives inside the call that asked for it: the event is fired into the event
// queue and the callbacks run during Update().
class DataTableComponent {
public:
    using SuccessFn = std::function<void(const LoadDataTableSuccessEventArgs&)>;
    using FailureFn = std::function<void(const LoadDataTableFailureEventArgs&)>;

    explicit DataTableComponent(DataTableComponentDef def = {});
    ~DataTableComponent();
    DataTableComponent(const DataTableComponent&) = delete;
    DataTableComponent& operator=(const DataTableComponent&) = delete;

    // Completes queued loads in the app's Logic stage and fires notices into the app's event
    // component unless the definition named another. The app must outlive this component.
    void Attach(App& app);

    // Registers TRow under `rowTypeName`. Registering the same pair again does nothing; the name
    // or the type already taken by another registration throws std::invalid_argument.
    template <DataRow TRow>
    void RegisterDataRowType(const std::string& rowTypeName);
    bool HasDataRowType(std::string_view rowTypeName) const;

    // Creates an empty table. Throws std::invalid_argument when the row type is not registered
    // or the table (row type and variant) already exists. `name` labels the table in messages
    // and notices; empty gives the row type name (and "_" + variant).
    DataTableBase& CreateDataTable(std::string_view rowTypeName, std::string_view variant = {},
                                   std::string_view name = {});
    template <DataRow TRow>
    DataTable<TRow>& CreateDataTable(std::string_view variant = {}, std::string_view name = {});

    bool HasDataTable(std::string_view rowTypeName, std::string_view variant = {}) const;
    template <DataRow TRow>
    bool HasDataTable(std::string_view variant = {}) const {
        return GetDataTable<TRow>(variant) != nullptr;
    }
    // The table, or null.
    DataTableBase* GetDataTable(std::string_view rowTypeName, std::string_view variant = {}) const;
    template <DataRow TRow>
    DataTable<TRow>* GetDataTable(std::string_view variant = {}) const;
    // Every table, ordered by row type name, then variant.
    std::vector<DataTableBase*> GetAllDataTables() const;
    // Destroys the table; false when there is none. A queued load of it then fails.
    bool DestroyDataTable(std::string_view rowTypeName, std::string_view variant = {});
    std::size_t Count() const { return m_Tables.size(); }

    // Queues reading `dataTableAssetName` into `table`: ".bytes" assets in the binary form, all
    // others in the text form. Higher priorities are read first, equal ones in request order.
    // Returns a handle (never 0).
    int LoadDataTable(DataTableBase& table, std::string_view dataTableAssetName, int priority = 0,
                      std::any userData = {}, SuccessFn onSuccess = {}, FailureFn onFailure = {});
    std::size_t PendingLoads() const { return m_Pending.size(); }
    // Reads every load queued before this call; loads queued by the callbacks wait for the next.
    void Update();

private:
    using Key = std::pair<std::string, std::string>;  // row type name, variant
    using Factory = std::function<std::unique_ptr<DataTableBase>(const std::string& variant,
                                                                 const std::string& name)>;
    struct RowType {
        std::type_index type;
        Factory create;
    };
    struct Request {
        int handle;
        int priority;
        Key table;
        std::string assetName;
        std::any userData;
        SuccessFn onSuccess;
        FailureFn onFailure;
    };

    void RegisterRowType(const std::string& rowTypeName, std::type_index type, Factory create);
    const std::string* RowTypeNameOf(std::type_index type) const;
    void Complete(Request& request);

    DataTableComponentDef m_Def;
    App* m_App = nullptr;
    int m_StageHandle = 0;
    std::map<std::string, RowType, std::less<>> m_RowTypes;
    std::unordered_map<std::type_index, std::string> m_RowTypeNames;
    std::map<Key, std::unique_ptr<DataTableBase>> m_Tables;
    std::vector<Request> m_Pending;
    int m_NextHandle = 1;
};

template <DataRow TRow>
void DataTableComponent::RegisterDataRowType(const std::string& rowTypeName) {
    RegisterRowType(rowTypeName, typeid(TRow),
                    [rowTypeName](const std::string& variant, const std::string& name) {
                        return std::make_unique<DataTable<TRow>>(rowTypeName, variant, name);
                    });
}

template <DataRow TRow>
DataTable<TRow>& DataTableComponent::CreateDataTable(std::string_view variant,
                                                     std::string_view name) {
    const std::string* rowTypeName = RowTypeNameOf(typeid(TRow));
    if (rowTypeName == nullptr) {
        throw std::invalid_argument(std::string("Can not create a data table of row type '") +
                                    typeid(TRow).name() + "': the type is not registered.");
    }
    return static_cast<DataTable<TRow>&>(CreateDataTable(*rowTypeName, variant, name));
}

template <DataRow TRow>
DataTable<TRow>* DataTableComponent::GetDataTable(std::string_view variant) const {
    const std::string* rowTypeName = RowTypeNameOf(typeid(TRow));
    if (rowTypeName == nullptr) {
        return nullptr;
    }
    return static_cast<DataTable<TRow>*>(GetDataTable(*rowTypeName, variant));
}

}  // namespace fw
