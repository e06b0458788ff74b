/*
 * Keeps one table of the game's row types and lets callers handle any of them without knowing its
 * C++ class. Entry instantiates the typed Register, Compile and Dump templates for a row class and
 * stores their addresses beside its two names. A caller finds an entry by either name, or walks
 * them all, and calls through its function pointers. Compile and Dump are opposite directions:
 * each parses into a temporary DataTable and writes the rows out in the other form.
 */
#include "game/config/GMDataRowTypes.h"

#include <array>

#include "framework/data/BinaryWriter.h"
#include "framework/data/DataTable.h"
#include "framework/data/DataTableComponent.h"
#include "game/config/GMAwardInfo.h"
#include "game/config/GMBlockInfo.h"
#include "game/config/GMCharacterInfo.h"
#include "game/config/GMEntityInfo.h"
#include "game/config/GMFashionInfo.h"
#include "game/config/GMFruitInfo.h"
#include "game/config/GMLevelInfo.h"
#include "game/config/GMLevelInfo1.h"
#include "game/config/GMMatchInfo.h"
#include "game/config/GMMusicInfo.h"
#include "game/config/GMNameInfo.h"
#include "game/config/GMOnLineRewardInfo.h"
#include "game/config/GMPhotoInfo.h"
#include "game/config/GMQXAdvertisingInfo.h"
#include "game/config/GMQXDictionaryInfo.h"
#include "game/config/GMQXEffectInfo.h"
#include "game/config/GMQXStatisticsInfo.h"
#include "game/config/GMRankInfo.h"
#include "game/config/GMRewardInfo.h"
#include "game/config/GMSigninRewardInfo.h"
#include "game/config/GMSkillInfo.h"
#include "game/config/GMSoundInfo.h"
#include "game/config/GMTreeInfo.h"
#include "game/config/GMUIFormInfo.h"
#include "game/config/GMUISoundInfo.h"
#include "game/config/GMUserInfo.h"
#include "game/config/GMWeaponInfo.h"

