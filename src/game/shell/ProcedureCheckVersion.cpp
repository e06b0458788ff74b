/*
 * Passes the app through the version check without waiting for a network answer. OnEnter
 * subscribes to web request results and marks the resources as ready, so the first OnUpdate
 * already asks for the preload phase. Answers that arrive before OnLeave are matched by their tag
 * and logged.
 */
#include "game/shell/ProcedureCheckVersion.h"

#include <any>
#include <nlohmann/json.hpp>
#include <string>

#include "framework/log/Log.h"
#include "framework/net/WebRequestFailureEventArgs.h"
#include "framework/net/WebRequestSuccessEventArgs.h"
#include "game/shell/GameEntryBase.h"
#include "game/shell/ProcedurePreload.h"

#ifndef FRUVIA_VERSION
// The value must be a string literal, because the version log line joins it to the literals on
// either side at compile time.
#define FRUVIA_VERSION "0.0.0"
#endif

namespace tavrik {

namespace {

// The pointer form of any_cast gives null instead of throwing when the types differ. The type has
// to match exactly: a tag stored as a non-const ProcedureCheckVersion* is not recognised.
bool IsTaggedFor(const std::any& userData, const ProcedureCheckVersion* procedure) {
    const auto* tag = std::any_cast<const ProcedureCheckVersion*>(&userData);
    return tag != nullptr && *tag == procedure;
}

}  // namespace

void ProcedureCheckVersion::OnEnter(ProcedureComponent& owner) {
    ProcedureBase::OnEnter(owner);
    // The same object serves every entry, so a flag left true by an earlier one would make
    // InitResources return early.
    m_InitResourcesComplete = false;
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Subscribe(fw::WebRequestSuccessEventArgs::EventId(), this,
                          &ProcedureCheckVersion::OnWebRequestSuccess);
        events->Subscribe(fw::WebRequestFailureEventArgs::EventId(), this,
                          &ProcedureCheckVersion::OnWebRequestFailure);
    }
    InitResources();
}

void ProcedureCheckVersion::OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) {
    ProcedureBase::OnUpdate(owner, time);
    if (m_InitResourcesComplete) {
        ChangeState<ProcedurePreload>(owner);
    }
}

void ProcedureCheckVersion::OnLeave(ProcedureComponent& owner, bool isShutdown) {
    // Mirrors the subscriptions of OnEnter. Without it, answers would go on reaching this phase
    // after it was left, and another entry would subscribe on top of the old registration.
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Unsubscribe(fw::WebRequestSuccessEventArgs::EventId(), this,
                            &ProcedureCheckVersion::OnWebRequestSuccess);
        events->Unsubscribe(fw::WebRequestFailureEventArgs::EventId(), this,
                            &ProcedureCheckVersion::OnWebRequestFailure);
    }
    ProcedureBase::OnLeave(owner, isShutdown);
}

void ProcedureCheckVersion::InitResources() {
    if (m_InitResourcesComplete) {
        return;
    }
    // Everything the game reads is in the runtime asset tree already; nothing to fetch.
    m_InitResourcesComplete = true;
    fw::Log::Info("Init resources complete.");
}

void ProcedureCheckVersion::OnWebRequestSuccess(fw::EventSender,
                                                const fw::WebRequestSuccessEventArgs& e) {
    if (!IsTaggedFor(e.UserData(), this)) {
        return;
    }
    const auto& bytes = e.GetWebResponseBytes();
    // The final false turns parse exceptions off: malformed text gives a discarded value, which is
    // not an object and so ends in the warning. The key is checked before the lookup because
    // operator[] on a const json requires it to exist.
    const nlohmann::json info = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (info.is_object() && info.contains("LatestGameVersion") &&
        info["LatestGameVersion"].is_string()) {
        fw::Log::Info("Latest game version is '" + info["LatestGameVersion"].get<std::string>() +
                      "', local game version is '" FRUVIA_VERSION "'.");
    } else {
        fw::Log::Warning("Parse VersionInfo failure.");
    }
    // OnEnter has already set the flag, so this call returns at its guard and the answer does not
    // affect the phase change.
    InitResources();
}

void ProcedureCheckVersion::OnWebRequestFailure(fw::EventSender,
                                                const fw::WebRequestFailureEventArgs& e) {
    if (!IsTaggedFor(e.UserData(), this)) {
        return;
    }
    fw::Log::Warning("Check version failure.");
    InitResources();
}

}  // namespace tavrik
