#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrik {

// The kinds of the multi-purpose pop-up; each is a child of the pop-up's "BG" of that name.
enum class CommentFormType : std::int32_t {
    None = 0,
    AssessAuthorArea = 1,     // rating request
    PopupArea = 2,            // leave-game confirmation
    MergeWaterMelonArea = 3,  // first-watermelon celebration
    GetPropRewardArea = 4,    // reward list
};

// "AssessAuthorArea" ... ; "None" for None and unknown values.
std::string CommentFormTypeName(CommentFormType type);

// The user data of the pop-up. For GetPropRewardArea each argument is a std::vector<int>
// {code, amount} (codes: 0 ladder, 1 hammer, 2 shake, 3 fertilizer).
struct CommentFormData {
    CommentFormData(CommentFormType type, std::function<void()> sure, std::function<void()> cancal,
                    std::optional<std::vector<std::any>> args)
        : formType(type),
          SureCall(std::move(sure)),
          CancalCall(std::move(cancal)),
          Args(std::move(args)) {}

    CommentFormType formType = CommentFormType::None;
    std::function<void()> SureCall;    // run by the confirm button
    std::function<void()> CancalCall;  // run by the close button
    std::optional<std::vector<std::any>> Args;
};

}  // namespace tavrik