namespace tavrik {
namespace {

// The whole text is parsed before a byte is written, so a parse error yields no partial output.
// The table exists only for this call; nothing is registered with a component.
template <typename TRow>
std::vector<std::uint8_t> Compile(std::string_view tableName, std::string_view text,
                                  std::string_view source) {
    fw::DataTable<TRow> table{"", "", std::string(tableName)};
    table.ParseText(text, source);
    fw::BinaryWriter writer;
    for (const TRow& row : table.GetAllDataRows()) {
        const std::vector<std::uint8_t> record = row.WriteBinary();
        // The length goes in front because WriteBinary leaves it out, and a reader needs it to
        // find the next record. It takes 7 bits per byte: a 200-byte record gets the prefix C8 01
        // and occupies 202 bytes.
        writer.Write7BitEncodedInt32(static_cast<std::int32_t>(record.size()));
        writer.WriteBytes(record);
    }
    return writer.Take();
}

// The header lines come from the schema, not from the binary input, so even a table without rows
// gives a text with its header.
template <typename TRow>
std::string Dump(std::string_view tableName, std::span<const std::uint8_t> bytes,
                 std::string_view source) {
    fw::DataTable<TRow> table{"", "", std::string(tableName)};
    table.ParseBinary(bytes, source);
    std::string text = TRow::Schema().HeaderLines();
    for (const TRow& row : table.GetAllDataRows()) {
        // A row's writer knows neither its table nor the source, so the error is thrown again with
        // both and the row's id in front of the reason.
        try {
            text += row.WriteText();
        } catch (const fw::DataTableError& e) {
            throw fw::DataTableError("Data table '" + std::string(tableName) + "' (" +
                                     std::string(source) + ") row with id " +
                                     std::to_string(row.Id()) + ": " + e.what());
        }
        // WriteText gives the line without its end, so each row, the last one included, is closed
        // here.
        text += '\n';
    }
    return text;
}

// Hides TRow behind a plain function signature, so that registrations of different row classes fit
// the same pointer type.
template <typename TRow>
void Register(fw::DataTableComponent& component, std::string_view rowTypeName) {
    component.RegisterDataRowType<TRow>(std::string(rowTypeName));
}

// The views are stored, not copied, so both names must outlive the entry; the string literals used
// below do. A new row type needs one more Entry line and its include.
template <typename TRow>
constexpr GMDataRowType Entry(std::string_view tableName, std::string_view rowTypeName) {
    return GMDataRowType{tableName, rowTypeName, &Register<TRow>, &Compile<TRow>, &Dump<TRow>};
}

// Row type names are "Tavrik.GM" + the table name, written out so the list reads plainly.
const std::array kRowTypes{
    Entry<GMAwardInfo>("AwardInfo", "Tavrik.GMAwardInfo"),
    Entry<GMBlockInfo>("BlockInfo", "Tavrik.GMBlockInfo"),
    Entry<GMCharacterInfo>("CharacterInfo", "Tavrik.GMCharacterInfo"),
    Entry<GMEntityInfo>("EntityInfo", "Tavrik.GMEntityInfo"),
    Entry<GMFashionInfo>("FashionInfo", "Tavrik.GMFashionInfo"),
    Entry<GMFruitInfo>("FruitInfo", "Tavrik.GMFruitInfo"),
    Entry<GMLevelInfo>("LevelInfo", "Tavrik.GMLevelInfo"),
    Entry<GMLevelInfo1>("LevelInfo1", "Tavrik.GMLevelInfo1"),
    Entry<GMMatchInfo>("MatchInfo", "Tavrik.GMMatchInfo"),
    Entry<GMMusicInfo>("MusicInfo", "Tavrik.GMMusicInfo"),
    Entry<GMNameInfo>("NameInfo", "Tavrik.GMNameInfo"),
    Entry<GMOnLineRewardInfo>("OnLineRewardInfo", "Tavrik.GMOnLineRewardInfo"),
    Entry<GMPhotoInfo>("PhotoInfo", "Tavrik.GMPhotoInfo"),
    Entry<GMRankInfo>("RankInfo", "Tavrik.GMRankInfo"),
    Entry<GMRewardInfo>("RewardInfo", "Tavrik.GMRewardInfo"),
    Entry<GMSigninRewardInfo>("SigninRewardInfo", "Tavrik.GMSigninRewardInfo"),
    Entry<GMSkillInfo>("SkillInfo", "Tavrik.GMSkillInfo"),
    Entry<GMSoundInfo>("SoundInfo", "Tavrik.GMSoundInfo"),
    Entry<GMTreeInfo>("TreeInfo", "Tavrik.GMTreeInfo"),
    Entry<GMUIFormInfo>("UIFormInfo", "Tavrik.GMUIFormInfo"),
    Entry<GMUISoundInfo>("UISoundInfo", "Tavrik.GMUISoundInfo"),
    Entry<GMUserInfo>("UserInfo", "Tavrik.GMUserInfo"),
    Entry<GMWeaponInfo>("WeaponInfo", "Tavrik.GMWeaponInfo"),
    Entry<GMQXAdvertisingInfo>("QXAdvertisingInfo", "Tavrik.GMQXAdvertisingInfo"),
    Entry<GMQXDictionaryInfo>("QXDictionaryInfo", "Tavrik.GMQXDictionaryInfo"),
    Entry<GMQXEffectInfo>("QXEffectInfo", "Tavrik.GMQXEffectInfo"),
    Entry<GMQXStatisticsInfo>("QXStatisticsInfo", "Tavrik.GMQXStatisticsInfo"),
};

}  // namespace

// The span looks into a static array, so it owns nothing and stays valid after the call.
std::span<const GMDataRowType> GMDataRowTypes::All() {
    return kRowTypes;
}

// Names are compared whole and with case, so "LevelInfo" and "LevelInfo1" find different entries
// and "levelinfo" finds none. The pointer refers to the static array and must not be deleted.
const GMDataRowType* GMDataRowTypes::FindByTableName(std::string_view tableName) {
    for (const GMDataRowType& type : kRowTypes) {
        if (type.TableName == tableName) {
            return &type;
        }
    }
    return nullptr;
}

// Expects the full name with its prefix: "Tavrik.GMFruitInfo" matches, "FruitInfo" gives null.
const GMDataRowType* GMDataRowTypes::FindByRowTypeName(std::string_view rowTypeName) {
    for (const GMDataRowType& type : kRowTypes) {
        if (type.RowTypeName == rowTypeName) {
            return &type;
        }
    }
    return nullptr;
}

}  // namespace tavrik
