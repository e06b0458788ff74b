#pragma once

#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/data/DataTableBase.h"
#include "framework/data/DataTableError.h"

namespace fw {

// What a row type must offer to live in a DataTable: a default constructor, an id, and the two
// parsers (one text line; one binary record given as the whole buffer, its start and length).
// A parser returns false or throws (the message is the reason) when the row is malformed.
template <typename TRow>
concept DataRow = std::default_initializable<TRow> &&
    requires(TRow row, const TRow& constRow, std::string_view line,
             std::span<const std::uint8_t> bytes, const std::any& userData) {
    { constRow.Id() } -> std::convertible_to<std::int32_t>;
    { row.ParseDataRow(line, userData) } -> std::convertible_to<bool>;
    {
        row.ParseDataRow(bytes, std::size_t{}, std::size_t{}, userData)
        } -> std::convertible_to<bool>;
};

// The rows of a table in file order, iterated as const TRow&.
template <typename TRow>
class DataRowRange {
public:
    using Storage = std::vector<std::unique_ptr<TRow>>;

    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const TRow*;
        using reference = const TRow&;

        Iterator() = default;
        explicit Iterator(typename Storage::const_iterator it) : m_It(it) {}
        reference operator*() const { return **m_It; }
        pointer operator->() const { return m_It->get(); }
        reference operator[](difference_type n) const { return *m_It[n]; }
        Iterator& operator++() {
            ++m_It;
            return *this;
        }
        Iterator operator++(int) { return Iterator(m_It++); }
        Iterator& operator--() {
            --m_It;
            return *this;
        }
        Iterator operator--(int) { return Iterator(m_It--); }
        Iterator& operator+=(difference_type n) {
            m_It += n;
            return *this;
        }
        Iterator& operator-=(difference_type n) {
            m_It -= n;
            return *this;
        }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return a.m_It - b.m_It;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_It == b.m_It; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.m_It <=> b.m_It; }

    private:
        typename Storage::const_iterator m_It;
    };

    explicit DataRowRange(const Storage& rows) : m_Rows(&rows) {}
    Iterator begin() const { return Iterator(m_Rows->begin()); }
    Iterator end() const { return Iterator(m_Rows->end()); }
    std::size_t size() const { return m_Rows->size(); }
    bool empty() const { return m_Rows->empty(); }
    const TRow& operator[](std::size_t index) const { return *(*m_Rows)[index]; }

private:
    const Storage* m_Rows;
};

// A table of rows of one type with unique ids: rows by id through a hash map (no scan), all rows
// in file order, and the first or all rows that satisfy a condition. Row addresses stay valid for
// the table's life (rows are never moved once added).
template <DataRow TRow>
class DataTable final : public DataTableBase {
public:
    DataTable(std::string rowTypeName, std::string variant = {}, std::string name = {})
        : DataTableBase(typeid(TRow), rowTypeName, variant,
                        name.empty() ? rowTypeName + (variant.empty() ? "" : "_" + variant)
                                     : std::move(name)) {}

    // The row with that id, or null.
    const TRow* GetDataRow(std::int32_t id) const {
        const auto it = m_ById.find(id);
        return it == m_ById.end() ? nullptr : it->second;
    }
    // The first row in file order for which condition(row) holds, or null.
    template <typename Pred>
    requires std::predicate<const Pred&, const TRow&>
    const TRow* GetDataRow(const Pred& condition) const {
        for (const auto& row : m_Rows) {
            if (condition(*row)) {
                return row.get();
            }
        }
        return nullptr;
    }
    // Every row for which condition(row) holds, in file order.
    template <typename Pred>
    requires std::predicate<const Pred&, const TRow&> std::vector<const TRow*> GetDataRows(
        const Pred& condition)
    const {
        std::vector<const TRow*> result;
        for (const auto& row : m_Rows) {
            if (condition(*row)) {
                result.push_back(row.get());
            }
        }
        return result;
    }
    // Every row, in file order.
    DataRowRange<TRow> GetAllDataRows() const { return DataRowRange<TRow>(m_Rows); }

    std::size_t Count() const override { return m_Rows.size(); }
    bool HasDataRow(std::int32_t id) const override { return m_ById.count(id) != 0; }
    void RemoveAllDataRows() override {
        m_ById.clear();
        m_Rows.clear();
    }

    // Adds a parsed row. Throws DataTableError naming the table and the id when the id is
    // already present (the table is left unchanged).
    const TRow& AddDataRow(TRow row) {
        try {
            return Insert(std::move(row));
        } catch (const DataTableError& e) {
            throw DataTableError(Label({}) + ": " + e.what());
        }
    }

protected:
    void AddDataRowFromText(std::string_view line, const std::any& userData) override {
        TRow row;
        if (!row.ParseDataRow(line, userData)) {
            throw DataTableError("the row parser rejected the row");
        }
        Insert(std::move(row));
    }
    void AddDataRowFromBinary(std::span<const std::uint8_t> bytes, std::size_t startIndex,
                              std::size_t length, const std::any& userData) override {
        TRow row;
        if (!row.ParseDataRow(bytes, startIndex, length, userData)) {
            throw DataTableError("the row parser rejected the row");
        }
        Insert(std::move(row));
    }

private:
    const TRow& Insert(TRow row) {
        const std::int32_t id = row.Id();
        if (m_ById.count(id) != 0) {
            throw DataTableError("duplicate id " + std::to_string(id) +
                                 " (an earlier row already has this id)");
        }
        m_Rows.push_back(std::make_unique<TRow>(std::move(row)));
        m_ById.emplace(id, m_Rows.back().get());
        return *m_Rows.back();
    }

    std::vector<std::unique_ptr<TRow>> m_Rows;
    std::unordered_map<std::int32_t, const TRow*> m_ById;
};

}  // namespace fw
