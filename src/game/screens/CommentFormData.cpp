/*
 * Maps each pop-up kind to the text that CommentForm compares with its child node names, so a
 * spelling changed here leaves that kind's content hidden.
 */
#include "game/screens/CommentFormData.h"

namespace tavrik {

std::string CommentFormTypeName(CommentFormType type) {
    switch (type) {
        case CommentFormType::AssessAuthorArea:
            return "AssessAuthorArea";
        case CommentFormType::PopupArea:
            return "PopupArea";
        case CommentFormType::MergeWaterMelonArea:
            return "MergeWaterMelonArea";
        case CommentFormType::GetPropRewardArea:
            return "GetPropRewardArea";
        case CommentFormType::None:
            break;
    }
    return "None";
}

}  // namespace tavrik
