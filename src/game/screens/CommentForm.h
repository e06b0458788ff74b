#pragma once

#include <optional>
#include <vector>

#include "framework/tween/TweenHandle.h"
#include "game/screens/CommentFormData.h"
#include "game/ui/UGuiForm.h"

namespace tavrik {

// The multi-purpose pop-up: a leave-game confirmation, the first-watermelon celebration, a
// rating request or a reward list, by the kind in its CommentFormData. Layout: "BG" holds one
// child per kind, named after it; the celebration has a rotating "MergeWatermelonEff"; the
// reward list has "PropIcon/Content1" (four entries in a row) and "PropIcon/Content2" (four in
// a grid), each entry with a child "Text". Buttons bind OnLikeBtnClick (confirm) and
// OnCloseBtnClick (close). Parameter: "effRollSpeed" (degrees a frame).
class CommentForm : public UGuiForm {
public:
    // The display names of the reward codes, in code order.
    static std::string PropName(int code);

    const std::optional<CommentFormData>& CurrentData() const { return m_CurrentData; }
    float EffRollSpeed() const { return effRollSpeed; }

    void OnLikeBtnClick();
    void OnCloseBtnClick();
    // The first watermelon's photo and news for the preview; the second one's photo too.
    void ShowShare();

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnUpdate(const fw::FrameTime& time) override;

    static void Register();

protected:
    void Configure(FormParams& params) override;

private:
    void ShowRewards();

    std::optional<CommentFormData> m_CurrentData;
    std::vector<fw::NodeRef> m_Contents;
    fw::NodeRef m_MergeWatermelonEff;
    float effRollSpeed = 2.f;  // degrees a frame
    float m_Shown = 0.f;       // seconds since the celebration opened
    bool m_Fading = false;
    fw::TweenHandle m_Fade;
};

}  // namespace tavrik
