/*
 * Keeps a registry of row types, owns the tables made from them, and fills the tables from files.
 * A type must be registered before a table of it can be created. LoadDataTable only queues a
 * request; the work is done in Update, which Attach hooks into the app's Logic stage. There each
 * request reads and parses its file synchronously, then reports success or failure, first to the
 * caller's callback and then as an event.
 */
#include "framework/data/DataTableComponent.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <iterator>

#include "framework/app/App.h"
#include "framework/event/EventComponent.h"
#include "framework/log/Log.h"

namespace fw {
namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Can not open data table file '" + path.string() + "'.");
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw std::runtime_error("Can not read data table file '" + path.string() + "'.");
    }
    return bytes;
}

// Runs a caller's callback; an exception it throws is logged instead of cutting short the loads
// still waiting in the same batch.
template <typename Fn, typename Notice>
void Notify(const Fn& fn, const Notice& notice) {
    if (!fn) {
        return;
    }
    try {
        fn(notice);
    } catch (const std::exception& e) {
        Log::Error("Data table '" + notice.DataTableName + "' load callback failed: " + e.what());
    }
}

}  // namespace

DataTableComponent::DataTableComponent(DataTableComponentDef def) : m_Def(std::move(def)) {}

// The stage's lambda holds this pointer, so it must be gone before the component is. The app must
// therefore still be alive here if the component was attached.
DataTableComponent::~DataTableComponent() {
    if (m_App != nullptr && m_StageHandle != 0) {
        m_App->RemoveStage(m_StageHandle);
    }
}

void DataTableComponent::Attach(App& app) {
    // Attaching again drops the earlier stage first, otherwise Update would be run by both.
    if (m_App != nullptr && m_StageHandle != 0) {
        m_App->RemoveStage(m_StageHandle);
    }
    m_App = &app;
    // An event component given in the definition takes precedence over the app's own.
    if (m_Def.event == nullptr) {
        m_Def.event = &app.Event();
    }
    m_StageHandle =
        app.AddStage(FrameStage::Logic, "DataTable", [this](const FrameTime&) { Update(); });
}

// Keeps names and types one to one, using two maps that are filled together. Repeating the same
// pair does nothing and keeps the first factory; a name or a type that is already paired
// differently throws.
void DataTableComponent::RegisterRowType(const std::string& rowTypeName, std::type_index type,
                                         Factory create) {
    const auto byName = m_RowTypes.find(rowTypeName);
    if (byName != m_RowTypes.end()) {
        if (byName->second.type == type) {
            return;
        }
        throw std::invalid_argument("Data row type name '" + rowTypeName +
                                    "' is already registered for another type.");
    }
    if (m_RowTypeNames.count(type) != 0) {
        throw std::invalid_argument("Data row type '" + rowTypeName +
                                    "' is already registered as '" + m_RowTypeNames.at(type) +
                                    "'.");
    }
    m_RowTypes.emplace(rowTypeName, RowType{type, std::move(create)});
    m_RowTypeNames.emplace(type, rowTypeName);
}

bool DataTableComponent::HasDataRowType(std::string_view rowTypeName) const {
    return m_RowTypes.find(rowTypeName) != m_RowTypes.end();
}

const std::string* DataTableComponent::RowTypeNameOf(std::type_index type) const {
    const auto it = m_RowTypeNames.find(type);
    return it == m_RowTypeNames.end() ? nullptr : &it->second;
}

DataTableBase& DataTableComponent::CreateDataTable(std::string_view rowTypeName,
                                                   std::string_view variant,
                                                   std::string_view name) {
    const auto type = m_RowTypes.find(rowTypeName);
    if (type == m_RowTypes.end()) {
        throw std::invalid_argument("Can not create a data table of row type '" +
                                    std::string(rowTypeName) + "': the type is not registered.");
    }
    // The display name is not part of the key, so a second table with the same row type and
    // variant is refused even under another name.
    Key key{std::string(rowTypeName), std::string(variant)};
    if (m_Tables.count(key) != 0) {
        throw std::invalid_argument("Data table '" + key.first +
                                    (key.second.empty() ? "" : "_" + key.second) +
                                    "' already exists.");
    }
    // The factory runs before the map is touched, so if it throws no entry is left behind. It also
    // needs key.second before the key is moved away below.
    auto table = type->second.create(key.second, std::string(name));
    DataTableBase& ref = *table;
    m_Tables.emplace(std::move(key), std::move(table));
    return ref;
}

bool DataTableComponent::HasDataTable(std::string_view rowTypeName,
                                      std::string_view variant) const {
    return GetDataTable(rowTypeName, variant) != nullptr;
}

