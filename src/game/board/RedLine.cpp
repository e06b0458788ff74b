/*
 * Times how long colliders stay in a trigger zone, warns with a blinking line and a looping sound,
 * and fires the loss when the time is up. The trigger callbacks only keep m_Inside current; Update
 * reads that list each frame and does the counting. A raise runs beside this as routines:
 * AniamtionLineDropMove hides the line and drops its segments through Fall, then Raise moves the
 * node and rebuilds the line. While isAnimationShowing is set, counting pauses and a second raise
 * is ignored. OnDisable cuts a raise short and puts the segments back.
 */
#include "game/board/RedLine.h"

#include <utility>

#include "framework/core/Random.h"
#include "framework/physics/BoxCollider2D.h"
#include "framework/render/SpriteRenderer.h"
#include "framework/routine/RoutineRunner.h"
#include "framework/tween/Tween.h"
#include "game/board/BoardRegistry.h"
#include "game/board/BoardSound.h"
#include "game/board/FinalWarningLine.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/player/PlayerService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// The raise animation's timing (seconds), sizes (world units) and shakes.
constexpr float kShakeTime = 3.f;
constexpr float kShakeStrength = 0.1f;
constexpr float kShakeRotation = 25.f;  // degrees
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.f;
constexpr float kSecondFallWait = 0.6f;
constexpr float kFadeOutTime = 0.5f;
constexpr float kFallDistance = 5.f;
constexpr float kFallTime = 1.f;
constexpr float kFallGapMin = 0.08f;
constexpr float kFallGapMax = 0.19f;
constexpr float kAfterFallWait = 1.f;
constexpr fw::Vec3 kPopOffset{0.15f, 0.1f, 0.f};
constexpr float kPopScale = 2.f;
constexpr float kPopTime = 0.16f;
// Shorter than kPopTime, so a segment is fully opaque 0.04 s before it starts to settle.
constexpr float kPopFadeTime = 0.12f;
constexpr float kSettleTime = 0.03f;

// Swaps each slot with a random one at or after it. The integer Range has to exclude its upper
// bound, because j is used as an index: for the last slot of five it is called with (4, 5) and
// must give 4.
void Shuffle(std::vector<fw::NodeRef>& list) {
    for (std::size_t k = 0; k < list.size(); ++k) {
        const int j = fw::Random::Range(static_cast<int>(k), static_cast<int>(list.size()));
        std::swap(list[k], list[static_cast<std::size_t>(j)]);
    }
}

}  // namespace

void RedLine::Init() {
    m_Initialised = true;
    fw::Node* node = GetNode();
    spriteRenderer = node->GetComponent<fw::SpriteRenderer>();
    m_BoxCollider2D = node->GetComponent<fw::BoxCollider2D>();
    if (fw::Node* zone = node->Find("Zone")) {
        m_Zone = zone->GetComponent<fw::SpriteRenderer>();
        m_ZoneAlpha = m_Zone != nullptr ? m_Zone->GetAlpha() : 1.f;
    }
    LinesParent = node->Find("Lines");
    if (LinesParent != nullptr) {
        for (std::size_t i = 0; i < LinesParent->ChildCount(); ++i) {
            fw::Node* segment = LinesParent->Child(i);
            if (auto* sprite = segment->GetComponent<fw::SpriteRenderer>()) {
                // Both lists grow together, so index i means the same segment in each; a child
                // without a sprite is left out of both.
                linesSpriteRenderer.push_back(sprite);
                LinesInitPosition.push_back(segment->LocalPosition());
            }
        }
        LinesParent->SetActive(false);
    }
    stayTime = 0.f;
    flashTime = 0.f;
    m_Inside.clear();
    m_TouchRedLineSoundId = -1;
    if (spriteRenderer != nullptr) {
        spriteRenderer->SetColor(fw::Color::White());
    }
}

void RedLine::OnEnable() {
    if (!m_Initialised) {
        Init();
    }
    if (spriteRenderer != nullptr) {
        spriteRenderer->SetColor(fw::Color::White());
    }
    IsWuDi = false;
}

void RedLine::OnDisable() {
    if (fw::RoutineRunner* runner = GameEntryBase::Routines()) {
        // Converted to the Component base because that is the owner pointer the raise routines are
        // started with; the two must match for the routines to be found.
        runner->StopAll(static_cast<const fw::Component*>(this));
    }
    for (std::size_t i = 0; i < linesSpriteRenderer.size(); ++i) {
        fw::Node* segment = linesSpriteRenderer[i]->GetNode();
        // Tweens go first, otherwise one still running would overwrite the values restored below.
        fw::Tween::KillTarget(segment);
        segment->SetLocalScale(1.f);
        segment->SetLocalPosition(LinesInitPosition[i]);
        segment->SetLocalRotation(0.f);
        linesSpriteRenderer[i]->SetColor(fw::Color::White());
    }
    if (LinesParent != nullptr) {
        LinesParent->SetActive(false);
    }
    // A hidden level must not leave its warning looping, nor its zone switched off.
    StopWarningSound();
    if (m_BoxCollider2D != nullptr) {
        m_BoxCollider2D->SetEnabled(true);
    }
    isAnimationShowing = false;
    stayTime = 0.f;
    flashTime = 0.f;
    m_Inside.clear();
}

