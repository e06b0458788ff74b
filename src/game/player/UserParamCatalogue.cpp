/*
 * Ties each numbered user parameter to one field of the user record, so values can move between
 * record and text without a switch over ids. A row of one constant table holds a pointer to the
 * member, and both conversions visit that pointer and pick their branch from the member's type.
 * Reading text into a field either succeeds or leaves the field as it was. No state is kept here
 * apart from the table; the record is always passed in by the caller.
 */
#include "game/player/UserParamCatalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace tavrik {
namespace {

using K = UserParamKind;
using U = GMUserData;

// A row's position matters as well as its id: a new parameter goes at the end with the next id,
// and the array size grows with it. The conversions below follow the member pointer's type and do
// not look at the kind, so the two must be kept in agreement by hand. Many fields share a type, so
// a pointer to the wrong one still compiles.
const std::array<UserParam, 26> kParams = {{
    {1, "CurrentLevel", K::Integer, &U::currentLevel, "1"},
    {2, "RebornItemNum", K::Integer, &U::rebornItemNum, "0"},
    {3, "MGameMusic", K::Flag, &U::mGameMusic, "TRUE"},
    {4, "MGameSoundEffect", K::Flag, &U::mGameSoundEffect, "TRUE"},
    {5, "GameShake", K::Flag, &U::mGameShake, "TRUE"},
    {6, "IscompleteGuide", K::Flag, &U::iscompleteGuide, "FALSE"},
    {7, "SignInDay", K::Integer, &U::mSignInDay, "0"},
    {8, "PassLevelNum", K::Integer, &U::passLevelNum, "0"},
    {9, "NickName", K::Text, &U::mName, "Player"},
    {10, "BestScore", K::Integer, &U::bestScore, "0"},
    {11, "IsHadShowIOSStarWindow", K::Flag, &U::mIsHadShowIOSStarWindow, "FALSE"},
    {12, "NeedShowPropBtn", K::Flag, &U::mNeedShowPropBtn, "FALSE"},
    {13, "HasMergeWatermelon", K::Flag, &U::hasMergeWatermelon, "FALSE"},
    {14, "MergeWatermelonTimes", K::Integer, &U::mergeWatermelonTimes, "0"},
    {15, "HasMergeHalfWatermelon", K::Flag, &U::hasMergeHalfWatermelon, "FALSE"},
    {16, "HasComboFive", K::Flag, &U::hasComboFive, "FALSE"},
    {17, "HasComboSix", K::Flag, &U::hasComboSix, "FALSE"},
    {18, "HasComboSeven", K::Flag, &U::hasComboSeven, "FALSE"},
    {19, "HasComboEight", K::Flag, &U::hasComboEight, "FALSE"},
    {20, "TreeLevel", K::Integer, &U::mTreeLevel, "1"},
    {21, "FeiLiaoCount", K::Integer, &U::mFeiLiaoCount, "1000"},
    {22, "SesameBestScore", K::Integer, &U::sesameBestScore, "0"},
    {23, "HasMergeTwoWatermelon", K::Flag, &U::hasMergeTwoWatermelon, "FALSE"},
    {24, "HistoryGameTimes", K::Integer, &U::historyGameTimes, "0"},
    {25, "HistoryMergeMaxFruit", K::Integer, &U::historyMergeMaxFruit, "1"},
    {26, "HistoryMergeMinFruit", K::Integer, &U::historyMergeMinFruit, "10"},
}};

std::string_view Trim(std::string_view text) {
    // The cast is needed because std::isspace is undefined for negative char values, which bytes
    // of non-ASCII text can have.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal is given no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const UserParam> UserParamCatalogue::Entries() {
    return kParams;
}

const UserParam* UserParamCatalogue::Find(std::int32_t id) {
    // Ids run 1..26 in order, so the id is the index plus one.
    if (id < 1 || id > static_cast<std::int32_t>(kParams.size())) {
        return nullptr;
    }
    // Id 26, for example, reads index 25.
    return &kParams[static_cast<std::size_t>(id - 1)];
}

std::string UserParamCatalogue::ValueText(const GMUserData& userData, const UserParam& param) {
    return std::visit(
        [&](auto member) -> std::string {
            const auto& value = userData.*member;
            using V = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<V, bool>) {
                // ApplyInitValue ignores case, so this spelling reads back as the same flag.
                return value ? "True" : "False";
            } else if constexpr (std::is_same_v<V, std::string>) {
                return value;
            } else {
                return std::to_string(value);
            }
        },
        param.field);
}

bool UserParamCatalogue::ApplyInitValue(GMUserData& userData, const UserParam& param,
                                        std::string_view text) {
    return std::visit(
        [&](auto member) -> bool {
            auto& value = userData.*member;
            using V = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<V, bool>) {
                const std::string_view flag = Trim(text);
                if (EqualsIgnoreCase(flag, "true")) {
                    value = true;
                } else if (EqualsIgnoreCase(flag, "false")) {
                    value = false;
                } else {
                    return false;
                }
                return true;
            } else if constexpr (std::is_same_v<V, std::string>) {
                // Text is taken exactly as given, surrounding spaces and empty text included.
                value = std::string(text);
                return true;
            } else {
                std::string_view digits = Trim(text);
                // std::from_chars accepts no leading plus, so "+5" is cut to "5". The digit check
                // keeps "+-5" whole, so it is rejected rather than read as -5.
                if (digits.size() > 1 && digits.front() == '+' &&
                    std::isdigit(static_cast<unsigned char>(digits[1])) != 0) {
                    digits.remove_prefix(1);
                }
                V parsed{};
                const auto [end, error] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
                // The whole text has to be one number that fits the field: "12a" stops before the
                // end and 99999999999 overflows 32 bits, so both return false with the field
                // untouched.
                if (digits.empty() || error != std::errc() ||
                    end != digits.data() + digits.size()) {
                    return false;
                }
                value = parsed;
                return true;
            }
        },
        param.field);
}

// Captures the field's value at the time of the call, not the table's start text, so a field has
// to be seeded before its entry is made if the entry is to show the seeded value.
UserData UserParamCatalogue::MakeEntry(const GMUserData& userData, const UserParam& param) {
    return UserData(param.id, param.paramsName, ValueText(userData, param));
}

}  // namespace tavrik