DataTableBase* DataTableComponent::GetDataTable(std::string_view rowTypeName,
                                                std::string_view variant) const {
    const auto it = m_Tables.find(Key(std::string(rowTypeName), std::string(variant)));
    return it == m_Tables.end() ? nullptr : it->second.get();
}

std::vector<DataTableBase*> DataTableComponent::GetAllDataTables() const {
    std::vector<DataTableBase*> tables;
    tables.reserve(m_Tables.size());
    for (const auto& [key, table] : m_Tables) {
        tables.push_back(table.get());
    }
    return tables;
}

// Load requests still queued for the table are not removed; Complete reports them as failed if no
// table has that key by then. Returns false when there was nothing to destroy.
bool DataTableComponent::DestroyDataTable(std::string_view rowTypeName, std::string_view variant) {
    return m_Tables.erase(Key(std::string(rowTypeName), std::string(variant))) != 0;
}

int DataTableComponent::LoadDataTable(DataTableBase& table, std::string_view dataTableAssetName,
                                      int priority, std::any userData, SuccessFn onSuccess,
                                      FailureFn onFailure) {
    const int handle = m_NextHandle++;
    // The request stores the table's key, not its address, so it stays valid if the table is
    // destroyed while waiting. A table created again under the same key before the update receives
    // the rows.
    m_Pending.push_back(Request{handle, priority, Key(table.RowTypeName(), table.Variant()),
                                std::string(dataTableAssetName), std::move(userData),
                                std::move(onSuccess), std::move(onFailure)});
    return handle;
}

void DataTableComponent::Update() {
    if (m_Pending.empty()) {
        return;
    }
    std::vector<Request> batch;
    // Callbacks may call LoadDataTable while the batch is running. Taking the queue first keeps
    // such requests out of the vector being walked; they wait for the next Update.
    batch.swap(m_Pending);
    // Higher priorities go first, and the stable sort keeps call order among equals: requests
    // queued with 0, 5, 0 run as second, first, third.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Request& a, const Request& b) { return a.priority > b.priority; });
    for (Request& request : batch) {
        Complete(request);
    }
}

void DataTableComponent::Complete(Request& request) {
    const auto started = std::chrono::steady_clock::now();
    // Looked up for each request rather than once per batch, because a callback of an earlier
    // request may have destroyed the table.
    const auto it = m_Tables.find(request.table);
    // A copy of the name, since the failure notice needs one even when the table is gone; it is
    // then built from the key, such as "FruitInfo_Hard".
    const std::string tableName =
        it != m_Tables.end() ? it->second->Name()
                             : request.table.first +
                                   (request.table.second.empty() ? "" : "_" + request.table.second);
    // Staying empty is what marks success further down.
    std::string error;
    if (it == m_Tables.end()) {
        error = "Data table '" + tableName + "' was destroyed before its load completed.";
    } else {
        try {
            // Without a resolver the asset name itself is used as the path.
            const std::filesystem::path file = m_Def.resolve
                                                   ? m_Def.resolve(request.assetName)
                                                   : std::filesystem::path(request.assetName);
            const std::vector<std::uint8_t> bytes = ReadFile(file);
            // The format follows the asset name, not the resolved path, so a resolver may map to a
            // file with another ending without changing how it is parsed.
            it->second->ParseData(bytes, DataTableFormatOf(request.assetName), request.assetName,
                                  request.userData);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }

    if (error.empty()) {
        auto notice = std::make_shared<LoadDataTableSuccessEventArgs>();
        notice->RowTypeName = request.table.first;
        notice->DataTableName = tableName;
        notice->DataTableAssetName = request.assetName;
        // Covers lookup, file reading and parsing, but neither the time spent in the queue nor the
        // callback, which runs afterwards.
        notice->Duration =
            std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
        notice->UserData = request.userData;
        // The callback must come before Fire, which is handed the notice by move and leaves this
        // pointer empty.
        Notify(request.onSuccess, *notice);
        if (m_Def.event != nullptr) {
            m_Def.event->Fire(this, std::move(notice));
        }
    } else {
        // Covers a destroyed table, an unreadable file and a bad row alike. In the last case the
        // rows added before the bad one are still in the table when the callback runs.
        auto notice = std::make_shared<LoadDataTableFailureEventArgs>();
        notice->RowTypeName = request.table.first;
        notice->DataTableName = tableName;
        notice->DataTableAssetName = request.assetName;
        notice->ErrorMessage = error;
        notice->UserData = request.userData;
        Notify(request.onFailure, *notice);
        if (m_Def.event != nullptr) {
            m_Def.event->Fire(this, std::move(notice));
        }
    }
}

}  // namespace fw