void RedLine::StopWarningSound() {
    if (m_TouchRedLineSoundId != -1) {
        BoardSound::StopSound(m_TouchRedLineSoundId);
        m_TouchRedLineSoundId = -1;
    }
}

void RedLine::ResetCount() {
    // During a raise the sound, colour and time stay as they are; Raise sets the line's colour
    // itself when it ends.
    if (isAnimationShowing) {
        return;
    }
    StopWarningSound();
    if (spriteRenderer != nullptr) {
        spriteRenderer->SetColor(fw::Color::White());
    }
    stayTime = 0.f;
}

void RedLine::Update(const fw::FrameTime& time) {
    if (canCountTime) {
        const GMConfigComponent& config = BoardRegistry::Config();
        if (m_Inside.empty()) {
            ResetCount();
        } else if (!isAnimationShowing) {
            if (PlayerService::Instance().IsShakeState()) {
                ResetCount();
            } else {
                // The id doubles as the "already playing" flag, so the loop is started once. If no
                // sound could be started it stays -1 and the next frame tries again.
                if (m_TouchRedLineSoundId == -1) {
                    m_TouchRedLineSoundId =
                        BoardSound::PlaySoundById(BoardSound::RedLineWarning, true).value_or(-1);
                }
                stayTime += time.deltaTime;
                flashTime += time.deltaTime;
                if (flashTime >= config.RedLineFlashTime && spriteRenderer != nullptr) {
                    flashTime = 0.f;
                    // The exact comparison works because blinking sets only 0 or 1 and a reset
                    // makes the line opaque; another alpha would go to 1 first.
                    spriteRenderer->SetAlpha(spriteRenderer->GetAlpha() == 1.f ? 0.f : 1.f);
                }
            }
        }
        // The list check keeps a lose time of 0 from ending every game at once.
        if (!m_Inside.empty() && stayTime >= config.StayLineLoseTime && !IsWuDi) {
            StopWarningSound();
            // Without this the loss would fire again on the next frame. While IsWuDi holds the
            // loss back the time is not cleared, so the loss can follow as soon as the flag drops.
            stayTime = 0.f;
            BoardRegistry::Fire<GameStateChangeEventArgs>(this, GameState::OpenReborn);
            BoardSound::PlaySoundById(BoardSound::Lose);
        }
    }
    // Done even when the timer is off, so the tint follows a line that is shown or hidden from
    // outside.
    SyncZone();
}

void RedLine::SyncZone() {
    if (m_Zone == nullptr || spriteRenderer == nullptr) {
        return;
    }
    m_Zone->SetEnabled(spriteRenderer->Enabled() && !isAnimationShowing);
    // Scaling keeps the tint's own strength: 0.4 gives 0.4 with the line opaque and 0 in the dark
    // half of a blink.
    m_Zone->SetAlpha(m_ZoneAlpha * spriteRenderer->GetAlpha());
}

void RedLine::OnTriggerEnter2D(fw::ColliderRef other) {
    FinalWarningLine::AddGroundCollider(m_Inside, other);
}

void RedLine::OnTriggerStay2D(fw::ColliderRef other) {
    // Repeats the call while contact lasts, so a collider can still join after its Enter, for
    // instance when OnDisable has cleared the list in between.
    FinalWarningLine::AddGroundCollider(m_Inside, other);
}

void RedLine::OnTriggerExit2D(fw::ColliderRef other) {
    FinalWarningLine::RemoveCollider(m_Inside, other);
}

