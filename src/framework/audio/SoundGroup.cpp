/*
 * Holds a group's mute flag and clamped volume in its own copy of the definition; each setter
 * stores the value first, then has the owner refresh the group, while the constructor triggers no
 * refresh.
 */
#include "framework/audio/SoundGroup.h"

#include <algorithm>

#include "framework/audio/SoundComponent.h"

namespace fw {

SoundGroup::SoundGroup(SoundComponent& owner, std::string name, const SoundGroupDef& def)
    : m_Owner(owner), m_Name(std::move(name)), m_Def(def) {
    m_Def.volume = std::clamp(m_Def.volume, 0.f, 1.f);
}

void SoundGroup::SetMute(bool mute) {
    m_Def.mute = mute;
    m_Owner.RefreshGroup(*this);
}

void SoundGroup::SetVolume(float volume) {
    m_Def.volume = std::clamp(volume, 0.f, 1.f);
    m_Owner.RefreshGroup(*this);
}

int SoundGroup::PlayingCount() const {
    return m_Owner.CountPlaying(*this);
}

}  // namespace fw
