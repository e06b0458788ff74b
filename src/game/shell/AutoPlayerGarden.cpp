// The autoplay's garden visit after each game, kept apart from the game-playing steps.
#include <cstdio>

#include "framework/app/App.h"
#include "framework/data/DataTableComponent.h"
#include "framework/log/Log.h"
#include "framework/ui/UIComponent.h"
#include "game/config/GMTreeInfo.h"
#include "game/player/PlayerService.h"
#include "game/screens/GardenGuideForm.h"
#include "game/shell/AutoPlayer.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/UIExtension.h"

namespace tavrik {

namespace {

// Accepts null so that a FindInForm result can be passed straight in. A node that exists under an
// inactive parent counts as not shown.
bool Shown(fw::Node* node) {
    return node != nullptr && node->ActiveInHierarchy();
}

}  // namespace

// Takes at most one step per call, a single tap or a wait, and works out the next step from the
// forms that are open. Between calls the visit is remembered by m_InGardenVisit and
// m_GardenVisitsDue.
bool AutoPlayer::VisitGarden() {
    fw::UIComponent* ui = GameEntryBase::UI();
    if (ui == nullptr || !PlayerService::HasInstance()) {
        return false;
    }
    if (!m_InGardenVisit) {
        if (m_GardenVisitsDue <= 0 || m_InGame || !FindInForm("HomeForm", "PlantingTreeBtn")) {
            return false;
        }
        // Set before the tap, so that later calls skip the HomeForm test above, which could fail
        // once the garden replaces that form.
        m_InGardenVisit = true;
        fw::Log::Info("Autoplay visits the garden.");
        return TapForm("HomeForm", "PlantingTreeBtn");
    }
    if (!FindInForm("GardenForm", "Img_ShiFeiBtn")) {
        return true;  // still opening
    }
    // A first visit: the guide shows its targets one by one.
    if (auto* guide = dynamic_cast<GardenGuideForm*>(
            UIExtension::GetUIForm(*ui, UIFormId::GardenGuideForm))) {
        fw::Node* target = guide->CurTransform();
        if (target == nullptr) {
            return true;  // the guide is starting
        }
        // An empty optional is not treated as zero: the target is then pressed as usual.
        const std::optional<std::size_t> left = guide->Remaining();
        if (left && *left == 0) {
            // The last target (the play button) would leave the garden: any touch ends the guide.
            fw::Log::Info("Autoplay ends the garden guide.");
            if (fw::Node* banner = FindInForm("GardenGuideForm", "Mask")) {
                return TapNode(*banner);
            }
        }
        fw::Log::Info("Autoplay presses the guide's target " + target->Name() + ".");
        return TapNode(*target);
    }
    PlayerService& player = PlayerService::Instance();
    // One button is pressed per call. The other, if it is shown too, gets its turn on a later
    // call, and fertilizing waits until neither is shown.
    for (const char* collect : {"OnLineNormalGet", "OnLineADGet"}) {
        if (fw::Node* button = FindInForm("GardenForm", collect); Shown(button)) {
            fw::Log::Info("Autoplay collects the online reward.");
            return TapNode(*button);
        }
    }
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    const int maxLevel = config ? config->MaxTreeLevel : 20;
    const GMUserData& user = player.UserData();
    // Repeats over calls until the fertilizer count reaches zero or the tree is at its top level;
    // without the level test, leftover fertilizer on a full-grown tree would keep the visit from
    // ending.
    if (user.mFeiLiaoCount > 0 && user.mTreeLevel < maxLevel) {
        return TapForm("GardenForm", "Img_ShiFeiBtn");
    }
    ReportGarden();
    // The visit is paid off only here, after rewards and fertilizer are done, so the report above
    // shows the final state.
    --m_GardenVisitsDue;
    m_InGardenVisit = false;
    // The next game starts from the garden; after the last one the player goes home.
    return TapForm("GardenForm", m_GamesFinished >= m_Games ? "Btn_Close" : "Btn_Play");
}

void AutoPlayer::ReportGarden() {
    PlayerService& player = PlayerService::Instance();
    const GMUserData& user = player.UserData();
    // Stays 0 when the table or the row for this level is absent, so the line then reads like
    // "experience 12/0".
    std::int32_t requirement = 0;
    if (fw::DataTableComponent* tables = GameEntryBase::DataTable()) {
        if (const auto* tree = tables->GetDataTable<GMTreeInfo>()) {
            if (const GMTreeInfo* row = tree->GetDataRow(user.mTreeLevel)) {
                requirement = row->FeiLiaoCount();
            }
        }
    }
    char line[200];
    std::snprintf(
        line, sizeof line,
        "autoplay garden: tree level %d, experience %d/%d, fertilizer %d, online reward %d",
        user.mTreeLevel, static_cast<int>(user.mTreeExp), requirement, user.mFeiLiaoCount,
        player.PlayerTimeData().currentOnLineRewardID);
    std::printf("%s\n", line);
    // Standard output is usually block-buffered when piped, so the flush lets a reading script see
    // the line at once.
    std::fflush(stdout);
    fw::Log::Info(line);
}

}  // namespace tavrik