void RedLine::AniamtionLineDropMove(float moveY) {
    // A raise may be ordered before the first enable, when the segment lists are still empty.
    if (!m_Initialised) {
        Init();
    }
    if (isAnimationShowing) {
        return;
    }
    if (m_BoxCollider2D != nullptr) {
        m_BoxCollider2D->SetEnabled(false);
    }
    if (spriteRenderer != nullptr) {
        // Saved before the alpha is set to 0; Raise needs the colour to bring the line back.
        m_RaiseColor = spriteRenderer->GetColor();
        spriteRenderer->SetAlpha(0.f);
        m_WasDrawn = spriteRenderer->Enabled();
        spriteRenderer->SetEnabled(false);
    }
    isAnimationShowing = true;
    if (LinesParent != nullptr) {
        LinesParent->SetActive(true);
    }
    std::vector<fw::NodeRef> listA;
    std::vector<fw::NodeRef> listB;
    for (std::size_t i = 0; i < linesSpriteRenderer.size(); ++i) {
        // Even segments go to listA and odd ones to listB, so neighbours fall in different waves.
        // Each wave is then shuffled on its own.
        fw::Node* segment = linesSpriteRenderer[i]->GetNode();
        fw::Tween::ShakePosition(segment, kShakeTime, kShakeStrength, kShakeVibrato,
                                 kShakeRandomness, false, true);
        fw::Tween::ShakeRotation(segment, kShakeTime, kShakeRotation, kShakeVibrato,
                                 kShakeRandomness, true);
        (i % 2 == 0 ? listA : listB).emplace_back(segment);
    }
    Shuffle(listA);
    Shuffle(listB);
    fw::RoutineRunner* runner = GameEntryBase::Routines();
    if (runner == nullptr) {
        return;
    }
    const fw::Component* owner = this;
    runner->Start(Fall(std::move(listA), 0.f), owner);
    // Only the second wave is followed by Raise; the first is not awaited and relies on its 0.6 s
    // head start. With five segments each, the first wave's last drop ends by about 4 * 0.19 + 1 =
    // 1.76 s, and Raise starts no sooner than 0.6 + 5 * 0.08 + 1 = 2 s.
    runner->Start(
        [this, moveY, listB = std::move(listB)]() mutable -> fw::Routine {
            co_await Fall(std::move(listB), kSecondFallWait);
            // moveY is read from the closure only after the whole fall, so the closure must live
            // until the routine ends.
            co_await Raise(moveY);
        },
        owner);
}

// Takes the list by value so that the coroutine owns it across its waits. Each reference is
// resolved again when its turn comes, and a segment that is gone is skipped.
fw::Routine RedLine::Fall(std::vector<fw::NodeRef> segments, float wait) {
    co_await fw::WaitSeconds(wait);
    for (const fw::NodeRef& ref : segments) {
        if (fw::Node* segment = ref.Get()) {
            if (auto* sprite = segment->GetComponent<fw::SpriteRenderer>()) {
                fw::Tween::Fade(*sprite, 0.f, kFadeOutTime).SetEase(fw::Ease::Linear);
            }
            fw::Tween::Move(segment, {0.f, -kFallDistance, 0.f}, kFallTime).SetRelative();
        }
        co_await fw::WaitSeconds(fw::Random::Range(kFallGapMin, kFallGapMax));
    }
    // As long as one drop, so the last segment has finished falling before the routine ends.
    co_await fw::WaitSeconds(kAfterFallWait);
}

fw::Routine RedLine::Raise(float moveY) {
    fw::Node* node = GetNode();
    const fw::Vec3 p = node->WorldPosition();
    node->SetWorldPosition({p.x, p.y + moveY, p.z});
    if (m_BoxCollider2D != nullptr) {
        // Switched on only after the move, so the zone starts detecting at its new height.
        m_BoxCollider2D->SetEnabled(true);
    }
    for (std::size_t i = 0; i < linesSpriteRenderer.size(); ++i) {
        fw::Node* segment = linesSpriteRenderer[i]->GetNode();
        // The shakes may still run; the segment is placed afresh from here on.
        fw::Tween::KillTarget(segment);
        segment->SetLocalRotation(0.f);
        // The recorded height is dropped here: a segment recorded at (1.2, 0.05, 0) pops in at
        // (1.35, 0.1, 0) and settles at (1.2, 0, 0).
        const fw::Vec3 home{LinesInitPosition[i].x, 0.f, LinesInitPosition[i].z};
        segment->SetLocalPosition(home + kPopOffset);
        fw::Tween::Scale(segment, kPopScale, kPopTime);
        fw::Tween::Fade(*linesSpriteRenderer[i], 1.f, kPopFadeTime);
        // Paces the loop: the next segment pops while this one settles. Ten segments take 10 *
        // 0.16 s, plus 0.03 s for the last to settle.
        co_await fw::WaitSeconds(kPopTime);
        fw::Tween::LocalMove(segment, home, kSettleTime);
        fw::Tween::Scale(segment, 1.f, kSettleTime);
    }
    co_await fw::WaitSeconds(kSettleTime);
    if (spriteRenderer != nullptr) {
        if (m_WasDrawn) {
            spriteRenderer->SetEnabled(true);
        }
        // Alpha is forced to 1 because the raise may have begun in the dark half of a blink, with
        // a saved alpha of 0.
        spriteRenderer->SetColor(m_RaiseColor.WithAlpha(1.f));
    }
    if (LinesParent != nullptr) {
        LinesParent->SetActive(false);
    }
    // Cleared last, so counting resumes only once the line is whole again.
    isAnimationShowing = false;
}

}  // namespace tavrik
