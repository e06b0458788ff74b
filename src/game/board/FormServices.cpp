/*
 * Gives the board's forms one place to reach the player records, sounds, hints, analytics and ads.
 * Each call looks its component up afresh and keeps no state, so a component that appears or goes
 * away between calls is handled. SendVideoEvent builds on SendEvent, and the game count it may add
 * comes through Player, which hides records that are not loaded.
 */
#include "game/board/FormServices.h"

#include <any>

#include "framework/ui/UIComponent.h"
#include "game/platform/KinaroComponent.h"
#include "game/platform/PlatformRegistry.h"
#include "game/platform/StatisticsService.h"
#include "game/platform/TalkingDataComponent.h"
#include "game/player/PlayerService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/SoundExtension.h"
#include "game/ui/UIExtension.h"

namespace tavrik {

// Callers must test the result on each use, since the same call gives null early on and the
// service later.
PlayerService* FormServices::Player() {
    PlayerService& player = PlayerService::Instance();
    return player.InitFinish() ? &player : nullptr;
}

void FormServices::OpenHint(std::string text, HintType type) {
    if (fw::UIComponent* ui = GameEntryBase::UI()) {
        UIExtension::OpenUIForm(*ui, UIFormId::HintForm,
                                std::any(HintFormData(std::move(text), type)));
    }
}

void FormServices::PlayUISound(int soundId) {
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::PlayUISound(*sound, soundId);
    }
}

std::optional<int> FormServices::PlaySound(int soundId, bool loop) {
    fw::SoundComponent* sound = GameEntryBase::Sound();
    return sound ? SoundExtension::PlaySoundById(*sound, soundId, nullptr, loop) : std::nullopt;
}

void FormServices::StopSound(std::optional<int>& serialId) {
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::StopSound(*sound, serialId);
    } else {
        // With no sound component there is nothing to stop, but the id is still cleared so that
        // the caller does not hold on to a dead one.
        serialId.reset();
    }
}

ADSetting FormServices::Route() {
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    return config ? config->ADSetting : ADSetting::Kinaro;
}

void FormServices::ShowFullScreenVideo() {
    if (KinaroComponent* kinaro = PlatformRegistry::Kinaro()) {
        kinaro->ShowFullScreenVideoAd();
    }
}

std::string FormServices::HistoryGameTimesText() {
    PlayerService* player = Player();
    return std::to_string(player ? player->UserData().historyGameTimes : 0);
}

MergeMode FormServices::Mode() {
    // Asks the service directly rather than through Player, so a mode is available even before the
    // records are loaded.
    return PlayerService::Instance().CurrentMergeMode();
}

void FormServices::SendVideoEvent(std::string_view eventId, std::string_view state,
                                  bool withTimes) {
    // The count is read at the moment of sending, so two events of one offer can differ if the
    // stored number changes between them.
    if (withTimes) {
        SendEvent(eventId, {{"State", std::string(state)}, {"Times", HistoryGameTimesText()}});
    } else {
        SendEvent(eventId, {{"State", std::string(state)}});
    }
}

void FormServices::SendEvent(std::string_view eventId,
                             std::initializer_list<std::pair<std::string, std::string>> params) {
    // The parameters are copied into StatisticsParams only when there is a component to send them.
    if (TalkingDataComponent* analytics = PlatformRegistry::TalkingData()) {
        analytics->SendTalkingDataEvent(eventId, StatisticsParams(params));
    }
}

}  // namespace tavrik
