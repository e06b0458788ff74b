/*
 * Times loading the binary data tables and looking up a row by id. Both benchmarks give a table
 * component ResolveAsset to find its files, request loads by name, then call Update before reading
 * any table. A failed load ends in an error instead of a timing.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "framework/data/DataTableComponent.h"
#include "game/config/DataTableExtension.h"
#include "game/config/GMDataRowTypes.h"
#include "game/config/GMFruitInfo.h"

namespace {

std::filesystem::path ResolveAsset(std::string_view logical) {
    constexpr std::string_view kRoot = "Assets/";
    // substr clamps to the length, so a shorter path is no error. "Assets/GameMain/a" becomes
    // GameMain/a under FRUVIA_ASSET_DIR; a path without the prefix is appended whole.
    if (logical.substr(0, kRoot.size()) == kRoot) {
        logical.remove_prefix(kRoot.size());
    }
    return std::filesystem::path(FRUVIA_ASSET_DIR) / std::string(logical);
}

// The preload's work: all 27 tables by name from the binary form of the build's asset tree.
void BM_LoadAllBinaryTables(benchmark::State& state) {
    std::size_t rows = 0;
    for (auto _ : state) {
        // Built anew in each iteration, so no pass finds tables left by the one before.
        fw::DataTableComponent tables{fw::DataTableComponentDef{nullptr, &ResolveAsset}};
        int failures = 0;
        for (const tavrik::GMDataRowType& type : tavrik::GMDataRowTypes::All()) {
            const std::string name(type.TableName);
            tavrik::DataTableExtension::LoadDataTable(
                tables, name, "Assets/GameMain/GMResources/DataTables/Bytes/" + name + ".bytes");
        }
        tables.Update();
        // Every shipped table has rows, so an empty one is one that failed to load.
        rows = 0;
        for (const fw::DataTableBase* table : tables.GetAllDataTables()) {
            rows += table->Count();
            failures += table->Count() == 0 ? 1 : 0;
        }
        // The count catches a table that is absent altogether, which the loop above cannot see.
        if (failures != 0 || tables.Count() != 27) {
            state.SkipWithError("a table did not load; build the fruvia_tables target first");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadAllBinaryTables)->Unit(benchmark::kMicrosecond);

// Row lookups by id after loading: the hash-map path every fruit spawn takes.
void BM_FruitRowById(benchmark::State& state) {
    fw::DataTableComponent tables{fw::DataTableComponentDef{nullptr, &ResolveAsset}};
    tavrik::DataTableExtension::LoadDataTable(
        tables, "FruitInfo", "Assets/GameMain/GMResources/DataTables/Bytes/FruitInfo.bytes");
    tables.Update();
    const auto* fruits = tables.GetDataTable<tavrik::GMFruitInfo>();
    if (fruits == nullptr || fruits->Count() == 0) {
        state.SkipWithError("FruitInfo did not load");
        return;
    }
    int id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fruits->GetDataRow(id));
        // Ids cycle from 1 to 11 and back to 1, so successive lookups use different keys.
        id = id == 11 ? 1 : id + 1;
    }
}
BENCHMARK(BM_FruitRowById);

}  // namespace
