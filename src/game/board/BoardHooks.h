#pragma once

#include <functional>
#include <optional>

#include "framework/core/Vector.h"

namespace tavrik {

// The calls the board makes into the screens above it, which it does not know by type. Each
// hook is optional: an empty one is skipped (and, for the in-game screen, the game begins at
// once at the level's own birth marker). The screens fill them in when they are built; tests
// record them.
struct BoardHooks {
    // The level was shown: open the in-game screen (UIFormId::GameForm).
    std::function<void()> openGameForm;
    // A watermelon was made: open the rating pop-up (UIFormId::CommentForm with a
    // CommentFormData of type MergeWaterMelonArea and no callbacks).
    std::function<void()> openMergeWatermelonComment;
    // The first seven-combo: open the photo form (UIFormId::SavePhotoForm with a PhotoData named
    // "name" of type PhotoType::Combo).
    std::function<void()> openComboPhoto;

    // The process-wide hooks; Reset() empties them (tests).
    static BoardHooks& Get();
    static void Reset();
};

// Implemented by the in-game screen's form logic: the level takes the height new fruits appear
// at from it once that form has opened.
class IFruitBornSource {
public:
    virtual ~IFruitBornSource() = default;
    // Screen position (pixels, origin top-left) of the fruit-birth marker (`FruitBornPos`), or
    // nullopt to keep the level's own marker.
    virtual std::optional<fw::Vec2> FruitBornScreenPosition() const = 0;
    // Screen position of the lowest point of the screen's top bar (`FruitCeiling`), or nullopt
    // when nothing of the screen hangs over the birth height.
    virtual std::optional<fw::Vec2> FruitCeilingScreenPosition() const { return std::nullopt; }
};

}  // namespace tavrik
