/*
 * Applies the daily rules once a second and saves the time when the app is left. Start runs the
 * first tick and sets the timer; Attach ties the handlers to the app's signals. A tick works on
 * the player's record only after the player service has loaded, and on dates only once the
 * server's time is known. Until then it keeps asking for that time. Ticks and OnQuit share the
 * record's last offline time, which decides whether a new day has begun.
 */
#include "game/shell/TimeRepeat.h"

#include <exception>
#include <optional>
#include <string>

#include "framework/app/App.h"
#include "framework/event/EventComponent.h"
#include "framework/log/Log.h"
#include "framework/settings/SettingComponent.h"
#include "game/board/RedPointEventArgs.h"
#include "game/net/CommandHandler.h"
#include "game/net/GMTimeUtils.h"
#include "game/player/PlayerService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// The game time as stored text, or "" while the server's time is unknown.
std::string NetTimeText() {
    return GMTimeUtils::IsNetTime() ? GMTimeUtils::FormatDateTime(GMTimeUtils::CurrentNetTime())
                                    : std::string();
}

}  // namespace

TimeRepeat::TimeRepeat(TimeRepeatHooks hooks) : m_Hooks(std::move(hooks)) {
    // TickOnce calls this hook without testing it, so it must never be empty; the other hooks are
    // tested where they are used.
    if (!m_Hooks.initCommandHandler) {
        m_Hooks.initCommandHandler = [] { CommandHandler::Instance().InitData(); };
    }
}

TimeRepeat::~TimeRepeat() {
    // The timer is cancelled only if the registry still holds the same component, since the stored
    // pointer may outlive it. The app has no such check, so an attached app must outlive this
    // object.
    if (m_Timer != nullptr && m_TickTimer != 0 && GameEntryBase::Timer() == m_Timer) {
        m_Timer->Cancel(m_TickTimer);
    }
    if (m_App != nullptr) {
        m_App->OnBackground.Disconnect(m_BackgroundSlot);
        m_App->OnForeground.Disconnect(m_ForegroundSlot);
        m_App->OnQuit.Disconnect(m_QuitSlot);
    }
}

void TimeRepeat::Start() {
    Tick();
    m_Timer = GameEntryBase::Timer();
    // A non-zero handle means the tick already runs, so a repeated Start does not add a second
    // timer that would count twice as fast.
    if (m_Timer != nullptr && m_TickTimer == 0) {
        m_TickTimer = m_Timer->Every(
            1.f, [this] { Tick(); }, this);
    } else if (m_Timer == nullptr) {
        fw::Log::Warning("TimeRepeat: no timer component; the one-second tick does not run.");
    }
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    if (config != nullptr && config->ADSetting == ADSetting::Kinaro && m_Hooks.initSdk) {
        m_Hooks.initSdk();
    }
}

// Meant to be called once per object: each slot holds a single connection, and the destructor can
// only disconnect the ones stored last.
void TimeRepeat::Attach(fw::App& app) {
    m_App = &app;
    m_BackgroundSlot = app.OnBackground.Connect([this] { OnBackground(); });
    m_ForegroundSlot = app.OnForeground.Connect([this] { OnForeground(); });
    m_QuitSlot = app.OnQuit.Connect([this] { OnQuit(); });
}

void TimeRepeat::Tick() {
    try {
        TickOnce();
    } catch (const std::exception& e) {
        // This second fails; the next one tries again.
        fw::Log::Warning(std::string("TimeRepeat: ") + e.what());
    }
}

