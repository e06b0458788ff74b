#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Vector.h"
#include "framework/render/Color.h"
#include "framework/tween/TweenHandle.h"
#include "game/ui/UGuiForm.h"

namespace fw {
class Animation;
class Node;
}  // namespace fw

namespace tavrik {

// The home screen: the first screen after loading and the one the result screen, the settings
// and the garden return to. It offers the two merge modes as a vertical two-item selector that
// follows the finger and snaps to one item (0: watermelon, 1: sesame, locked until the player has
// made a watermelon), the garden with its red dot, the share button and the fertilizer count,
// and sends the first-start analytics once per installation.
//
// The selector's content height y (canvas pixels, the content's anchored y) places item k in the
// middle at y = paddingTop + itemSize x (k - 1); p = (y - paddingTop) / itemSize + 1 is the
// selector's position in items. The centred item grows to 1.5 times its size and the two
// background images blend through their colour lists as p moves.
//
// Layout children by name (or through the layout's object map): the buttons MergeWaterMelonBtn,
// MergeSesameBtn (with its child "Text" and its sibling lock label "txt_bg"), ShareBtn and
// PlantingTreeBtn; RedPoint, FeiLiaoText; the selector TransfScrollRect (a scroll view) and its
// content RectTransfContent, whose children are the items; Image_Bg1, Image_Bg2, Image3;
// Image_title1, Image_Button1, text1 (item 0); Image_title2, Image_Button2, text2,
// Image_Descrb2, Text_descrb2 (item 1); STG1 and STG2 (animated, with the clips "xunhuan" and
// "pengzhuang"); ObjtArrowUp, ObjArrowDown, Obj_BtnEffec1, Obj_BtnEffec2. Layout parameters:
// "paddingTop" (350), "itemSize" (800), "layOutSpacing" (300), "bgColors" and "bgColors2" (one
// colour per selector stop each).
class HomeForm : public UGuiForm {
public:
    // Seconds of the snap and of every fade when the selection changes.
    static constexpr float MoveDuration = 0.5f;
    // Seconds "pengzhuang" plays on STG1 before it goes back to "xunhuan".
    static constexpr float ReturnToIdleDelay = 1.8f;
    // Finger travel is multiplied by this on the selector.
    static constexpr float DragFactor = 1.5f;
    // Interface sound of the buttons (UISoundInfo).
    static constexpr std::int32_t ClickSoundId = 11;
    // nowChosenIndex before the first selection.
    static constexpr int NoSelection = 999;
    // Engine preference set on the first open after installation.
    static constexpr const char* FirstOpenKey = "FristOpen";
    // The hint the locked sesame button shows.
    static constexpr const char* LockedHint = "Hint.NotOpenYet";  // dictionary key

    // Registers the form logic "HomeForm" for layouts (again: no change).
    static void Register();

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    // Buttons.
    void OnEnterGameClick();
    void OnMergeSesameClick();
    void OnShareGameClick();
    void OnPlantingTreeClick();
    void BtnArrowUp();
    void BtnArrowDown();

    // The selector's drag: pointer heights are canvas pixels (y up).
    void ScrollBeginDragFunc(float pointerY);
    void DragFunc(float pointerY);
    void ScrollEndDragFunc();
    // The scroll area moved: colours and scales follow the content's height.
    void ChangeFunc();

    // Snaps the content to item index over MoveDuration and, for a new index, switches looks.
    void MoveToIndex(int index);
    int GetChosenIndex(float y) const;
    void SetItemColor(float y);
    void SetItemsScale(float y);

    // The pure arithmetic of the selector, for n items of itemSize canvas pixels.
    static float SelectorPosition(float y, float paddingTop, float itemSize);
    static int GetChosenIndex(float y, int itemCount, float paddingTop, float itemSize);
    // Scale of item i at selector position p: 1.5 - |p - i| within half an item, else 1.
    static float ItemScale(float p, int index);
    // The colour of a background at content height y, or none when the list has fewer than two
    // colours or y is past the last stop. Channels are clamped to 0..1.
    static std::optional<fw::Color> BlendColor(const std::vector<fw::Color>& colors, float y,
                                               int itemCount, float itemSize, float spacing);

    int NowChosenIndex() const { return m_NowChosenIndex; }
    int ItemCount() const { return static_cast<int>(m_Items.size()); }
    // The content's height now (canvas pixels).
    float ContentY() const;

protected:
    void Configure(FormParams& params) override;

private:
    void BindHandlers();
    void RefreshSesameButton();
    void RefreshRedPoint();
    void SendFirstStart();
    void ApplyLooks(int index);
    void Fade(std::string_view objName, float alpha);
    void FadeGraphicWhite(std::string_view objName, float alpha);
    void SetShown(std::string_view objName, bool shown);
    void PlayStg1(const std::string& clip, bool loop);
    void SetContentY(float y);
    void StartGame(bool sesame);
    void PlayClick();
    // Opens the form when its layout is there; otherwise logs that it is missing and opens
    // nothing. True when the opening was asked for.
    bool OpenFormIfPresent(UIFormId formId, std::any userData = {});
    bool HasMergeWatermelon() const;

    float m_PaddingTop = 350.f;     // canvas pixels
    float m_ItemSize = 800.f;       // canvas pixels
    float m_LayoutSpacing = 300.f;  // canvas pixels
    std::vector<fw::Color> m_BgColors;
    std::vector<fw::Color> m_BgColors2;

    fw::NodeRef m_Content;
    std::vector<fw::NodeRef> m_Items;
    fw::TweenHandle m_ContentMove;
    int m_NowChosenIndex = NoSelection;
    float m_ContentBeginDragY = 0.f;  // canvas pixels
    float m_MouseBeginDragY = 0.f;    // canvas pixels
    std::string m_Stg1LoopClip;       // the clip STG1 repeats, empty: none
    int m_Stg1Generation = 0;
    float m_SesameOutlineWidth = -1.f;  // canvas pixels; < 0 until read from the layout
};

}  // namespace tavrik
