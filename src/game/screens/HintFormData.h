#pragma once

#include <cstdint>
#include <string>

namespace tavrik {

// The icon a hint shows (its index among the hint's icons).
enum class HintType : std::int32_t { None = 0, ChuiZi = 1, TiZi = 2, YaoYiYao = 3, FeiLiao = 4 };

// The user data of the hint form: the text and the icon.
struct HintFormData {
    HintFormData(std::string hintStr, HintType type) : HintStr(std::move(hintStr)), Type(type) {}

    std::string HintStr;
    HintType Type = HintType::None;
};

}  // namespace tavrik
