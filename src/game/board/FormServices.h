#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "game/player/MergeMode.h"
#include "game/screens/HintFormData.h"
#include "game/shell/ADSetting.h"

namespace tavrik {

// The small calls the board's forms and the end screens make into the rest of the game: the
// hint toast, interface and board sounds, the game-analytics events of the ad buttons, the ad
// route and the full-screen video after a lost game. (The rewarded video itself is
// RewardedVideo::Request, which also shows the failure hint.)
// Each quietly does nothing when the registry lacks what it needs (a sound component, the UI,
// the analytics component), so a form works in a test rig that has only part of the game.
class PlayerService;

class FormServices {
public:
    // The player service once its records are loaded, else null.
    static PlayerService* Player();

    // The sound of every button press.
    static constexpr int kButtonSound = 11;

    // Opens the hint form (UIFormId::HintForm) with that text and icon.
    static void OpenHint(std::string text, HintType type);
    // An interface sound by its UISoundInfo id.
    static void PlayUISound(int soundId);
    // A board sound by its SoundInfo id, flat; its serial id, or none.
    static std::optional<int> PlaySound(int soundId, bool loop);
    // Stops a sound started by PlaySound and clears the id.
    static void StopSound(std::optional<int>& serialId);

    // The ad route the configuration names (Kinaro without a configuration).
    static ADSetting Route();
    // The publisher SDK's full-screen video; nothing without the SDK.
    static void ShowFullScreenVideo();

    // The player's games played so far, as text ("0" before the records are loaded).
    static std::string HistoryGameTimesText();
    // The current merge mode (watermelon before the records are loaded).
    static MergeMode Mode();
    // A video event of the game analytics: {"State": state} and, when withTimes, {"Times":
    // HistoryGameTimesText()}.
    static void SendVideoEvent(std::string_view eventId, std::string_view state, bool withTimes);
    // A custom event with the given parameters, in order.
    static void SendEvent(std::string_view eventId,
                          std::initializer_list<std::pair<std::string, std::string>> params);
};

}  // namespace tavrik
