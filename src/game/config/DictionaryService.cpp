/*
 * Looks up text values by key and converts them on request. GetInt and GetFloat both build on
 * GetString, so a missing key reaches the parser as "0" and comes out as zero, whereas a value
 * that is present but malformed throws.
 */
#include "game/config/DictionaryService.h"

#include <stdexcept>

#include "framework/data/DataTableComponent.h"
#include "game/config/GMQXDictionaryInfo.h"
#include "game/shell/GameEntryBase.h"
#include "game/util/StringUtils.h"

namespace tavrik {

namespace {

// Replaces whatever standard exception the parser throws with one type that names key and value.
// typeName brings its own article because it ends the sentence, as in "is not an int32".
template <class T>
T ParseValueOf(std::string_view key, const std::string& text, const char* typeName) {
    try {
        return StringUtils::ParseValue<T>(text);
    } catch (const std::exception&) {
        throw std::invalid_argument("DictionaryService: the value '" + text + "' of key '" +
                                    std::string(key) + "' is not " + typeName);
    }
}

}  // namespace

const GMQXDictionaryInfo* DictionaryService::FindDictionaryInfo(std::string_view key) const {
    const fw::DataTableComponent* component = GameEntryBase::DataTable();
    const auto* table =
        component == nullptr ? nullptr : component->GetDataTable<GMQXDictionaryInfo>();
    if (table == nullptr) {
        return nullptr;
    }
    return table->GetDataRow([key](const GMQXDictionaryInfo& row) { return row.Key() == key; });
}

std::string DictionaryService::GetString(std::string_view key) const {
    const GMQXDictionaryInfo* row = FindDictionaryInfo(key);
    // The default depends on the row, not on its text: a row with an empty value returns that
    // empty text, not "0".
    return row == nullptr ? std::string("0") : row->Value();
}

std::int32_t DictionaryService::GetInt(std::string_view key) const {
    return ParseValueOf<std::int32_t>(key, GetString(key), "an int32");
}

float DictionaryService::GetFloat(std::string_view key) const {
    return ParseValueOf<float>(key, GetString(key), "a number");
}

}  // namespace tavrik