void TimeRepeat::TickOnce() {
    if (!PlayerService::HasInstance()) {
        return;
    }
    PlayerService& player = PlayerService::Instance();
    if (!player.InitFinish()) {
        return;
    }
    // This refresh stands before the check of the server's time, so it runs even while that time
    // is unknown.
    player.RefreshADShiFeiCountToday();
    // The request is repeated on each tick until the time arrives. Nothing below may run before
    // that, as it compares and stores dates.
    if (!GMTimeUtils::IsNetTime()) {
        m_Hooks.initCommandHandler();
        return;
    }

    GMUserData& user = player.UserData();
    ::tavrik::PlayerTimeData& time = player.PlayerTimeData();
    const GMDateTime now = GMTimeUtils::CurrentNetTime();
    // Stays empty when no sign-in is recorded or the stored text cannot be parsed; the block
    // further down then fills it with the current time.
    std::optional<GMDateTime> last;
    if (!time.lastSignTime.empty()) {
        last = GMTimeUtils::TryParseDateTime(user.mLastOfflineTime);
        if (!last && !user.mLastOfflineTime.empty()) {
            fw::Log::Warning("TimeRepeat: the last offline time '" + user.mLastOfflineTime +
                             "' is not a date-time; starting from now.");
        }
    }
    if (!last) {
        // No offline time (a new player, or none known): today begins now.
        user.mLastOfflineTime = GMTimeUtils::FormatDateTime(now);
        last = now;
    }
    if (GMTimeUtils::IsSameDay(now, *last)) {
        const GMConfigComponent* config = GameEntryBase::GmConfig();
        // Without a configuration there are zero rewards, so an ID of zero or more starts no
        // countdown.
        const int rewardNum = config != nullptr ? config->OnLineRewardNum : 0;
        if (time.currentOnLineRewardID < rewardNum) {
            // A countdown of 2 drops to 1 and then 0 on two ticks, and the third raises the red
            // point. Later ticks raise it again as long as the countdown stays below 1 and rewards
            // remain.
            if (time.lastOnLineCountDown < 1) {
                if (fw::EventComponent* events = GameEntryBase::Event()) {
                    events->Fire<RedPointEventArgs>(this, RedPointEvent::OnLineReward, true);
                }
                player.SetRedPointOnlineReward(true);
            } else {
                --time.lastOnLineCountDown;
            }
        }
    } else if (now > *last) {
        // A new day begins the online rewards again.
        user.mLastOfflineTime = GMTimeUtils::FormatDateTime(now);
        // The record already carries the new time when it is saved, so the next tick finds the
        // same day and does not reset again. If the clock stands on an earlier day than the last
        // time, neither branch runs.
        player.SaveUserData();
        player.ReSetOnLineReward();
    }

    // A player who has never signed in skips these checks and gets the reminder directly.
    if (!time.lastSignTime.empty()) {
        const auto sign = GMTimeUtils::TryParseDateTime(time.lastSignTime);
        if (!sign) {
            fw::Log::Warning("TimeRepeat: the last sign-in time '" + time.lastSignTime +
                             "' is not a date-time.");
            return;
        }
        // Only a sign-in on an earlier day lets the reminder through; one from today, or one that
        // lies ahead of the clock, ends the tick here.
        if (!(now > *sign) || GMTimeUtils::IsSameDay(now, *sign)) {
            return;
        }
    }
    player.SetRedPointSignIn(true);
}

void TimeRepeat::OnBackground() {
    // Without the server's time the last known time stays: an empty one would be no time at all.
    const std::string now = NetTimeText();
    fw::SettingComponent* setting = GameEntryBase::Setting();
    if (setting && !now.empty()) {
        setting->SetString(kOfflineTimeKey, now);
    }
}

void TimeRepeat::OnForeground() {
    try {
        const GMConfigComponent* config = GameEntryBase::GmConfig();
        if (config == nullptr || config->ADSetting != ADSetting::Kinaro) {
            return;
        }
        // An empty hook counts as no advertisement. Clearing the flag uses it up, so the next
        // return to the foreground takes the other branch.
        if (m_Hooks.isLoadAndShowAd && m_Hooks.isLoadAndShowAd()) {
            // The app only left the foreground for the SDK's advertisement.
            if (m_Hooks.clearLoadAndShowAd) {
                m_Hooks.clearLoadAndShowAd();
            }
        } else if (m_Hooks.enterForeground) {
            m_Hooks.enterForeground();
        }
    } catch (...) {
        // Returning to the foreground must never fail.
    }
}

void TimeRepeat::OnQuit() {
    // A record that has not finished loading must not be written over the stored one.
    if (!PlayerService::HasInstance() || !PlayerService::Instance().InitFinish()) {
        return;
    }
    const std::string now = NetTimeText();
    // Without the server's time the whole save is skipped, not just the time.
    if (now.empty()) {
        return;
    }
    PlayerService& player = PlayerService::Instance();
    player.UserData().mLastOfflineTime = now;
    player.SaveUserData();
}

}  // namespace tavrik
